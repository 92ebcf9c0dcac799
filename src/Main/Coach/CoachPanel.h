#pragma once

#include <QFrame>

class QHBoxLayout;
class QLabel;
class QSpacerItem;
class QVBoxLayout;

/// The frame of every coach card: a symbol in a faint lime chip, a title with an optional subtitle,
/// an optional control at the right of the title row, and the content below. It takes all the
/// height its row offers, so the two cards of a row stand equally tall, and keeps its content at
/// the top.
class CoachPanel : public QFrame
{
    Q_OBJECT
public:
    /// An empty `subtitle` shows none.
    CoachPanel(const QString &symbol, const QString &title, const QString &subtitle, QWidget *parent = nullptr);

    QLabel *titleLabel() const { return m_title; }
    /// Places `control` at the right end of the title row.
    void setTrailing(QWidget *control);
    /// Replaces what the card shows under its title row; the card owns `body` from now on. A body
    /// that `fills` takes all the height the card has left, so its own stretch can push something
    /// to the card's bottom; otherwise it keeps its natural height at the top.
    void setBody(QWidget *body, bool fills = false);
    QWidget *body() const { return m_body; }

    /// The page's empty-state text: the message in the callout font and the secondary colour,
    /// wrapping onto as many lines as it needs.
    static QWidget *emptyState(const QString &message, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_title = nullptr;
    QHBoxLayout *m_heading = nullptr;
    QVBoxLayout *m_column = nullptr;
    QWidget *m_body = nullptr;
    QSpacerItem *m_rest = nullptr;
};
