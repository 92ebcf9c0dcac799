/*
 * Ranks candidate locales for the automatic dictation language. candidates counts how often each
 * stored value appears, orders the values by that count, keeps one value per language code, falls
 * back to en-US, and tops up from the preferred languages when only one is left.
 * preferredLanguages reads the environment afresh on every call, and cutoff gives the start of the
 * history window.
 */
#include "Transcription/AutoLanguage.h"

#include "Transcription/LocaleIdentifier.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace AutoLanguage {

namespace {

const char *const kFallback = "en-US";
constexpr int kHistoryDays = 90;
constexpr qsizetype kMaximumCandidates = 2;

// "en_GB.UTF-8@euro" -> "en_GB"
QString localeOfVariable(QString value)
{
    // The codeset is cut before the modifier. "C.UTF-8" reduces to "C" and is rejected like the
    // bare C locale.
    value = value.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('@'), 0, 0).trimmed();
    if (value.isEmpty() || value == QLatin1String("C") || value == QLatin1String("POSIX"))
        return {};
    return value;
}

} // namespace

QString languageCode(const QString &identifier)
{
    const QString code = LocaleIdentifier::languageCode(identifier);
    // Falling back to the identifier itself keeps unreadable values apart as their own codes
    // instead of merging them under an empty code.
    return code.isEmpty() ? identifier : code;
}

QDateTime cutoff(const QDateTime &now)
{
    return now.toLocalTime().addDays(-kHistoryDays);
}

QStringList preferredLanguages()
{
    QStringList languages;
    const auto add = [&languages](const QString &value) {
        const QString locale = localeOfVariable(value);
        if (!locale.isEmpty() && !languages.contains(locale))
            languages.append(locale);
    };
    for (const QString &entry : qEnvironmentVariable("LANGUAGE").split(QLatin1Char(':'), Qt::SkipEmptyParts))
        add(entry);
    for (const char *variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString value = qEnvironmentVariable(variable);
        if (!value.isEmpty()) {
            add(value);
            // LANGUAGE contributes all its entries, but only the first of these three variables
            // adds one.
            break; // the first one set is the one in force
        }
    }
    return languages;
}

QStringList candidates(const QStringList &recentLanguages, const QStringList &preferred)
{
    // Count per stored value, exactly as stored; order by count, keeping first-seen order on ties.
    QStringList order;
    QHash<QString, int> counts;
    for (const QString &language : recentLanguages) {
        if (!counts.contains(language))
            order.append(language);
        ++counts[language];
    }
    // The stable sort keeps first-seen order on ties. For
    // ["fr-FR","en-US","en-US","de-DE","fr-FR"], the order is fr-FR, en-US, de-DE.
    std::stable_sort(order.begin(), order.end(),
                     [&counts](const QString &a, const QString &b) { return counts[a] > counts[b]; });

    QStringList list;
    QSet<QString> seenCodes;
    for (const QString &language : order) {
        const QString code = languageCode(language);
        // "en-US" and "en_GB" share the code "en", so only the one ranked higher survives.
        if (seenCodes.contains(code))
            continue;
        seenCodes.insert(code);
        list.append(language);
    }
    if (list.isEmpty())
        list.append(QString::fromLatin1(kFallback));
    // The top-up adds the first preferred language whose code differs. With ["en-US"] and
    // preferred ["en_GB","de_DE"], de_DE is added.
    if (list.size() == 1) {
        const QString code = languageCode(list.first());
        for (const QString &language : preferred) {
            if (languageCode(language) != code) {
                list.append(language);
                break;
            }
        }
    }
    return list.mid(0, kMaximumCandidates);
}

} // namespace AutoLanguage
