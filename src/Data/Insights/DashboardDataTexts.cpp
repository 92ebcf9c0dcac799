// The texts the dashboard shows from a DashboardData: pure, no clock, no store, no settings.
#include "Data/Insights/DashboardData.h"

#include "Data/Insights/InsightNumbers.h"

#include <QLocale>

#include <cmath>

// The checks run in order and the first match wins. Example: filler falls from 2.0 to 1.5 per 100
// words; 1.5 is below 0.85 × 2.0 = 1.7, and truncating (1 - 0.75) × 100 gives "Filler is down
// 25%".
QString DashboardData::insight() const
{
    if (current.sessions < 5)
        return QStringLiteral("Quillet is learning your baseline. Keep dictating and insights will follow.");
    if (!previous || previous->sessions < 3)
        return QStringLiteral("Your first full period is being measured. Comparisons arrive next period.");
    const PeriodStats &before = *previous;
    if (before.fillerPer100 > 0 && current.fillerPer100 < 0.85 * before.fillerPer100) {
        const qint64 p = InsightNumbers::truncated((1 - current.fillerPer100 / before.fillerPer100) * 100);
        return QStringLiteral("You are becoming cleaner. Filler is down ") + QString::number(p)
               + QStringLiteral("% against the period before.");
    }
    // Reached only when filler did not fall by more than 15%; a steadier pace means a spread more
    // than 15% below the previous one.
    if (current.wpmSpread < 0.85 * before.wpmSpread)
        return QStringLiteral("Your pace is becoming steadier from dictation to dictation.");
    // Example: 1000 words before gives a limit of 1200; 1200 words now reads as a steady period
    // and 1201 as speaking more.
    const qint64 limit = InsightNumbers::truncated(double(before.words) * 1.2);
    if (current.words <= limit) {
        if (before.fillerPer100 > 0 && current.fillerPer100 > 1.2 * before.fillerPer100)
            return QStringLiteral("Filler crept up this period. A brief pause instead of um goes a long way.");
        return QStringLiteral("Steady period. Consistency is what the score rewards most.");
    }
    return QStringLiteral("You are speaking more, ") + InsightNumbers::grouped(current.words)
           + QStringLiteral(" words this period.");
}

// Past an hour the seconds are dropped. Example: 3,725,000 ms gives 1 hour and (3725 % 3600) / 60
// = 2, so "1h 2m".
QString DashboardData::totalDurationText() const
{
    const qint64 d = current.durationMs;
    if (d >= 3600000)
        return QString::number(d / 3600000) + QStringLiteral("h ") + QString::number(((d / 1000) % 3600) / 60)
               + QStringLiteral("m");
    const qint64 s = d / 1000;
    if (s >= 60)
        return QString::number(s / 60) + QStringLiteral("m ") + QString::number(s % 60) + QStringLiteral("s");
    return QString::number(s) + QStringLiteral("s");
}

QString DashboardData::timeSavedText() const
{
    // Minutes typing the words at 40 per minute, less the minutes spent speaking. Example: 2000
    // words in 10 minutes gives 50 - 10 = 40, so "40m"; a negative result shows as "0m".
    qint64 m = InsightNumbers::truncated(double(current.words) / 40.0 - double(current.durationMs) / 1000.0 / 60.0);
    if (m < 0)
        m = 0;
    if (m >= 60)
        return QString::number(m / 60) + QStringLiteral("h ") + QString::number(m % 60) + QStringLiteral("m");
    return QString::number(m) + QStringLiteral("m");
}

// The form !(*previous > 0) also rejects NaN as well as zero and negative values. Example: 88
// against 100 gives -12, so "▼ 12%", and 100.5 against 100 gives 0.5, so "level".
std::optional<QString> DashboardData::deltaText(double current, std::optional<double> previous, bool lowerIsBetter)
{
    Q_UNUSED(lowerIsBetter) // the text is the same whichever direction is an improvement
    if (!previous || !(*previous > 0))
        return std::nullopt;
    const double change = (current - *previous) / *previous * 100;
    if (!std::isfinite(change))
        return std::nullopt;
    if (std::abs(change) < 1)
        return QStringLiteral("level");
    const QString arrow = change >= 0 ? QStringLiteral("\u25B2") : QStringLiteral("\u25BC");
    return arrow + QStringLiteral(" ") + QString::number(InsightNumbers::truncated(std::abs(change)))
           + QStringLiteral("%");
}
