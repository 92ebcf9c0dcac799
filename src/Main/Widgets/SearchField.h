#pragma once

#include <QWidget>

class QLineEdit;

/// A search box: a magnifying glass and a frameless text field on a rounded, outlined panel. The
/// text field is named "search" unless the caller names it otherwise.
class SearchField : public QWidget
{
    Q_OBJECT
public:
    explicit SearchField(const QString &placeholder, QWidget *parent = nullptr);

    QLineEdit *edit() const { return m_edit; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLineEdit *m_edit = nullptr;
};
