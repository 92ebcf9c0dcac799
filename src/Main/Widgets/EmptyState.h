#pragma once

#include <QWidget>

class QLabel;
class SymbolLabel;

/// What a page or card shows when it has nothing to show: an optional symbol, a title and a
/// wrapping message, centred. Any part left empty is not shown.
class EmptyState : public QWidget
{
    Q_OBJECT
public:
    EmptyState(const QString &symbol, const QString &title, const QString &message, QWidget *parent = nullptr);

    QLabel *titleLabel() const { return m_title; }
    QLabel *messageLabel() const { return m_message; }
    void setMessage(const QString &message);

private:
    SymbolLabel *m_symbol = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_message = nullptr;
};
