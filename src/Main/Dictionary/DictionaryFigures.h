#pragma once

#include "Data/Records/DictionaryTerm.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

/// Which entries the dictionary list keeps.
enum class DictionaryFilter { all, spelling, replacements };

/// What the dictionary page computes from the entries: the kind of an entry, the list under a
/// filter and a search, the usage line and the tile figures. Pure functions, safe on any thread.
namespace DictionaryFigures {

QString rawValue(DictionaryFilter filter);
std::optional<DictionaryFilter> filterFromRawValue(const QString &raw);
QList<DictionaryFilter> allFilters();
/// "All", "Spelling", "Replacements".
QString title(DictionaryFilter filter);

/// An entry whose replacement is present and not empty replaces its term; any other corrects
/// near-misses to its spelling.
bool isReplacement(const DictionaryTerm &term);

/// The entries `filter` keeps whose term or replacement contains `query` (case ignored; an empty
/// query keeps all; the query is used as typed, spaces included), in the given order.
QList<DictionaryTerm> visibleTerms(const QList<DictionaryTerm> &terms, DictionaryFilter filter, const QString &query);

/// "Used 4 times, last 3 days ago", or "Not used yet" without a use count or a last use.
QString usageLine(const DictionaryTerm &term, const QDateTime &now);
/// How long before `now` `date` was, in words: "now" (within the second), "30 seconds ago",
/// "5 minutes ago", "yesterday", "3 days ago", "last week", "2 months ago"; a date after `now`
/// reads "now".
QString relativeText(const QDateTime &date, const QDateTime &now);

/// The sum of the use counts.
qint64 correctionsMade(const QList<DictionaryTerm> &terms);
/// Entries last used at or after seven days before `now` (the same clock time seven calendar days
/// earlier in the local zone).
qint64 usedThisWeek(const QList<DictionaryTerm> &terms, const QDateTime &now);

} // namespace DictionaryFigures
