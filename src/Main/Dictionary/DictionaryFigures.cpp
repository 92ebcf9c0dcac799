/*
 * Pure helpers for the dictionary page: a filter's raw value and title, whether an entry replaces
 * its term, the list under a filter and search, and the usage and tile figures. relativeText words
 * a time gap in rounded-down units, and usageLine builds on it.
 */
#include "Main/Dictionary/DictionaryFigures.h"

#include "Data/Insights/Calendar.h"

namespace DictionaryFigures {

QString rawValue(DictionaryFilter filter)
{
    switch (filter) {
    case DictionaryFilter::all: return QStringLiteral("all");
    case DictionaryFilter::spelling: return QStringLiteral("spelling");
    case DictionaryFilter::replacements: return QStringLiteral("replacements");
    }
    // Reached only for a value outside the enum's three cases.
    return QString();
}

std::optional<DictionaryFilter> filterFromRawValue(const QString &raw)
{
    // Matches rawValue's strings exactly, case included; anything else gives nullopt.
    for (const DictionaryFilter filter : allFilters()) {
        if (rawValue(filter) == raw)
            return filter;
    }
    return std::nullopt;
}

QList<DictionaryFilter> allFilters()
{
    return {DictionaryFilter::all, DictionaryFilter::spelling, DictionaryFilter::replacements};
}

QString title(DictionaryFilter filter)
{
    switch (filter) {
    case DictionaryFilter::all: return QStringLiteral("All");
    case DictionaryFilter::spelling: return QStringLiteral("Spelling");
    case DictionaryFilter::replacements: return QStringLiteral("Replacements");
    }
    return QString();
}

bool isReplacement(const DictionaryTerm &term)
{
    return term.replacement && !term.replacement->isEmpty();
}

QList<DictionaryTerm> visibleTerms(const QList<DictionaryTerm> &terms, DictionaryFilter filter, const QString &query)
{
    QList<DictionaryTerm> out;
    for (const DictionaryTerm &t : terms) {
        const bool replaces = isReplacement(t);
        // Spelling drops replacements and replacements drops the rest; all keeps every entry.
        if ((filter == DictionaryFilter::spelling && replaces)
            || (filter == DictionaryFilter::replacements && !replaces))
            continue;
        // A missing replacement counts as an empty string, which no non-empty query matches.
        if (!query.isEmpty() && !t.term.contains(query, Qt::CaseInsensitive)
            && !t.replacement.value_or(QString()).contains(query, Qt::CaseInsensitive))
            continue;
        out.append(t);
    }
    return out;
}

namespace {

QString ago(qint64 count, const char *unit)
{
    // Adds the plural s for each count but 1: "1 minute ago", "5 hours ago".
    return QString::number(count) + QLatin1Char(' ') + QLatin1String(unit) + (count == 1 ? "" : "s")
           + QStringLiteral(" ago");
}

} // namespace

QString relativeText(const QDateTime &date, const QDateTime &now)
{
    // Units are whole elapsed seconds rounded down, not calendar days: 90 seconds gives 1 minute
    // ago, 100000 seconds yesterday, 10 days last week, 20 days 2 weeks ago, 45 days last month,
    // 90 days 3 months ago, 400 days last year and 800 days 2 years ago.
    const qint64 seconds = date.secsTo(now);
    // A use dated after now (a clock set back) reads as now rather than as the future.
    if (!date.isValid() || !now.isValid() || seconds < 1)
        return QStringLiteral("now");
    if (seconds < 60)
        return ago(seconds, "second");
    if (seconds < 3600)
        return ago(seconds / 60, "minute");
    if (seconds < 86400)
        return ago(seconds / 3600, "hour");
    const qint64 days = seconds / 86400;
    if (days == 1)
        return QStringLiteral("yesterday");
    if (days < 7)
        return ago(days, "day");
    if (days < 30)
        return days < 14 ? QStringLiteral("last week") : ago(days / 7, "week");
    if (days < 365)
        return days < 60 ? QStringLiteral("last month") : ago(days / 30, "month");
    return days < 730 ? QStringLiteral("last year") : ago(days / 365, "year");
}

QString usageLine(const DictionaryTerm &term, const QDateTime &now)
{
    // Either no uses or no last-use date reads as unused.
    if (term.useCount <= 0 || !term.lastUsedAt)
        return QStringLiteral("Not used yet");
    return QStringLiteral("Used ") + QString::number(term.useCount) + QStringLiteral(" time")
           + (term.useCount == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(", last ")
           + relativeText(*term.lastUsedAt, now);
}

qint64 correctionsMade(const QList<DictionaryTerm> &terms)
{
    qint64 sum = 0;
    for (const DictionaryTerm &t : terms)
        sum += t.useCount;
    return sum;
}

qint64 usedThisWeek(const QList<DictionaryTerm> &terms, const QDateTime &now)
{
    // If the calendar cannot step back seven days, the cutoff falls to now, and only uses at or
    // after now count.
    QDateTime cutoff = Calendar::current().addDays(now, -7);
    if (!cutoff.isValid())
        cutoff = now;
    qint64 count = 0;
    for (const DictionaryTerm &t : terms) {
        if (t.lastUsedAt && *t.lastUsedAt >= cutoff)
            ++count;
    }
    return count;
}

} // namespace DictionaryFigures
