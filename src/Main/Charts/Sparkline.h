#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QWidget>

/// A faint line through a series, with no axes: drawn along the bottom of a stat tile. Fewer than
/// two values draw nothing. Takes no clicks or hovers.
class Sparkline : public QWidget
{
    Q_OBJECT
public:
    explicit Sparkline(QWidget *parent = nullptr);

    void setValues(const QList<double> &values);
    QList<double> values() const { return m_values; }

    /// The line's points inside `area`: the first value at the left edge, the last at the right,
    /// the values scaled automatically to the height. Empty for fewer than two values.
    static QList<QPointF> points(const QList<double> &values, const QRectF &area);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<double> m_values;
};
