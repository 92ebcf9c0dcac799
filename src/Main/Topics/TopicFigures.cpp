/*
 * Turns a period's topic rows, each with a topic name, word count, row id and creation time, into
 * the figures the topic views show. `totals` ranks topics by words, and its output feeds
 * `totalWords`, `selectTopic` and `topTopics`. `topTopics` in turn limits which rows `trendPoints`
 * places into hour, day or month buckets, following the unit chosen by `bucketUnit`. `colorSlots`
 * gives each name a palette slot from the sorted set of names, independent of rank, so a topic
 * keeps its colour even as the totals shift. `relatedWords` and `relatedSentence` build the text
 * of the related-phrases card.
 */
#include "Main/Topics/TopicFigures.h"

#include "Data/Insights/Calendar.h"
#include "Data/Insights/InsightNumbers.h"
#include "Data/Insights/SpeechPatterns.h"
#include "Data/Insights/TextMeasures.h"

#include <QLocale>
#include <QMap>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace TopicFigures {

namespace {
constexpr int topTopicCount = 4;
constexpr int relatedWordCount = 8;
// A bar is never drawn shorter than 8, even for a topic with no words or when the track is
// unusable.
constexpr double minimumBar = 8;
} // namespace

// Words are summed per topic, then sorted by most words first, with ties broken by ascending name.
// For example, rows (Work 10, Home 5, Work 3, Art 13) give Art 13, Work 13, Home 5.
QList<Total> totals(const QList<TopicRows::Row> &rows)
{
    QHash<QString, qint64> sums;
    for (const TopicRows::Row &row : rows)
        sums[row.topic] += row.words;
    QList<Total> out;
    out.reserve(sums.size());
    for (auto it = sums.cbegin(); it != sums.cend(); ++it)
        out.append(Total{it.key(), it.value()});
    std::sort(out.begin(), out.end(),
              [](const Total &a, const Total &b) { return a.words != b.words ? a.words > b.words : a.name < b.name; });
    return out;
}

QHash<QString, QList<qint64>> rowIdsByTopic(const QList<TopicRows::Row> &rows)
{
    QHash<QString, QList<qint64>> ids;
    for (const TopicRows::Row &row : rows)
        ids[row.topic].append(row.rowId);
    return ids;
}

// The sum is never below 1, so dividing by it is always defined. An empty list gives 1, not 0.
qint64 totalWords(const QList<Total> &totals)
{
    qint64 sum = 0;
    for (const Total &t : totals)
        sum += t.words;
    return sum < 1 ? 1 : sum;
}

int share(qint64 words, qint64 totalWords)
{
    if (totalWords < 1)
        return 0;
    // The percent is truncated, not rounded: 2 words of 3 gives 66. A non-finite value gives 0,
    // and the result is clamped to the range 0 to 100.
    const double percent = std::trunc(double(words) * 100.0 / double(totalWords));
    if (!std::isfinite(percent))
        return 0;
    return int(std::clamp(percent, 0.0, 100.0));
}

QString shareText(qint64 words, qint64 totalWords)
{
    return InsightNumbers::grouped(words) + QStringLiteral(" words, ") + QString::number(share(words, totalWords))
           + QLatin1Char('%');
}

double barLength(qint64 words, qint64 totalWords, double trackWidth)
{
    // A track that is not finite or not positive gets only the minimum bar. Otherwise the length
    // is the clamped share of the track, never less than 8. For example, 25 of 100 words on a
    // 200-wide track gives 50.
    if (!std::isfinite(trackWidth) || trackWidth <= 0)
        return minimumBar;
    const double part = totalWords < 1 ? 0.0 : double(words) / double(totalWords);
    const double length = std::isfinite(part) ? trackWidth * std::clamp(part, 0.0, 1.0) : 0.0;
    return std::max(minimumBar, length);
}

// Orders strings by Unicode code point rather than by raw UTF-16 unit. Where the strings share a
// prefix, the shorter one comes first.
bool codePointLess(const QString &a, const QString &b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = a[i].unicode();
        const char16_t y = b[i].unicode();
        if (x == y)
            continue;
        // Surrogates (U+D800 to U+DFFF) stand for code points above U+FFFF: lift them over
        // U+E000 to U+FFFF, and move those down, so that units compare as code points do.
        const auto lifted = [](char16_t u) -> char16_t {
            // After the shift, U+E000 to U+FFFF fall to 0xD800 to 0xF7FF, and surrogates rise to
            // 0xF800 to 0xFFFF. For example, a leading surrogate 0xD83D becomes 0xF83D and so
            // sorts after U+FF21, which becomes 0xF721, although 0xD83D is below 0xFF21 as a raw
            // unit.
            if (u >= 0xE000)
                return char16_t(u - 0x800);
            if (u >= 0xD800)
                return char16_t(u + 0x2000);
            return u;
        };
        return lifted(x) < lifted(y);
    }
    return a.size() < b.size();
}

QHash<QString, int> colorSlots(QStringList names, int paletteSize)
{
    names.removeDuplicates();
    std::sort(names.begin(), names.end(), codePointLess);
    QHash<QString, int> assigned;
    for (qsizetype i = 0; i < names.size(); ++i)
        assigned.insert(names[i], paletteSize > 0 ? int(i % paletteSize) : 0);
    return assigned;
}

QString selectTopic(const QString &current, const QList<Total> &totals)
{
    // The current topic is kept only if it is still among the totals. Otherwise the top topic is
    // chosen, and an empty totals list gives an empty name.
    if (!current.isEmpty()) {
        for (const Total &t : totals) {
            if (t.name == current)
                return current;
        }
    }
    return totals.isEmpty() ? QString() : totals.first().name;
}

BucketUnit bucketUnit(DashboardPeriod period)
{
    switch (period) {
    case DashboardPeriod::today: return BucketUnit::hour;
    case DashboardPeriod::week:
    case DashboardPeriod::month: return BucketUnit::day;
    case DashboardPeriod::year:
    case DashboardPeriod::all: return BucketUnit::month;
    }
    // This is reached only for a value outside the listed periods; such a value is bucketed by
    // month.
    return BucketUnit::month;
}

QString unitWord(BucketUnit unit)
{
    switch (unit) {
    case BucketUnit::hour: return QStringLiteral("hour");
    case BucketUnit::day: return QStringLiteral("day");
    case BucketUnit::month: return QStringLiteral("month");
    }
    return QString();
}

QString trendsNote(DashboardPeriod period, int topTopics)
{
    // For example, the week period with 4 topics gives "Words per day, top 4".
    return QStringLiteral("Words per ") + unitWord(bucketUnit(period)) + QStringLiteral(", top ")
           + QString::number(topTopics);
}

QStringList topTopics(const QList<Total> &totals)
{
    QStringList out;
    // At most the first four names are taken, in the ranked order of the totals.
    for (qsizetype i = 0; i < totals.size() && i < topTopicCount; ++i)
        out.append(totals[i].name);
    return out;
}

QList<TrendPoint> trendPoints(const QList<TopicRows::Row> &rows, const QStringList &top, BucketUnit unit,
                              const Calendar &calendar)
{
    // Keyed by (topic position, bucket start) so the points come out in date order already.
    QMap<std::pair<qint64, int>, qint64> sums;
    for (const TopicRows::Row &row : rows) {
        // Rows whose topic is not among the top topics are left out, as are rows whose bucket
        // start comes back invalid. The topic's position in `top` stands for its name in the key.
        const int topic = int(top.indexOf(row.topic));
        if (topic < 0)
            continue;
        QDateTime start;
        switch (unit) {
        case BucketUnit::hour: start = calendar.startOfHour(row.createdAt); break;
        case BucketUnit::day: start = calendar.startOfDay(row.createdAt); break;
        case BucketUnit::month: start = calendar.startOfMonth(row.createdAt); break;
        }
        if (!start.isValid())
            continue;
        // The map's key is the pair (start in milliseconds, topic position), so the map iterates
        // by time first and then by topic position within each bucket.
        sums[{start.toMSecsSinceEpoch(), topic}] += row.words;
    }
    QList<TrendPoint> out;
    out.reserve(sums.size());
    for (auto it = sums.cbegin(); it != sums.cend(); ++it) {
        const QDateTime date = QDateTime::fromMSecsSinceEpoch(it.key().first, calendar.timeZone());
        out.append(TrendPoint{top[it.key().second], date, it.value()});
    }
    return out;
}

QStringList relatedWords(const QString &topic, const QStringList &texts)
{
    QSet<QString> topicWords;
    // The topic's own words are lowercased, composed and split on spaces, so a topic never lists
    // its own name among its related words.
    for (const QString &piece : TextMeasures::composed(topic.toLower()).split(QLatin1Char(' '), Qt::SkipEmptyParts))
        topicWords.insert(piece);
    const QSet<QString> &stopWords = SpeechPatterns::stopWords();

    QHash<QString, int> counts;
    for (const QString &text : texts) {
        const QString lowered = TextMeasures::composed(text.toLower());
        for (QStringView word : TextMeasures::letterWords(lowered)) {
            // Only words longer than three characters are counted, and stop words and the topic's
            // own words are skipped.
            if (TextMeasures::characterCount(word) <= 3)
                continue;
            const QString w = word.toString();
            if (stopWords.contains(w) || topicWords.contains(w))
                continue;
            ++counts[w];
        }
    }
    QList<std::pair<QString, int>> kept;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        // A word must appear at least twice across the texts to be kept. Ties in count are ordered
        // by name, and at most eight words are returned. For example, meeting 5, budget 5 and
        // notes 2 give budget, meeting, notes.
        if (it.value() >= 2)
            kept.append({it.key(), it.value()});
    }
    std::sort(kept.begin(), kept.end(), [](const auto &a, const auto &b) {
        return a.second != b.second ? a.second > b.second : a.first < b.first;
    });
    QStringList out;
    for (qsizetype i = 0; i < kept.size() && i < relatedWordCount; ++i)
        out.append(kept[i].first);
    return out;
}

QString relatedSentence(const QString &topic, const QStringList &words)
{
    // Only the first three words appear in the sentence. For example, topic Work with budget,
    // meeting and notes gives "Work leads this period and often appears with budget, meeting,
    // notes."
    return topic + QStringLiteral(" leads this period and often appears with ")
           + words.mid(0, 3).join(QStringLiteral(", ")) + QLatin1Char('.');
}

} // namespace TopicFigures
