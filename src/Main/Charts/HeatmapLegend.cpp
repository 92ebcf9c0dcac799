/*
 * Paints the heatmap key as one row: "less", a rounded square for each opacity in steps() in the
 * theme's lime at that alpha, then "more". sizeHint adds up the same widths, so the row fits its
 * hint exactly.
 */
#include "Main/Charts/HeatmapLegend.h"

#include "App/Style/Theme.h"
#include "App/Style/Typography.h"

#include <QPainter>

namespace {
constexpr int swatch = 10;
constexpr int spacing = 3;
const QString lessText = QStringLiteral("less");
const QString moreText = QStringLiteral("more");
} // namespace

HeatmapLegend::HeatmapLegend(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("heatmapLegend"));
    setFont(Typography::font(TextStyle::caption2));
    setAccessibleName(lessText + QLatin1Char(' ') + moreText);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

const QList<double> &HeatmapLegend::steps()
{
    // A function-local static, built once and returned by reference to every caller.
    static const QList<double> opacities{0.3, 0.55, 0.8, 1.0};
    return opacities;
}

QSize HeatmapLegend::sizeHint() const
{
    const QFontMetrics metrics(font());
    // The width is both texts, plus one swatch and gap per step, plus the gap after "less"; this
    // matches the advance paintEvent makes.
    const int width = metrics.horizontalAdvance(lessText) + metrics.horizontalAdvance(moreText)
                      + int(steps().size()) * (swatch + spacing) + spacing;
    return {width, std::max(metrics.height(), swatch)};
}

void HeatmapLegend::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFontMetrics metrics(font());
    // Centres the text vertically: the baseline sits half of ascent minus descent below the
    // middle.
    const double baseline = (height() + metrics.ascent() - metrics.descent()) / 2.0;
    painter.setPen(Typography::secondaryText().resolve(palette()));
    painter.drawText(QPointF(0, baseline), lessText);
    double x = metrics.horizontalAdvance(lessText) + spacing;
    const QColor lime = Theme::chartLime().resolve(palette());
    painter.setPen(Qt::NoPen);
    for (const double opacity : steps()) {
        QColor fill = lime;
        // The steps differ only in alpha over the same lime.
        fill.setAlphaF(float(opacity));
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(x, (height() - swatch) / 2.0, swatch, swatch), 2.5, 2.5);
        x += swatch + spacing;
    }
    // The pen is reset because the swatch loop left it as NoPen.
    painter.setPen(Typography::secondaryText().resolve(palette()));
    painter.drawText(QPointF(x, baseline), moreText);
}
