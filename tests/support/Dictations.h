#pragma once

#include "Data/Insights/CommunicationScore.h"
#include "Data/Records/DictationSession.h"

#include <QDateTime>
#include <QList>
#include <QString>

class SessionStore;

/// Stored dictations for insight tests: only the fields a test names differ from a plain default.
namespace Dictations {

/// A dictation of `raw` cleaned to `cleaned` (the raw text when empty), with `wordCount` the
/// whitespace words of the cleaned text, created at `createdAt` (a fixed instant when invalid).
DictationSession make(const QString &raw, const QString &cleaned = QString(), const QDateTime &createdAt = QDateTime());

/// `count` distinct filler-free words ("w1 w2 ..."), for padding a raw text to a known length.
QString padding(int count, int from = 1);

/// A score of one dictation with these values in dimension order (pace, fluency, directness,
/// concision, clarity, vocabulary) and this overall value.
CommunicationScore scoreWithValues(const QList<int> &values, int overall);

/// A believable history of `days` days up to `now`: two to six dictations on most days (fewer at
/// weekends, none on some), in several applications, with fillers in the raw text, topics on most,
/// some starred. The same arguments always give the same dictations. Oldest first.
QList<DictationSession> history(const QDateTime &now, int days = 90);

/// Saves `history(now, days)` into `store`; returns how many were saved.
int seedHistory(SessionStore &store, const QDateTime &now, int days = 90);

/// An application of the rich history: its desktop identifier and the name a user reads.
struct AppName
{
    QString bundleId;
    QString name;
};

/// Applications whose names strain a page: one over 100 characters, an Arabic one, a Hebrew one
/// and one that ends in an emoji.
QList<AppName> unusualApps();
/// Topics that strain a page in the same ways: over 100 characters, Arabic, Hebrew, an emoji.
QStringList unusualTopics();

/// `history(now, days)` made harder to show: about one dictation in six is said into one of
/// `unusualApps()`, as many carry one of `unusualTopics()`, and one in three is a longer,
/// hesitant stretch of speech that names people and places ("Marisol", "Hollowbrook", …), so
/// that the dictionary suggests them and the coach scores sustained speech, weakest in fluency and
/// directness. The same
/// arguments always give the same dictations. Oldest first.
QList<DictationSession> richHistory(const QDateTime &now, int days = 150);

} // namespace Dictations
