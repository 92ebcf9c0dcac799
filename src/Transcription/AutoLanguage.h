#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

/// Turns the "auto" dictation language into at most two candidate locales: the languages the user
/// dictated in most over the last 90 days, topped up from the preferred languages. Nothing is
/// cached; every call reads afresh. The reads of the stored history are in
/// Data/Store/AutoLanguageHistory.h, above the store.
namespace AutoLanguage {

/// The language code of a locale identifier ("en" for "en-US" or "en_GB"), or the identifier
/// itself when it has none.
QString languageCode(const QString &identifier);

/// One or two locale identifiers, most likely first, never empty from the `language` values of the dictations since the
/// cutoff, oldest first.
QStringList candidates(const QStringList &recentLanguages, const QStringList &preferredLanguages);

/// The start of the history window: 90 calendar days before `now`, in local time.
QDateTime cutoff(const QDateTime &now);

/// The user's preferred languages as locale identifiers ("en_GB"), most preferred first: the
/// LANGUAGE list, then LC_ALL, LC_MESSAGES and LANG. The C and POSIX locales are skipped.
QStringList preferredLanguages();

} // namespace AutoLanguage
