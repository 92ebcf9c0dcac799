/*
 * Shows or hides the chip from an optional trend, choosing its text colour and fill by the trend's
 * direction.
 */
#include "Main/Widgets/TrendChip.h"

#include "App/Style/Typography.h"

TrendChip::TrendChip(QWidget *parent)
    : CapsuleLabel(parent)
{
    setObjectName(QStringLiteral("trendChip"));
    setFont(Typography::font(TextStyle::caption2, QFont::DemiBold));
    setContentsMargins(6, 2, 6, 2);
    // Hidden from the start, so its layout gives it no space until setTrend supplies a trend.
    hide();
}

void TrendChip::setTrend(const std::optional<Trend> &trend)
{
    m_trend = trend;
    if (!trend) {
        clear();
        hide();
        return;
    }
    setText(trend->text);
    if (trend->up) {
        Typography::setTextColor(this, Theme::chartLime());
        setFill({Theme::lime(), Theme::lime()}, 0.16);
    } else {
        Typography::setTextColor(this, Typography::secondaryText());
        setFill(Theme::chipFill());
    }
    show();
}
