#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

class SessionStore;

/// Turns the "auto" dictation language into at most two candidate locales: the languages the user
/// dictated in most over the last 90 days, topped up from the preferred languages. Nothing is
/// cached; every call reads afresh.
namespace AutoLanguage {

/// The language code of a locale identifier ("en" for "en-US" or "en_GB"), or the identifier
/// itself when it has none.
QString languageCode(const QString &identifier);

/// One or two locale identifiers, most likely first; never empty. Reads the shared session store
/// (synchronously) and the preferred languages of the environment.
QStringList candidates();

/// The same from a given store (absent: no history), preferred languages and time.
QStringList candidates(SessionStore *store, const QStringList &preferredLanguages, const QDateTime &now);

/// The same from the `language` values of the dictations since the cutoff, oldest first.
QStringList candidates(const QStringList &recentLanguages, const QStringList &preferredLanguages);

/// The start of the history window: 90 calendar days before `now`, in local time.
QDateTime cutoff(const QDateTime &now);

/// The user's preferred languages as locale identifiers ("en_GB"), most preferred first: the
/// LANGUAGE list, then LC_ALL, LC_MESSAGES and LANG. The C and POSIX locales are skipped.
QStringList preferredLanguages();

} // namespace AutoLanguage
