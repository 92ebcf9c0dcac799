/*
 * Memoises a dictation's fillers-removed count in a process-wide hash guarded by a mutex, keyed by
 * the dictation's id and the grapheme count of its cleaned text.
 */
#include "Main/History/FillerCache.h"

#include "Refine/Graphemes.h"
#include "Refine/RefinerSupport.h"

#include <QHash>
#include <QMutex>

#include <algorithm>

namespace {

struct Memo
{
    QMutex mutex;
    QHash<QString, int> counts;
};

Memo &memo()
{
    static Memo instance;
    return instance;
}

} // namespace

QString FillerCache::key(const DictationSession &session)
{
    // For example, id "abc" with a 42-grapheme cleaned text gives "abc-42".
    return session.id + QLatin1Char('-') + QString::number(Graphemes::count(session.cleanedText));
}

int FillerCache::fillersRemoved(const DictationSession &session)
{
    const QString k = key(session);
    {
        QMutexLocker lock(&memo().mutex);
        const auto found = memo().counts.constFind(k);
        if (found != memo().counts.constEnd())
            return *found;
    }
    // Counted outside the lock: two threads may count the same key, and both get the same answer.
    const int removed =
        std::max(0, RefinerSupport::fillerCount(session.rawText) - RefinerSupport::fillerCount(session.cleanedText));
    QMutexLocker lock(&memo().mutex);
    memo().counts.insert(k, removed);
    return removed;
}
