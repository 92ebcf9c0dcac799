/*
 * Scores a group of dictations on six dimensions and combines them into a weighted overall score,
 * capped by how much substantial evidence the group holds. Dictation sessions are measured into
 * SessionFigures, turned into pointer groups, and summed into Features, whose score() and detail()
 * give each dimension's value and text. The previous group is scored the same way, so each
 * dimension and the overall score can carry a previous value for comparison.
 */
#include "Data/Insights/CommunicationScore.h"

#include "Data/Insights/InsightNumbers.h"
#include "Data/Insights/SessionFigures.h"

#include <algorithm>
#include <cmath>

namespace {

/// The measurement of one group of dictations.
struct Features
{
    qint64 rawWords = 0;
    qint64 fillers = 0;
    qint64 repeats = 0;
    qint64 hedges = 0;
    qint64 windUps = 0;
    qint64 longSentences = 0;
    qint64 sentences = 0;
    double averageSentenceLength = 0;
    double averageWPM = 0;
    double averageChangeRatio = 0;
    double distinctRatio = 0;

    // Counts are summed; the sentence length is total sentence words over total sentences, WPM is
    // averaged only over timed sessions, the change ratio over every session, and the distinct
    // ratio only over sessions that have one. An empty group gives all zeros.
    template <typename Range>
    static Features from(const Range &group)
    {
        Features f;
        qint64 sentenceWords = 0;
        double rateSum = 0;
        qint64 rateCount = 0;
        double ratioSum = 0;
        qint64 sessions = 0;
        double distinctSum = 0;
        qint64 distinctCount = 0;
        for (const SessionFigures *s : group) {
            ++sessions;
            f.rawWords += s->rawWords;
            f.fillers += s->fillers;
            f.repeats += s->repeats;
            f.hedges += s->hedges;
            f.windUps += s->windUps;
            f.sentences += s->sentences;
            f.longSentences += s->longSentences;
            sentenceWords += s->sentenceWords;
            if (s->isTimed()) {
                rateSum += s->wordsPerMinute;
                ++rateCount;
            }
            ratioSum += s->changeRatio;
            if (s->hasDistinctRatio()) {
                distinctSum += s->distinctRatio();
                ++distinctCount;
            }
        }
        f.averageSentenceLength = f.sentences > 0 ? double(sentenceWords) / double(f.sentences) : 0.0;
        f.averageWPM = rateCount > 0 ? rateSum / double(rateCount) : 0.0;
        f.averageChangeRatio = sessions > 0 ? ratioSum / double(sessions) : 0.0;
        f.distinctRatio = distinctCount > 0 ? distinctSum / double(distinctCount) : 0.0;
        return f;
    }

    // Scale factor from raw counts to counts per 100 words: 250 words gives 0.4. With no words it
    // is 0, so every per-100-words term drops out.
    double per100() const { return rawWords >= 1 ? 100.0 / double(rawWords) : 0.0; }

    static int clampedScore(double raw)
    {
        // Keeps every score in 15 to 99; NaN falls to the floor of 15.
        if (std::isnan(raw) || raw < 15)
            return 15;
        if (raw > 99)
            return 99;
        return int(InsightNumbers::rounded(raw));
    }

    int score(CommDimension d) const
    {
        switch (d) {
        case CommDimension::pace: {
            // No timed speech, or a NaN average, gives a neutral 50.
            if (!(averageWPM > 0))
                return 50;
            const double wpm = averageWPM;
            double raw;
            // Both sides meet the middle band at 88: 150 WPM gives 100, 170 gives 92, 120 gives
            // 88, 100 gives 62, and 200 also gives 62.
            if (wpm >= 120 && wpm <= 180)
                raw = 100 - std::abs(wpm - 150) / 2.5;
            else if (wpm < 120)
                raw = 88 - 1.3 * (120 - wpm);
            else
                raw = 88 - 1.3 * (wpm - 180);
            return clampedScore(raw);
        }
        case CommDimension::fluency:
            // With 500 words, 3 fillers and 2 repeats: (30 + 12) × 0.2 = 8.4, so 91.6 rounds to
            // 92.
            return clampedScore(100 - (10.0 * double(fillers) + 6.0 * double(repeats)) * per100());
        case CommDimension::directness:
            return clampedScore(100 - (10.0 * double(windUps) + 8.0 * double(hedges)) * per100());
        case CommDimension::concision:
            // With 20 words per sentence and a change ratio of 0.1: 2.5 × 4 + 11 = 21, giving 79.
            // Sentences of 16 words or fewer cost nothing.
            return clampedScore(100 - (2.5 * std::max(averageSentenceLength - 16, 0.0) + 110 * averageChangeRatio));
        case CommDimension::clarity: {
            // Long sentences as a percentage of all sentences; 0 when there are none.
            const double longShare = sentences > 0 ? 100.0 * double(longSentences) / double(sentences) : 0.0;
            return clampedScore(100 - (60 * averageChangeRatio + 6.0 * double(repeats) * per100() + 1.6 * longShare));
        }
        case CommDimension::vocabulary:
            // No session with a distinct ratio gives 55; a ratio of 0.6 gives 69.
            if (!(distinctRatio > 0))
                return 55;
            return clampedScore(115 * distinctRatio);
        }
        return 15;
    }

    // The text shown under each dimension reports one of its inputs rather than the score:
    // concision shows the trimmed percentage and clarity the sentence length.
    QString detail(CommDimension d) const
    {
        using InsightNumbers::fixed;
        using InsightNumbers::rounded;
        switch (d) {
        case CommDimension::pace:
            if (averageWPM > 0)
                return QString::number(rounded(averageWPM)) + QStringLiteral(" WPM, aim 120 to 180");
            return QStringLiteral("not enough timed speech yet");
        case CommDimension::fluency:
            return fixed(double(fillers) * per100(), 1) + QStringLiteral(" fillers / 100 words");
        case CommDimension::directness:
            return fixed(double(hedges) * per100(), 1) + QStringLiteral(" hedges / 100 words");
        case CommDimension::concision:
            return QString::number(rounded(100 * averageChangeRatio)) + QStringLiteral("% trimmed by cleanup");
        case CommDimension::clarity:
            if (averageSentenceLength > 0)
                return QString::number(rounded(averageSentenceLength)) + QStringLiteral(" words per sentence");
            return QStringLiteral("not enough sentences yet");
        case CommDimension::vocabulary:
            return QString::number(rounded(100 * distinctRatio)) + QStringLiteral("% distinct words");
        }
        return {};
    }
};

using Group = QList<const SessionFigures *>;

// Keeps the substantial figures in their original order.
Group substantialOf(const Group &all)
{
    Group group;
    for (const SessionFigures *f : all) {
        if (f->isSubstantial())
            group.append(f);
    }
    return group;
}

// The pointers address the elements of `all`, so the group is usable only while that list lives
// and is not changed.
Group allOf(const QList<SessionFigures> &all)
{
    Group group;
    group.reserve(all.size());
    for (const SessionFigures &f : all)
        group.append(&f);
    return group;
}

qint64 wordsOf(const Group &group)
{
    qint64 words = 0;
    for (const SessionFigures *f : group)
        words += f->wordCount;
    return words;
}

} // namespace

CommunicationScore CommunicationScore::build(const QList<DictationSession> &current,
                                             const QList<DictationSession> &previous)
{
    if (current.isEmpty())
        return {};
    // An empty current list returns the default score without measuring either list.
    return build(SessionFigures::measure(current), SessionFigures::measure(previous));
}

CommunicationScore CommunicationScore::build(const QList<SessionFigures> &current,
                                             const QList<SessionFigures> &previous)
{
    return build(allOf(current), allOf(previous));
}

CommunicationScore CommunicationScore::build(const Group &current, const Group &previous)
{
    CommunicationScore score;
    if (current.isEmpty())
        return score;

    // n and w count only substantial dictations, so the evidence cap ignores short ones even when
    // the features fall back to the whole group.
    const Group substantial = substantialOf(current);
    const qint64 n = substantial.size();
    const qint64 w = wordsOf(substantial);
    const Features f = Features::from(n > 0 ? substantial : current);

    // The previous features use the same fallback; with no previous dictations fp stays empty and
    // no previous values are set.
    const Group previousSubstantial = substantialOf(previous);
    std::optional<Features> fp;
    if (!previousSubstantial.isEmpty())
        fp = Features::from(previousSubstantial);
    else if (!previous.isEmpty())
        fp = Features::from(previous);

    QList<DimensionScore> previousValues;
    for (CommDimension d : CommDimensions::allCases()) {
        DimensionScore ds;
        ds.dimension = d;
        ds.value = f.score(d);
        if (fp) {
            ds.previous = fp->score(d);
            // Collected so the previous overall can be combined with the same weights.
            previousValues.append(DimensionScore{d, *ds.previous, std::nullopt, QString()});
        }
        ds.detail = f.detail(d);
        score.dimensions.append(ds);
    }

    const int combined = combine(score.dimensions);
    const int cap = evidenceCap(n, w);
    // evidenceCapped is set only when the cap is strictly below the combined score.
    score.overall = std::min(cap, combined);
    score.evidenceCapped = cap < combined;
    if (fp) {
        // The previous group's cap counts its substantial dictations (none: capped at 63).
        const int previousCap = evidenceCap(previousSubstantial.size(), wordsOf(previousSubstantial));
        score.previousOverall = std::min(previousCap, combine(previousValues));
    }
    score.sessions = int(current.size());
    score.substantialSessions = int(n);
    score.substantialWords = w;
    return score;
}

const QMap<CommDimension, double> &CommunicationScore::weights()
{
    // Fluency and clarity weigh 1.2, directness 1.1, vocabulary 0.8, the rest 1.0; the weights sum
    // to 6.3.
    static const QMap<CommDimension, double> table{
        {CommDimension::pace, 1.0},      {CommDimension::fluency, 1.2}, {CommDimension::directness, 1.1},
        {CommDimension::concision, 1.0}, {CommDimension::clarity, 1.2}, {CommDimension::vocabulary, 0.8},
    };
    return table;
}

// Each tier needs both the dictation count and the word count: 20 dictations with 1000 words miss
// the 85 tier and land at 75, while fewer than 4 dictations give 63 whatever the words.
int CommunicationScore::evidenceCap(qint64 n, qint64 w)
{
    if (n >= 60 && w >= 6000)
        return 99;
    if (n >= 30 && w >= 3000)
        return 93;
    if (n >= 12 && w >= 1200)
        return 85;
    if (n < 4 || w < 300)
        return 63;
    return 75;
}

// Weighted mean of the values, with weight 1.0 for any dimension missing from the table, rounded;
// six dimensions all at 80 give 80.
int CommunicationScore::combine(const QList<DimensionScore> &dimensions)
{
    if (dimensions.isEmpty())
        return 0;
    double sum = 0;
    double weightSum = 0;
    for (const DimensionScore &d : dimensions) {
        const double weight = weights().value(d.dimension, 1.0);
        sum += double(d.value) * weight;
        weightSum += weight;
    }
    if (!(weightSum > 0))
        return 0;
    return int(InsightNumbers::rounded(sum / weightSum));
}

std::optional<DimensionScore> CommunicationScore::dimension(CommDimension d) const
{
    for (const DimensionScore &s : dimensions) {
        if (s.dimension == d)
            return s;
    }
    return std::nullopt;
}

// stable_sort keeps allCases() order among equal values, highest first.
QList<DimensionScore> CommunicationScore::strongest() const
{
    QList<DimensionScore> list = dimensions;
    std::stable_sort(list.begin(), list.end(),
                     [](const DimensionScore &a, const DimensionScore &b) { return a.value > b.value; });
    return list;
}

// Same as strongest(), lowest first.
QList<DimensionScore> CommunicationScore::weakest() const
{
    QList<DimensionScore> list = dimensions;
    std::stable_sort(list.begin(), list.end(),
                     [](const DimensionScore &a, const DimensionScore &b) { return a.value < b.value; });
    return list;
}

// Levels 1 to 5 follow the overall score alone; above 85, the lowest dimension decides: overall 90
// with lowest 80 gives 6, overall 95 with lowest 86 gives 7, and a lowest of 74 or less stays at
// 5.
int CommunicationScore::levelIndex() const
{
    if (overall < 35)
        return 1;
    if (overall < 50)
        return 2;
    if (overall < 64)
        return 3;
    if (overall < 76)
        return 4;
    if (overall <= 85)
        return 5;
    if (dimensions.isEmpty())
        return 5;
    int lowest = dimensions.first().value;
    for (const DimensionScore &d : dimensions)
        lowest = std::min(lowest, d.value);
    if (overall > 93 && lowest > 84)
        return 7;
    if (lowest > 74)
        return 6;
    return 5;
}
