/*
 * Turns coach scores, periods and speech patterns into the strings, symbol names and small numbers
 * the coach page shows. The functions share no state apart from one static phrase list, and the
 * page's thresholds live here: 20 dictations before a score counts as measured, bands at 55 and
 * 75, levels clamped to 1 through 7, and a rise of more than 2 points before the insight reports a
 * trend. Missing data comes back as std::nullopt, an empty string or the en dash from noValue(),
 * so a caller can hide a line or show the dash.
 */
#include "Main/Coach/CoachTexts.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace CoachTexts {

QString noValue()
{
    return QStringLiteral("–");
}

QString periodLabel(CoachPeriod period)
{
    switch (period) {
    case CoachPeriod::week: return QStringLiteral("7 days");
    case CoachPeriod::month: return QStringLiteral("30 days");
    case CoachPeriod::quarter: return QStringLiteral("90 days");
    case CoachPeriod::all: return QStringLiteral("All time");
    }
    return {};
}

// For example, a level of 0 reads as 1 and a level of 9 reads as 7.
int clampedLevel(int level)
{
    return std::clamp(level, 1, 7);
}

QString levelName(int level)
{
    const QStringList &names = CommunicationScore::levelNames();
    // Levels are 1-based into the score's name list; any level outside the list gives an empty
    // string.
    return level >= 1 && level <= names.size() ? names.at(level - 1) : QString();
}

QString archetype(int level)
{
    const QStringList &titles = CommunicationScore::archetypes();
    return level >= 1 && level <= titles.size() ? titles.at(level - 1) : QString();
}

std::optional<int> scoreChange(const CommunicationScore &score)
{
    // No change is reported when there is no previous period, or when the score is the same, so
    // the page can leave the chip out.
    if (!score.previousOverall || *score.previousOverall == score.overall)
        return std::nullopt;
    return score.overall - *score.previousOverall;
}

QString scoreCaption(const CommunicationScore &score)
{
    if (score.evidenceCapped)
        return QStringLiteral("Held by evidence, dictate longer to unlock");
    // The caption counts the score as measured from 20 dictations on; sessionsCaption uses the
    // same cut.
    if (score.sessions > 19)
        return QStringLiteral("Measured from your speech");
    return QStringLiteral("Preliminary read");
}

QString sessionsCaption(int sessions, CoachPeriod period)
{
    if (sessions > 19)
        return QStringLiteral("in the last ") + periodLabel(period);
    return QStringLiteral("building your baseline");
}

QString signedNumber(int change)
{
    // Zero and negative changes keep their own sign: 3 reads "+3", -3 reads "-3" and 0 reads "0".
    return change >= 1 ? QStringLiteral("+") + QString::number(change) : QString::number(change);
}

QString chipText(int change)
{
    // A negative change already has its minus sign, so -4 reads "▼ -4" and 4 reads "▲ +4".
    return change >= 1 ? QStringLiteral("▲ +") + QString::number(change)
                       : QStringLiteral("▼ ") + QString::number(change);
}

Band band(int value)
{
    // For example, 75 is strong, 74 is developing and 54 needs attention.
    if (value >= 75)
        return Band::strong;
    if (value >= 55)
        return Band::developing;
    return Band::needsAttention;
}

QString bandWord(Band band)
{
    switch (band) {
    case Band::strong: return QStringLiteral("Strong");
    case Band::developing: return QStringLiteral("Developing");
    case Band::needsAttention: return QStringLiteral("Needs attention");
    }
    return {};
}

std::optional<QString> changeText(const DimensionScore &dimension)
{
    if (!dimension.previous)
        return std::nullopt;
    const int difference = dimension.value - *dimension.previous;
    if (difference == 0)
        return std::nullopt;
    if (difference > 0)
        return QStringLiteral("▲") + QString::number(difference);
    // The difference is widened before it is negated so the magnitude stays exact; a value of 60
    // against 64 before reads "▼4".
    return QStringLiteral("▼") + QString::number(-qint64(difference));
}

QString dimensionSymbol(CommDimension dimension)
{
    switch (dimension) {
    case CommDimension::pace: return QStringLiteral("speedometer");
    case CommDimension::fluency: return QStringLiteral("waveform");
    case CommDimension::directness: return QStringLiteral("arrow.right.to.line");
    case CommDimension::concision: return QStringLiteral("scissors");
    case CommDimension::clarity: return QStringLiteral("eye");
    case CommDimension::vocabulary: return QStringLiteral("textformat");
    }
    return {};
}

int barWidth(int value, int trackWidth)
{
    const int track = std::max(trackWidth, 0);
    // The value is clamped to 0 to 100 and multiplied in 64 bits: 40 on a 200-pixel track gives
    // 80. A negative track counts as 0.
    const qint64 fill = qint64(std::clamp(value, 0, 100)) * track / 100;
    // A bar is never narrower than 6 pixels, so 1 on a 200-pixel track, which works out to 2,
    // draws at 6.
    return int(std::max<qint64>(6, fill));
}

QString focusTitle(CommDimension dimension)
{
    switch (dimension) {
    case CommDimension::pace: return QStringLiteral("Steady your pace");
    case CommDimension::fluency: return QStringLiteral("Cut your filler words");
    case CommDimension::directness: return QStringLiteral("Get to your point sooner");
    case CommDimension::concision: return QStringLiteral("Say it in fewer words");
    case CommDimension::clarity: return QStringLiteral("Shorten long sentences");
    case CommDimension::vocabulary: return QStringLiteral("Widen your words");
    }
    return {};
}

QString focusAdvice(CommDimension dimension)
{
    switch (dimension) {
    case CommDimension::pace:
        return QStringLiteral("A pace near 150 words a minute is easiest to follow. Slow down or speed up toward it.");
    case CommDimension::fluency:
        return QStringLiteral(
            "Fillers make a clear point sound unsure. Removing them makes you sound calm and certain.");
    case CommDimension::directness:
        return QStringLiteral("You soften and wind up before the point. Say the main thing first.");
    case CommDimension::concision:
        return QStringLiteral("You use more words than the idea needs. Tighter speech lands harder.");
    case CommDimension::clarity:
        return QStringLiteral("Long sentences lose the listener. One idea per sentence is easier to follow.");
    case CommDimension::vocabulary:
        return QStringLiteral("You lean on a narrow set of words. Reaching wider keeps you engaging.");
    }
    return {};
}

namespace {

QString quoted(const QString &text)
{
    return QStringLiteral("“") + text + QStringLiteral("”");
}

const QStringList &hedgePhrases()
{
    static const QStringList phrases{QStringLiteral("i think"), QStringLiteral("i guess"), QStringLiteral("kind of"),
                                     QStringLiteral("sort of")};
    return phrases;
}

} // namespace

std::optional<QString> evidenceLine(CommDimension dimension, const SpeechPatterns &patterns)
{
    switch (dimension) {
    case CommDimension::pace: return std::nullopt;
    case CommDimension::fluency: {
        if (patterns.crutchWords.isEmpty())
            return std::nullopt;
        const PatternCount &top = patterns.crutchWords.first();
        return QStringLiteral("In your words, ") + quoted(top.text) + QStringLiteral(" shows up ")
               + QString::number(top.count) + QStringLiteral(" times.");
    }
    case CommDimension::directness: {
        if (patterns.crutchWords.isEmpty())
            return std::nullopt;
        // The text is compared with the lowercase hedge phrases exactly as it is written. If none
        // of the crutch words is a hedge, the line names the most frequent crutch word instead.
        const auto hedge = std::find_if(patterns.crutchWords.cbegin(), patterns.crutchWords.cend(),
                                        [](const PatternCount &p) { return hedgePhrases().contains(p.text); });
        const PatternCount &pick = hedge != patterns.crutchWords.cend() ? *hedge : patterns.crutchWords.first();
        return QStringLiteral("You soften with ") + quoted(pick.text) + QStringLiteral(" ")
               + QString::number(pick.count) + QStringLiteral(" times.");
    }
    case CommDimension::concision:
        // The line is left out when there is no signature dictation; otherwise it shows that
        // dictation's raw and cleaned word counts.
        if (!patterns.signature)
            return std::nullopt;
        return QStringLiteral("One of yours went from ") + QString::number(patterns.signature->rawWords)
               + QStringLiteral(" words to ") + QString::number(patterns.signature->cleanedWords) + QStringLiteral(".");
    case CommDimension::clarity:
        if (!patterns.longestSentence)
            return std::nullopt;
        return QStringLiteral("Your longest sentence ran ") + QString::number(patterns.longestSentence->words)
               + QStringLiteral(" words.");
    case CommDimension::vocabulary: {
        if (patterns.vocabulary.isEmpty())
            return std::nullopt;
        const PatternCount &top = patterns.vocabulary.first();
        return QStringLiteral("Your most repeated word is ") + quoted(top.text) + QStringLiteral(", ")
               + QString::number(top.count) + QStringLiteral(" times.");
    }
    }
    return std::nullopt;
}

QString lowerName(CommDimension dimension)
{
    return CommDimensions::label(dimension).toLower();
}

std::optional<QString> ladderFooter(const CommunicationScore &score)
{
    // Without dictations there is no ladder to talk about, so the footer is left out.
    if (score.sessions <= 0)
        return std::nullopt;
    const int level = clampedLevel(score.levelIndex());
    // Only level 7 is the top, so every other level has a next level to name.
    if (level > 6)
        return QStringLiteral("You are at the top of the ladder. The work now is holding every area steady.");
    QStringList focus;
    for (const DimensionScore &d : score.weakest()) {
        // The footer names at most the first two areas in the order weakest() gives them.
        if (focus.size() == 2)
            break;
        focus.append(lowerName(d.dimension));
    }
    if (focus.isEmpty())
        return std::nullopt; // a score with dictations but no dimensions names nothing to work on
    // For example, level 3 with pace and clarity weakest reads "…To reach level 4, <level 4 name
    // in lower case>, your highest-value work is pace and clarity."
    return QStringLiteral("You communicate at level ") + QString::number(level) + QStringLiteral(". To reach level ")
           + QString::number(level + 1) + QStringLiteral(", ") + levelName(level + 1).toLower()
           + QStringLiteral(", your highest-value work is ") + focus.join(QStringLiteral(" and "))
           + QStringLiteral(".");
}

QString insightText(const CommunicationScore &score)
{
    const QString invitation =
        QStringLiteral("Dictate a little each day and Quillet will start reading your patterns back to you.");
    if (score.sessions <= 0)
        return invitation;
    // The checks go in a fixed order: no dictations, then an overall rise of more than 2 (68
    // against 65 reads "up 3 points"), then a fluency rise of more than 2, then the weakest area.
    // Only the first case that matches speaks.
    if (score.previousOverall && score.overall - *score.previousOverall > 2)
        return QStringLiteral("You are trending toward clearer communication, up ")
               + QString::number(score.overall - *score.previousOverall)
               + QStringLiteral(" points against the period before.");
    if (const std::optional<DimensionScore> fluency = score.dimension(CommDimension::fluency);
        fluency && fluency->previous && fluency->value - *fluency->previous > 2)
        return QStringLiteral("Your fluency is climbing. Filler is falling out of your speech.");
    const QList<DimensionScore> weakest = score.weakest();
    // A score that has dictations but no dimensions falls back to the invitation.
    if (weakest.isEmpty())
        return invitation;
    return QStringLiteral("Your steadiest opportunity right now is ") + lowerName(weakest.first().dimension)
           + QStringLiteral(". A little focus there moves your whole score.");
}

QString paceText(int words, double durationSec)
{
    if (!std::isfinite(durationSec) || durationSec <= 0)
        return noValue();
    // Words per second times 60: 300 words in 120 seconds gives 150, which reads "150 wpm".
    const double rate = double(words) / durationSec * 60.0;
    // Past the range of an int no attempt is real; the en dash is more honest than a wrapped number.
    if (!std::isfinite(rate) || rate <= 0 || rate >= 1e9)
        return noValue();
    return QString::number(qint64(std::round(rate))) + QStringLiteral(" wpm");
}

QString listeningText(double elapsed)
{
    // Elapsed time is cut to whole seconds and capped before it is converted, so 12.9 reads
    // "Listening, 12s"; NaN, infinite, zero or negative values read as 0s.
    const qint64 seconds = std::isfinite(elapsed) && elapsed > 0 ? qint64(std::min(elapsed, 1e12)) : 0;
    return QStringLiteral("Listening, ") + QString::number(seconds) + QStringLiteral("s");
}

} // namespace CoachTexts
