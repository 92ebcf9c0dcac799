#pragma once

#include <QColor>
#include <QWidget>

/// A topic's share of the period's words as a bar: a capsule track across the whole width and,
/// from its left end, a capsule in the topic's colour, never shorter than 8 pixels.
class TopicShareBar : public QWidget
{
    Q_OBJECT
public:
    TopicShareBar(qint64 words, qint64 totalWords, const QColor &color, QWidget *parent = nullptr);

    QColor color() const { return m_color; }
    /// The coloured capsule's length at the bar's current width.
    double fillLength() const;

    static constexpr int height = 10;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qint64 m_words;
    qint64 m_totalWords;
    QColor m_color;
};
