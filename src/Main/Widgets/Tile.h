#pragma once

#include "Main/Widgets/TrendChip.h"

#include <QFrame>
#include <QList>

class QLabel;
class Sparkline;
class SymbolLabel;

/// One stat tile: a symbol and a caption, a large value with an optional trend chip, and a faint
/// sparkline of the figure's recent course along the bottom edge. Every text is formatted by the
/// caller.
class Tile : public QFrame
{
    Q_OBJECT
public:
    Tile(const QString &symbol, const QString &label, QWidget *parent = nullptr);

    void setValue(const QString &value);
    /// Absent: no chip.
    void setTrend(const std::optional<Trend> &trend);
    /// The series in time order; fewer than two values: no line.
    void setSpark(const QList<double> &values);

    QLabel *captionLabel() const { return m_caption; }
    QLabel *valueLabel() const { return m_value; }
    TrendChip *chip() const { return m_chip; }
    Sparkline *sparkline() const { return m_spark; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    SymbolLabel *m_symbol = nullptr;
    QLabel *m_caption = nullptr;
    QLabel *m_value = nullptr;
    TrendChip *m_chip = nullptr;
    Sparkline *m_spark = nullptr;
};
