#pragma once

#include "Data/Insights/DashboardPeriod.h"
#include "Data/Store/TopicRows.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class Calendar;

/// What the topics page computes from the tagged dictations of a period: the topics ranked by
/// words, their shares, colours and trend points, and the words that come with a topic. Pure
/// functions, safe on any thread; topic names are compared exactly, case included.
namespace TopicFigures {

struct Total
{
    QString name;
    qint64 words = 0;

    bool operator==(const Total &) const = default;
};

/// One topic's words in one hour, day or month (`date` is the start of that bucket).
struct TrendPoint
{
    QString topic;
    QDateTime date;
    qint64 words = 0;

    bool operator==(const TrendPoint &) const = default;
};

enum class BucketUnit { hour, day, month };

/// One entry per distinct topic with the sum of its words, most words first (equal sums by name).
/// A topic whose dictations have 0 words is listed with 0.
QList<Total> totals(const QList<TopicRows::Row> &rows);
/// Where each topic's rows are stored, for reading their texts later.
QHash<QString, QList<qint64>> rowIdsByTopic(const QList<TopicRows::Row> &rows);
/// The sum of the words of `totals`, or 1 when that is below 1: the divisor of every share.
qint64 totalWords(const QList<Total> &totals);

/// `words` as a whole percentage of `totalWords`, cut toward zero and kept within 0 to 100.
/// Multiplying before dividing keeps exact cases exact: 29 of 50 is 58, not 57.
int share(qint64 words, qint64 totalWords);
/// A bar row's note: "1,234 words, 58%".
QString shareText(qint64 words, qint64 totalWords);
/// The length of a topic's bar on a track `trackWidth` long: its part of the track, at least 8.
double barLength(qint64 words, qint64 totalWords, double trackWidth);

/// Whether `a` comes before `b` in Unicode code-point order. Comparing UTF-16 units instead would put
/// a name starting above U+FFFF (a surrogate pair) before one starting at U+E000 to U+FFFF.
bool codePointLess(const QString &a, const QString &b);
/// Which of `paletteSize` topic colours each name takes: the names in code-point order, each at its
/// position modulo the palette, so a topic keeps its colour whatever period is shown.
QHash<QString, int> colorSlots(QStringList names, int paletteSize);

/// The selection kept after a reload: `current` while it is still among `totals`, else the top
/// topic, else none.
QString selectTopic(const QString &current, const QList<Total> &totals);

BucketUnit bucketUnit(DashboardPeriod period);
/// "hour", "day" or "month".
QString unitWord(BucketUnit unit);
/// The trend card's note: "Words per day, top 4".
QString trendsNote(DashboardPeriod period, int topTopics);
/// The names of the first four entries of `totals`.
QStringList topTopics(const QList<Total> &totals);
/// One point per topic of `top` and bucket that holds at least one of its dictations, earliest
/// first. Dictations whose date the calendar cannot place are left out.
QList<TrendPoint> trendPoints(const QList<TopicRows::Row> &rows, const QStringList &top, BucketUnit unit,
                              const Calendar &calendar);

/// At most eight distinct lower-case words that occur at least twice in `texts` (the cleaned
/// texts of one topic's dictations), most frequent first (equal counts: alphabetical). Words of
/// three characters or fewer, stop words and the words of the topic's own name are left out.
QStringList relatedWords(const QString &topic, const QStringList &texts);
/// "<topic> leads this period and often appears with <first three words>."
QString relatedSentence(const QString &topic, const QStringList &words);

} // namespace TopicFigures
