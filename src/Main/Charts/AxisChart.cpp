/*
 * Paints a chart's frame: grid lines at the axis ticks with value labels to their right, and
 * bottom labels placed by fraction of the plot width, before paintMarks draws the marks. Each
 * setter stores its value and schedules a repaint.
 */
#include "Main/Charts/AxisChart.h"

#include "App/Style/Theme.h"
#include "App/Style/Typography.h"
#include "Main/Charts/ChartGeometry.h"

#include <QFontMetrics>
#include <QPainter>

#include <cmath>

namespace {
constexpr int labelGap = 4;
}

AxisChart::AxisChart(QWidget *parent)
    : QWidget(parent)
{
    setFont(Typography::font(TextStyle::caption2));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void AxisChart::setAxis(const ChartScale::Axis &axis)
{
    m_axis = axis;
    update();
}

void AxisChart::setBottomLabels(const QList<QPair<double, QString>> &labels)
{
    m_bottomLabels = labels;
    update();
}

void AxisChart::setAxesVisible(bool visible)
{
    m_axesVisible = visible;
    update();
}

QRectF AxisChart::plotArea() const
{
    // Without axes the marks get the whole widget, with no label margins.
    if (!m_axesVisible)
        return QRectF(rect());
    const QFontMetrics metrics(font());
    int labelWidth = 0;
    for (const QString &label : valueLabels())
        labelWidth = std::max(labelWidth, metrics.horizontalAdvance(label));
    // Half a text line at the top keeps the top tick's label, drawn centred on its grid line, from
    // being clipped.
    const double top = metrics.height() / 2.0;
    // The right margin fits the widest value label plus the gap; the bottom fits one line of
    // bottom labels plus the gap.
    return QRectF(0, top, width() - labelWidth - labelGap, height() - top - metrics.height() - labelGap);
}

void AxisChart::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF plot = plotArea();
    // A widget too small for its labels draws nothing, marks included.
    if (plot.width() <= 0 || plot.height() <= 0)
        return;
    if (m_axesVisible) {
        const QFontMetrics metrics(font());
        const QColor grid = Theme::gridLine().resolve(palette());
        const QColor text = Typography::secondaryText().resolve(palette());
        painter.setFont(font());
        const QStringList labels = valueLabels();
        for (qsizetype i = 0; i < m_axis.ticks.size(); ++i) {
            const double y = ChartGeometry::yFor(m_axis.ticks[i], m_axis, plot);
            painter.setPen(QPen(grid, 1));
            painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
            painter.setPen(text);
            // value(i) gives an empty string when there are fewer labels than ticks.
            painter.drawText(QPointF(plot.right() + labelGap, y + metrics.ascent() / 2.0 - 1), labels.value(i));
        }
        painter.setPen(text);
        for (const auto &[at, label] : m_bottomLabels) {
            const double centre = plot.left() + std::clamp(at, 0.0, 1.0) * plot.width();
            const int textWidth = metrics.horizontalAdvance(label);
            // Clamping keeps each label inside the widget: with width 300, a 40-wide label centred
            // at 290 starts at 260 rather than 270.
            const double x = std::clamp(centre - textWidth / 2.0, 0.0, double(width() - textWidth));
            painter.drawText(QPointF(x, plot.bottom() + labelGap + metrics.ascent()), label);
        }
    }
    paintMarks(painter, plot);
}
