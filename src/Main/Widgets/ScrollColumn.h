#pragma once

#include <QScrollArea>

class QVBoxLayout;

/// A body that scrolls up and down only: a frameless scroll area over a transparent body holding
/// one column, which the caller fills. Pages and sheets lay their sections out in it.
class ScrollColumn : public QScrollArea
{
    Q_OBJECT
public:
    ScrollColumn(const QMargins &margins, int spacing, QWidget *parent = nullptr);

    QWidget *body() const { return m_body; }
    QVBoxLayout *column() const { return m_column; }

private:
    QWidget *m_body = nullptr;
    QVBoxLayout *m_column = nullptr;
};
