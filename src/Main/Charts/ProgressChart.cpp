/*
 * Paints a dated whole-number series on a fixed 0 to 100 scale, in a widget held at 170 pixels
 * high. setSeries stores the dates, values and date format, writes an accessible description
 * pairing each date with its value, and repaints. paintEvent reserves a left gutter for the value
 * labels and a bottom gutter for the date labels. It draws grid lines at the axis ticks and places
 * the points with TimeSeriesGeometry::place. It joins them with a lime line and dots, then writes
 * date labels, skipping any that would crowd the one drawn before.
 */
#include "Main/Charts/ProgressChart.h"

#include "App/Style/Theme.h"
#include "App/Style/Typography.h"
#include "Main/Charts/ChartScale.h"
#include "Main/Charts/TimeSeriesGeometry.h"

#include <QLocale>
#include <QPainter>
#include <QPainterPath>

namespace {
// The value labels are right-aligned within this gutter less six pixels.
constexpr int leftGutter = 30;
constexpr int bottomGutter = 18;
constexpr int topInset = 6;
constexpr int rightInset = 8;
} // namespace

ProgressChart::ProgressChart(QWidget *parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(170);
}

void ProgressChart::setSeries(const QList<QDateTime> &dates, const QList<int> &values, const QString &dateFormat)
{
    m_dates = dates;
    m_values = values;
    m_dateFormat = dateFormat;
    QStringList parts;
    // Pairs entries only up to the shorter list, so extra dates or values are left out of the
    // description.
    for (qsizetype i = 0; i < dates.size() && i < values.size(); ++i)
        parts.append(QLocale().toString(dates[i], dateFormat) + QStringLiteral(": ") + QString::number(values[i]));
    setAccessibleDescription(parts.join(QStringLiteral(", ")));
    update();
}

void ProgressChart::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF plot(leftGutter, topInset, width() - leftGutter - rightInset, height() - topInset - bottomGutter);
    // A widget too small for the gutters and insets gives an invalid plot and paints nothing.
    if (!plot.isValid())
        return;
    painter.setFont(Typography::font(TextStyle::caption2));
    const QFontMetrics metrics(painter.font());
    const QColor labelColor = Typography::secondaryText().resolve(palette());

    // The value axis always spans 0 to 100, whatever the values.
    const ChartScale::Axis axis = ChartScale::axis({0.0, 100.0}, true, 4);
    for (double tick : axis.ticks) {
        const double y = plot.bottom() - ChartScale::fraction(tick, 0, 100) * plot.height();
        painter.setPen(QPen(Theme::gridLine().resolve(palette()), 1));
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        painter.setPen(labelColor);
        painter.drawText(QRectF(0, y - metrics.height() / 2.0, leftGutter - 6, metrics.height()),
                         Qt::AlignRight | Qt::AlignVCenter, QString::number(tick));
    }

    QList<qint64> times;
    QList<double> values;
    for (qsizetype i = 0; i < m_dates.size() && i < m_values.size(); ++i) {
        times.append(m_dates[i].toMSecsSinceEpoch());
        values.append(m_values[i]);
    }
    // The plot is narrowed by six pixels on each side, so the 3.5-pixel dots at the ends stay
    // inside it.
    const QList<QPointF> points = TimeSeriesGeometry::place(times, values, plot.adjusted(6, 0, -6, 0), 0, 100);
    if (points.isEmpty())
        return;

    const QColor line = Theme::chartLime().resolve(palette());
    QPainterPath path(points.first());
    for (qsizetype i = 1; i < points.size(); ++i)
        path.lineTo(points[i]);
    painter.setPen(QPen(line, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    painter.setPen(Qt::NoPen);
    painter.setBrush(line);
    for (const QPointF &p : points)
        painter.drawEllipse(p, 3.5, 3.5);

    painter.setPen(labelColor);
    // Allows one label per 70 pixels of plot width, but never fewer than two. A 300-pixel widget
    // leaves 300 - 30 - 8 = 262 pixels, which gives 3 labels.
    const int most = std::max(2, int(plot.width() / 70));
    // Starting far to the left means the first label is never skipped.
    double taken = -1e9; // right edge of the last label drawn
    for (qsizetype i : TimeSeriesGeometry::labelled(points.size(), most)) {
        const QString text = QLocale().toString(m_dates[i], m_dateFormat);
        const int w = metrics.horizontalAdvance(text);
        // The label is centred on its point but kept inside the widget; a label wider than the
        // widget starts at 0.
        const double x = std::clamp(points[i].x() - w / 2.0, 0.0, std::max(0.0, double(width() - w)));
        if (x < taken + 8)
            continue; // dates close together: one label is enough
        painter.drawText(QRectF(x, plot.bottom() + 4, w, metrics.height()), Qt::AlignCenter, text);
        taken = x + w;
    }
}
