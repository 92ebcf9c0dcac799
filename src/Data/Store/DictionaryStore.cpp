/*
 * Keeps an in-memory copy of the personal dictionary's entries, fetched from a SessionStore, and
 * derives recognition hints, dictionary-pass rules and suggested new words from it. Each add,
 * update or remove writes through the store, logs any StoreError, then calls reload(), which
 * refetches every entry and emits termsChanged. Suggestions scan the newest dictations' raw text
 * for capitalised words that no entry knows yet. suggestionsRead() captures the store pointer and
 * a copy of the entries, so the scan can run on another thread while the GUI thread goes on
 * reloading.
 */
#include "Data/Store/DictionaryStore.h"

#include "App/Base/Log.h"
#include "App/Base/SharedSlot.h"
#include "Data/Records/RecordId.h"
#include "Data/Store/SessionStore.h"
#include "Refine/IcuRegex.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace {

// Capitalised words too common to be worth a dictionary entry, compared with exact case.
const QSet<QString> &stopWords()
{
    static const QSet<QString> words = {
        "The",    "This",   "That",     "Then",    "There",  "These",  "Those",   "They",  "When",     "Where",
        "What",   "Which",  "While",    "Who",     "Whose",  "With",   "Will",    "Would", "Could",    "Should",
        "Have",   "Here",   "Just",     "Like",    "Also",   "And",    "But",     "For",   "From",     "Once",
        "Only",   "Over",   "Some",     "Such",    "Than",   "Thank",  "Thanks",  "Today", "Tomorrow", "Yes",
        "Not",    "Now",    "Please",   "About",   "After",  "Before", "Because", "Being", "Every",    "First",
        "Second", "Good",   "Well",     "Very",    "Really", "Okay",   "Está",    "Esto",  "Esta",     "Pero",
        "Para",   "Cuando", "Entonces", "Gracias", "Hola",   "Espero", "Vamos",
    };
    return words;
}

// How many newest dictations the scan reads, the count a word needs to be kept, and how many kept
// words are returned.
constexpr int kRecentDictations = 200;
constexpr int kMinimumCount = 3;
constexpr int kMaximumSuggestions = 6;

QList<DictionaryStore::Suggestion> collectSuggestions(SessionStore *store, const QList<DictionaryTerm> &terms);

} // namespace

DictionaryStore::DictionaryStore(SessionStore *store, QObject *parent)
    : QObject(parent)
    , m_store(store)
{
    reload();
}

DictionaryStore &DictionaryStore::shared()
{
    // A registered live instance wins; otherwise a function-local static is built once over
    // SessionStore::shared() and reused.
    if (DictionaryStore *live = SharedSlot<DictionaryStore>::get())
        return *live;
    // Holds no device or window, so a kept instance is harmless at exit.
    static DictionaryStore *const fallback = new DictionaryStore(SessionStore::shared());
    return *fallback;
}

QStringList DictionaryStore::contextualTerms() const
{
    QStringList out;
    for (const DictionaryTerm &t : m_terms) {
        // An entry with a non-empty replacement is a rewrite, not a hint; both an absent and an
        // empty replacement count as none.
        if (!t.replacement || t.replacement->isEmpty())
            out.append(t.term);
    }
    return out;
}

QList<DictionaryPass::Rule> DictionaryStore::rules() const
{
    QList<DictionaryPass::Rule> out;
    out.reserve(m_terms.size());
    for (const DictionaryTerm &t : m_terms)
        out.append(DictionaryPass::Rule{t.term, t.replacement});
    return out;
}

void DictionaryStore::reload()
{
    // A null store yields an empty list; the signal fires even when the new list equals the old
    // one.
    m_terms = m_store ? m_store->fetchTerms() : QList<DictionaryTerm>{};
    Q_EMIT termsChanged();
}

void DictionaryStore::add(const QString &term, const std::optional<QString> &replacement)
{
    const QString trimmed = term.trimmed();
    if (trimmed.isEmpty())
        return;
    std::optional<QString> kept;
    // A whitespace-only replacement such as "  " becomes no replacement, so the entry then counts
    // as a contextual term.
    if (replacement && !replacement->trimmed().isEmpty())
        kept = replacement->trimmed();
    // Each add gets a fresh id from RecordId::make(), which is why a repeated term gives a second
    // entry rather than replacing the first.
    const DictionaryTerm entry{RecordId::make(),         trimmed, kept,        QDateTime::currentDateTimeUtc(),
                               QStringLiteral("manual"), 0,       std::nullopt};
    try {
        if (m_store)
            m_store->addTerm(entry);
        Log::shared().append(QStringLiteral("dictionary: added ") + trimmed);
    } catch (const StoreError &e) {
        Log::shared().append(QStringLiteral("dictionary: add failed, ") + e.description());
    }
    // Runs even after a failed write, so m_terms matches whatever the store then holds.
    reload();
}

void DictionaryStore::update(const DictionaryTerm &term)
{
    if (m_store) {
        try {
            m_store->updateTerm(term);
        } catch (const StoreError &e) {
            Log::shared().append(QStringLiteral("dictionary: update failed, ") + e.description());
        }
    }
    reload();
}

void DictionaryStore::remove(const DictionaryTerm &term)
{
    if (m_store) {
        try {
            m_store->deleteTerm(term.id);
        } catch (const StoreError &e) {
            Log::shared().append(QStringLiteral("dictionary: delete failed, ") + e.description());
        }
    }
    reload();
}

QList<DictionaryStore::Suggestion> DictionaryStore::suggestions() const
{
    return suggestionsRead()();
}

std::function<QList<DictionaryStore::Suggestion>()> DictionaryStore::suggestionsRead() const
{
    // Captured by value: later reloads of m_terms do not touch a running read, but the
    // SessionStore must outlive it.
    return [store = m_store, terms = m_terms] { return collectSuggestions(store, terms); };
}

namespace {

QList<DictionaryStore::Suggestion> collectSuggestions(SessionStore *store, const QList<DictionaryTerm> &terms)
{
    using Suggestion = DictionaryStore::Suggestion;
    if (!store)
        return {};
    QSet<QString> known;
    for (const DictionaryTerm &t : terms) {
        // An entry "New York" marks both "new" and "york" known, so "York" is never suggested.
        for (const QString &word : t.term.toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts))
            known.insert(word);
    }

    // An uppercase letter followed by at least three letters: "Mike" matches, "Tom" does not.
    // Compiled once; an invalid pattern yields no suggestions.
    static const IcuRegex word(QStringLiteral("\\b[\\p{Lu}][\\p{L}]{3,}\\b"));
    if (!word.isValid())
        return {};

    QList<Suggestion> counted; // in order of first sighting, so equal counts keep a fixed order
    QHash<QString, qsizetype> position;
    const QList<DictationSession> recent =
        store->fetchSessions(std::nullopt, std::nullopt, false, HistorySort::newest, kRecentDictations);
    for (const DictationSession &s : recent) {
        const icu::UnicodeString text = IcuRegex::toIcu(s.rawText);
        const std::unique_ptr<icu::RegexMatcher> m = word.matcher(text);
        UErrorCode status = U_ZERO_ERROR;
        // A failed find or group stops only this dictation's scan; the next one starts with a
        // fresh status.
        while (m && m->find(status) && U_SUCCESS(status)) {
            const QString candidate = IcuRegex::fromIcu(m->group(status));
            if (U_FAILURE(status))
                break;
            // Stop words match exact case, while known words match case-insensitively.
            if (stopWords().contains(candidate) || known.contains(candidate.toLower()))
                continue;
            // Counting is case-sensitive: "Paris" and "PARIS" are tallied separately, each at its
            // first position in `counted`.
            const auto found = position.constFind(candidate);
            if (found == position.constEnd()) {
                position.insert(candidate, counted.size());
                counted.append(Suggestion{candidate, 1});
            } else {
                ++counted[*found].count;
            }
        }
    }

    QList<Suggestion> kept;
    for (const Suggestion &s : counted) {
        if (s.count >= kMinimumCount)
            kept.append(s);
    }
    // Stable, so ties keep first-sighting order: counts A=3, B=5, C=3 sort to B, A, C, and the
    // list is then cut to six.
    std::stable_sort(kept.begin(), kept.end(),
                     [](const Suggestion &a, const Suggestion &b) { return a.count > b.count; });
    if (kept.size() > kMaximumSuggestions)
        kept.resize(kMaximumSuggestions);
    return kept;
}

} // namespace
