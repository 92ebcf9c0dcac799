/*
 * Collects the language of every stored dictation created since AutoLanguage::cutoff(now). It
 * passes that list, with the preferred languages, to the list-based candidates overload.
 */
#include "Data/Store/AutoLanguageHistory.h"

#include "Data/Store/SessionStore.h"

namespace AutoLanguage {

QStringList candidates(SessionStore *store, const QStringList &preferred, const QDateTime &now)
{
    QStringList recent;
    if (store) {
        // No upper bound is set. A null store leaves recent empty.
        for (const DictationSession &session : store->fetchSessions(cutoff(now), std::nullopt))
            recent.append(session.language);
    }
    return candidates(recent, preferred);
}

QStringList candidates()
{
    return candidates(SessionStore::shared(), preferredLanguages(), QDateTime::currentDateTime());
}

} // namespace AutoLanguage
