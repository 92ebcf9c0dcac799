/*
 * Paints one or more dated series as lines and dots over calendar buckets, and answers tooltips
 * for the dot under the pointer. Every paint and every tooltip query rebuilds the layout from the
 * stored series. plotArea leaves room for value labels at the right and time labels below.
 * mostLabels measures how many time labels fit, and TimeSeriesGeometry::layout places the buckets,
 * points and labels. setSeries, setFixedAxis and setCalendar only store their argument and
 * repaint. changeEvent repaints on palette or font changes, so colours and label sizes follow.
 */
#include "Main/Charts/TimeSeriesChart.h"

#include "App/Style/Typography.h"

#include <QEvent>
#include <QHelpEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace {

// The gap between the plot and its value labels at the right, and between the plot and the time
// labels below.
constexpr int labelGap = 4;
/// Space kept between two time labels.
constexpr int labelSpacing = 12;

// Keeps only each point's date and value, in the same series and point order, so indices in the
// layout lead back into m_series.
QList<QList<TimeSeriesGeometry::Point>> plain(const QList<TimeSeriesChart::Series> &series)
{
    QList<QList<TimeSeriesGeometry::Point>> out;
    for (const TimeSeriesChart::Series &s : series) {
        QList<TimeSeriesGeometry::Point> points;
        for (const TimeSeriesChart::Point &p : s.points)
            points.append({p.date, p.value});
        out.append(points);
    }
    return out;
}

} // namespace

TimeSeriesChart::TimeSeriesChart(const Look &look, QWidget *parent)
    : QWidget(parent)
    , m_look(look)
    , m_calendar(Calendar::current())
{
    setObjectName(QStringLiteral("timeSeriesChart"));
    setFont(Typography::font(TextStyle::caption2));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void TimeSeriesChart::setSeries(const QList<Series> &series, TimeSeriesGeometry::Unit unit)
{
    m_series = series;
    m_unit = unit;
    QStringList described;
    for (const Series &s : series) {
        for (const Point &p : s.points) {
            // Points without a tooltip are left out of the description; line breaks become commas,
            // so each tooltip reads as one entry.
            if (!p.toolTip.isEmpty())
                described.append(QString(p.toolTip).replace(QLatin1Char('\n'), QStringLiteral(", ")));
        }
    }
    setAccessibleDescription(described.join(QStringLiteral("; ")));
    update();
}

void TimeSeriesChart::setFixedAxis(const ChartScale::Axis &axis)
{
    m_fixedAxis = axis;
    update();
}

void TimeSeriesChart::setCalendar(const Calendar &calendar)
{
    m_calendar = calendar;
    update();
}

ChartScale::Axis TimeSeriesChart::valueAxis() const
{
    // A fixed axis wins over the values.
    if (m_fixedAxis)
        return *m_fixedAxis;
    QList<double> values;
    for (const Series &s : m_series) {
        for (const Point &p : s.points)
            values.append(p.value);
    }
    // One axis serves every series and is derived from all their values together.
    return ChartScale::axis(values, true, m_look.valueTicks);
}

QStringList TimeSeriesChart::valueLabels() const
{
    return ChartScale::labels(valueAxis());
}

QRectF TimeSeriesChart::plotArea() const
{
    // The plot's width is the widget's width less the widest value label and labelGap, so the
    // value labels fit at the right.
    const QFontMetrics metrics(font());
    int valueWidth = 0;
    for (const QString &label : valueLabels())
        valueWidth = std::max(valueWidth, metrics.horizontalAdvance(label));
    // Room for half a dot at the edges, so end points are never cut.
    const double dot = std::max(1.0, m_look.dotSize / 2);
    // The top is at least half a line high, so the top tick's label, which sits roughly centred on
    // its grid line, is not cut off.
    const double top = std::max(metrics.height() / 2.0, dot);
    return QRectF(0, top, std::max(0, width() - valueWidth - labelGap),
                  std::max(0.0, height() - top - metrics.height() - labelGap - dot));
}

int TimeSeriesChart::mostLabels(const QRectF &plot) const
{
    // This first layout, allowed a single label, is made only to learn the buckets, whose label
    // texts are then measured.
    const TimeSeriesGeometry::Layout rough =
        TimeSeriesGeometry::layout(plain(m_series), m_unit, m_calendar, plot, 1, m_fixedAxis, m_look.valueTicks);
    const bool withYear =
        m_unit == TimeSeriesGeometry::Unit::month && TimeSeriesGeometry::spansYears(rough.buckets, m_calendar);
    const QFontMetrics metrics(font());
    int widest = 1;
    for (const QDateTime &bucket : rough.buckets)
        widest = std::max(widest, metrics.horizontalAdvance(TimeSeriesGeometry::axisText(bucket, m_unit, withYear)));
    // One spacing is added to the width because n labels need only n - 1 gaps. A 300-pixel plot
    // with a widest label of 40 gives (300 + 12) / (40 + 12) = 6 labels.
    const int fit = std::max(1, int((plot.width() + labelSpacing) / (widest + labelSpacing)));
    // A positive timeLabels caps the count that fits; 0 leaves the count that fits.
    return m_look.timeLabels > 0 ? std::min(fit, m_look.timeLabels) : fit;
}

TimeSeriesGeometry::Layout TimeSeriesChart::currentLayout() const
{
    const QRectF plot = plotArea();
    return TimeSeriesGeometry::layout(plain(m_series), m_unit, m_calendar, plot, mostLabels(plot), m_fixedAxis,
                                      m_look.valueTicks);
}

QString TimeSeriesChart::toolTipAt(const QPoint &position) const
{
    const TimeSeriesGeometry::Layout layout = currentLayout();
    // The reach is at least 8 pixels, or the dot's radius plus 6; dots of size 8 give 10.
    const double reach = std::max(8.0, m_look.dotSize / 2 + 6);
    double nearest = reach;
    QString text;
    for (qsizetype s = 0; s < layout.series.size() && s < m_series.size(); ++s) {
        for (const TimeSeriesGeometry::Placed &p : layout.series[s]) {
            const double distance = std::hypot(p.at.x() - position.x(), p.at.y() - position.y());
            // Using <= means a dot exactly at the reach counts, and on a tie the dot found later
            // wins.
            if (distance <= nearest) {
                nearest = distance;
                // p.index is the point's position in its original list, so it still finds the
                // right point after the layout's sort; value() gives an empty point if the index
                // is out of range.
                text = m_series[s].points.value(p.index).toolTip;
            }
        }
    }
    return text;
}

bool TimeSeriesChart::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QString text = toolTipAt(help->pos());
        // With no text the open tooltip is hidden, and the event is marked ignored while still
        // being reported as handled.
        if (text.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
        } else {
            QToolTip::showText(help->globalPos(), text, this);
        }
        return true;
    }
    return QWidget::event(event);
}

void TimeSeriesChart::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange)
        update();
}

void TimeSeriesChart::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Returns before any drawing when the widget is too small for a plot.
    const QRectF plot = plotArea();
    if (plot.width() <= 0 || plot.height() <= 0)
        return;
    // This is the same layout as currentLayout, built from the plot already computed here.
    const TimeSeriesGeometry::Layout layout = TimeSeriesGeometry::layout(
        plain(m_series), m_unit, m_calendar, plot, mostLabels(plot), m_fixedAxis, m_look.valueTicks);
    const QFontMetrics metrics(font());
    const QColor grid = Theme::gridLine().resolve(palette());
    const QColor text = Typography::secondaryText().resolve(palette());
    painter.setFont(font());
    const QStringList valueLabels = ChartScale::labels(layout.axis);
    for (qsizetype i = 0; i < layout.axis.ticks.size(); ++i) {
        const double y =
            plot.bottom()
            - ChartScale::fraction(layout.axis.ticks[i], layout.axis.lower, layout.axis.upper) * plot.height();
        painter.setPen(QPen(grid, 1));
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        painter.setPen(text);
        // The label stands just right of the plot, with its baseline half an ascent below the grid
        // line so the text sits roughly centred on it.
        painter.drawText(QPointF(plot.right() + labelGap, y + metrics.ascent() / 2.0 - 1), valueLabels.value(i));
    }
    painter.setPen(text);
    // All time labels share one baseline at the widget's bottom, raised by the font's descent.
    const double baseline = height() - metrics.descent();
    for (const TimeSeriesGeometry::Label &label : layout.labels) {
        const int textWidth = metrics.horizontalAdvance(label.text);
        // Centred under its bucket; only the chart's own edges may push it aside.
        const double x = std::clamp(label.x - textWidth / 2.0, 0.0, std::max(0.0, double(width() - textWidth)));
        painter.drawText(QPointF(x, baseline), label.text);
    }

    for (qsizetype s = 0; s < layout.series.size() && s < m_series.size(); ++s) {
        const QList<TimeSeriesGeometry::Placed> &placed = layout.series[s];
        const QColor color = m_series[s].color.resolve(palette());
        // A series with one placed point draws only its dot.
        if (placed.size() >= 2) {
            QPainterPath line(placed.first().at);
            for (qsizetype i = 1; i < placed.size(); ++i)
                line.lineTo(placed[i].at);
            // The area closes the line down to the plot's bottom and fades from areaOpacity at the
            // top to transparent at the bottom.
            if (m_look.areaOpacity > 0) {
                QPainterPath area = line;
                area.lineTo(placed.last().at.x(), plot.bottom());
                area.lineTo(placed.first().at.x(), plot.bottom());
                area.closeSubpath();
                QLinearGradient fade(0, plot.top(), 0, plot.bottom());
                QColor top = color;
                top.setAlphaF(float(m_look.areaOpacity));
                QColor clear = color;
                clear.setAlphaF(0);
                fade.setColorAt(0, top);
                fade.setColorAt(1, clear);
                painter.fillPath(area, fade);
            }
            // Round caps and joins keep sharp turns and line ends from showing square corners.
            painter.setPen(QPen(color, m_look.lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(line);
        }
        if (m_look.dotSize > 0) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(color);
            for (const TimeSeriesGeometry::Placed &p : placed)
                painter.drawEllipse(p.at, m_look.dotSize / 2, m_look.dotSize / 2);
        }
    }
}
