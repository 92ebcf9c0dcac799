#pragma once

#include "Refine/CleanupStyle.h"

#include <QList>
#include <QWidget>

#include <functional>

class QKeyEvent;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

/// The sheet in which the user sees every cleanup style, adds styles of their own (a name and an
/// instruction) and deletes them. Each addition and deletion is stored at once
/// (CleanupStyle::saveCustoms); "Done" only hands control back through `onClose`, and so does
/// Escape.
class CleanupStyleEditor : public QWidget
{
    Q_OBJECT
public:
    /// Reads the stored custom styles now.
    explicit CleanupStyleEditor(std::function<void()> onClose, QWidget *parent = nullptr);

    const QList<CleanupStyle> &customs() const { return m_customs; }

    /// Spaces and tabs (and the other space separators) trimmed from both ends; line breaks stay.
    static QString trimmed(const QString &text);

    static constexpr int sheetWidth = 420;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void add();
    void leave();
    void remove(const QString &id);
    void rebuildList();
    void updateAddButton();
    QWidget *styleRow(const CleanupStyle &style, bool deletable);

    std::function<void()> m_onClose;
    QList<CleanupStyle> m_customs;
    QVBoxLayout *m_list = nullptr;
    QLineEdit *m_name = nullptr;
    QPlainTextEdit *m_instruction = nullptr;
    QPushButton *m_add = nullptr;
};
