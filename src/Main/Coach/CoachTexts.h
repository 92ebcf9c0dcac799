#pragma once

#include "Data/Insights/CoachPeriod.h"
#include "Data/Insights/CommDimension.h"
#include "Data/Insights/CommunicationScore.h"
#include "Data/Insights/SpeechPatterns.h"

#include <QString>

#include <optional>

/// Every sentence and figure the coach page reads out, worked out from its score and patterns
/// without widgets. A stored score can come from a restored database that breaks its own promises
/// (a level outside 1 to 7, dimensions missing); nothing here indexes a list without checking.
namespace CoachTexts {

/// "–": a statistic without a value.
QString noValue();

/// "7 days", "30 days", "90 days", "All time".
QString periodLabel(CoachPeriod period);

/// `level` held to 1..7.
int clampedLevel(int level);
/// The level's name, or an empty text for a level outside 1..7.
QString levelName(int level);
/// The profile title of a level, or an empty text outside 1..7.
QString archetype(int level);

// Summary tiles.

/// The change of the overall score against the previous period; none without a previous value or
/// when nothing changed.
std::optional<int> scoreChange(const CommunicationScore &score);
/// "Held by evidence, dictate longer to unlock", "Measured from your speech" or "Preliminary read".
QString scoreCaption(const CommunicationScore &score);
/// "in the last 30 days" from 20 dictations, else "building your baseline".
QString sessionsCaption(int sessions, CoachPeriod period);
/// "▲ +3" or "▼ -4".
QString chipText(int change);
/// "+3" or "-4".
QString signedNumber(int change);

// Where you are now.

enum class Band { strong, developing, needsAttention };
Band band(int value);
/// "Strong", "Developing", "Needs attention".
QString bandWord(Band band);
/// "▲4" for a rise, "▼3" for a fall, none without a previous value or change.
std::optional<QString> changeText(const DimensionScore &dimension);
/// The symbol of a dimension's row.
QString dimensionSymbol(CommDimension dimension);
/// Width of a bar's fill over a track of `trackWidth`: value per cent, at least 6.
int barWidth(int value, int trackWidth);

// Focus.

QString focusTitle(CommDimension dimension);
QString focusAdvice(CommDimension dimension);
/// The evidence from the user's own speech for a dimension, when the patterns hold any.
std::optional<QString> evidenceLine(CommDimension dimension, const SpeechPatterns &patterns);

// Ladder and insight.

/// The sentence under the ladder; none when the score counts no dictations.
std::optional<QString> ladderFooter(const CommunicationScore &score);
QString insightText(const CommunicationScore &score);

/// The lower-cased display name.
QString lowerName(CommDimension dimension);

// Practice sheet.

/// Words a minute of an attempt, rounded half away from zero, as "150 wpm"; "–" when the
/// duration or the rate is not a positive finite number.
QString paceText(int words, double durationSec);
/// "Listening, 9s": whole seconds, never negative.
QString listeningText(double elapsed);

} // namespace CoachTexts
