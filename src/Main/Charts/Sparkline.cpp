/*
 * Draws a thin, half-transparent lime line through a list of values, with no axes, and lets mouse
 * events pass through to the widgets beneath. The static points function spreads the values evenly
 * across the area's width and scales them to its height by an automatic axis. paintEvent calls it
 * with the widget's rect inset by one pixel and strokes the result.
 */
#include "Main/Charts/Sparkline.h"

#include "App/Style/Theme.h"
#include "Main/Charts/ChartScale.h"

#include <QPainter>
#include <QPainterPath>

Sparkline::Sparkline(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("sparkline"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Sparkline::setValues(const QList<double> &values)
{
    m_values = values;
    update();
}

QList<QPointF> Sparkline::points(const QList<double> &values, const QRectF &area)
{
    if (values.size() < 2 || area.width() <= 0 || area.height() <= 0)
        return {};
    const ChartScale::Axis axis = ChartScale::axis(values, false);
    QList<QPointF> result;
    result.reserve(values.size());
    // The first and last values land on the edges: 5 values over a width of 100 give a step of 25,
    // so x runs 0, 25, 50, 75, 100 from the area's left.
    const double step = area.width() / double(values.size() - 1);
    for (qsizetype i = 0; i < values.size(); ++i) {
        const double y = ChartScale::fraction(values[i], axis.lower, axis.upper);
        result.append({area.left() + step * double(i), area.bottom() - y * area.height()});
    }
    return result;
}

void Sparkline::paintEvent(QPaintEvent *)
{
    // Inset so the stroke is not clipped at the edges.
    const QList<QPointF> line = points(m_values, QRectF(rect()).adjusted(1, 1, -1, -1));
    // Fewer than two values, or a widget two pixels or less across, leaves nothing to paint.
    if (line.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor color = Theme::chartLime().resolve(palette());
    color.setAlphaF(0.45);
    painter.setPen(QPen(color, 1.5));
    QPainterPath path(line.first());
    for (qsizetype i = 1; i < line.size(); ++i)
        path.lineTo(line[i]);
    painter.drawPath(path);
}
