/*
 * Builds SpeechPatterns for a list of dictations: crutch phrase counts, frequent vocabulary, the
 * dictation whose cleanup cut the most words, and the longest cleaned sentence. A Tally takes
 * dictations one at a time through add, tagging each with a Place so ties go to the earliest.
 * merge folds one Tally into another with the same tie rule, so runs tallied apart on the pool
 * combine with ties still going to the earliest place. result turns a tally into the top six
 * crutches, top ten words and the two examples. crutchTerms and stopWords are fixed lists built on
 * first use.
 */
#include "Data/Insights/SpeechPatterns.h"

#include "Data/Insights/AsciiMatchers.h"
#include "Data/Insights/PhraseCounter.h"
#include "Data/Insights/TextMeasures.h"

#include <QtConcurrent>

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

using Place = SpeechPatterns::Tally::Place;

// Hashes stored strings and views alike. With std::equal_to<> it lets `words.find` take a
// u16string_view without building a string.
struct U16Hash
{
    using is_transparent = void;
    size_t operator()(std::u16string_view s) const { return std::hash<std::u16string_view>{}(s); }
};

// A view on the word's UTF-16 units with no copy; it lives only as long as the word's storage.
std::u16string_view keyOf(QStringView word)
{
    return {reinterpret_cast<const char16_t *>(word.utf16()), size_t(word.size())};
}

bool isStopWord(QStringView word)
{
    // Built once from stopWords(). The views point into that static set's strings, which are never
    // changed, and the lookup compares characters exactly, so callers pass lower-cased words.
    static const std::unordered_set<std::u16string_view> words = [] {
        std::unordered_set<std::u16string_view> set;
        for (const QString &w : SpeechPatterns::stopWords())
            set.emplace(keyOf(w));
        return set;
    }();
    return words.count(keyOf(word)) > 0;
}

/// Where a word was first seen: the dictation's place, then the word's position in its text.
struct FirstSeen
{
    Place place;
    qsizetype word = 0;
    // Ordered by place first, then by position in the text, so std::min picks the earliest
    // sighting.
    auto operator<=>(const FirstSeen &) const = default;
};

/// How often a word was seen, and where first: equal counts list the word seen first first, as
/// one pass in list order would.
struct WordCount
{
    int count = 0;
    FirstSeen first;
};

} // namespace

struct SpeechPatterns::Tally::State
{
    qint64 totalWords = 0;
    int sessions = 0;
    // Per crutch term in crutchTerms order: total matches here, and dictations with at least one
    // match in phraseSessions.
    std::vector<int> phraseTotals;
    std::vector<int> phraseSessions;
    // Keys are owned copies of lower-cased words, so they outlive each dictation's text and the
    // scratch buffer.
    std::unordered_map<std::u16string, WordCount, U16Hash, std::equal_to<>> words;

    std::optional<SignatureExample> signature;
    // Words cut by the current signature: 0 until one is found, and beats needs more than 0.
    qsizetype bestReduction = 0;
    Place signaturePlace;

    qsizetype longestWords = 0;
    QString longestText;
    Place longestPlace;

    // Scratch, kept between dictations.
    std::vector<int> counts;
    // Holds one lower-cased ASCII word at a time; views made from it last only until the next
    // word.
    std::u16string lowered;

    // Looks up by view and copies the word into an owned key only when it is new. A repeated word
    // keeps the earlier of its sightings.
    void addWord(QStringView word, FirstSeen seen)
    {
        const auto found = words.find(keyOf(word));
        if (found == words.end()) {
            words.emplace(std::u16string(keyOf(word)), WordCount{1, seen});
            return;
        }
        ++found->second.count;
        found->second.first = std::min(found->second.first, seen);
    }

    /// A later place wins nothing: only more, or as much from an earlier place.
    static bool beats(qsizetype value, Place place, qsizetype best, Place bestPlace)
    {
        // Example: 5 at Place{3,0} against a best of 5 at Place{7,0} wins; the reverse does not; 0
        // never wins.
        return value > 0 && (value > best || (value == best && place < bestPlace));
    }

    void countCrutches(QStringView raw)
    {
        // One counter per thread: its expressions compile once.
        static thread_local PhraseCounter counter(SpeechPatterns::crutchTerms());
        // count assigns one entry per term, so `counts` has the same size and order as
        // phraseTotals.
        counter.count(raw, counts);
        for (size_t i = 0; i < counts.size(); ++i) {
            phraseTotals[i] += counts[i];
            // Counts dictations, not matches: three "um" in one dictation add 3 to the total and 1
            // here.
            if (counts[i] > 0)
                ++phraseSessions[i];
        }
    }

    void countVocabulary(QStringView cleaned, bool ascii, Place place)
    {
        if (ascii) {
            // Lower-casing and composing change nothing else in ASCII, and its letter words are
            // runs of A to Z, one character per letter.
            const char16_t *data = reinterpret_cast<const char16_t *>(cleaned.utf16());
            const qsizetype n = cleaned.size();
            qsizetype at = 0;
            qsizetype index = 0;
            while (at < n) {
                // Each outer pass collects one run of letters. Two separators in a row give an
                // empty word, which the size check drops, but it still advances `index`.
                lowered.clear();
                for (; at < n; ++at) {
                    const char16_t c = data[at];
                    if (c >= u'a' && c <= u'z')
                        lowered.push_back(c);
                    else if (c >= u'A' && c <= u'Z')
                        lowered.push_back(char16_t(c + 32));
                    else
                        break;
                }
                // Steps past the separator that ended the run, or past the end, which ends the
                // outer loop.
                ++at;
                const QStringView word(lowered.data(), qsizetype(lowered.size()));
                // Words of fewer than four letters and stop words are not counted; in ASCII the
                // length is the letter count.
                if (word.size() >= 4 && !isStopWord(word))
                    addWord(word, {place, index});
                ++index;
            }
            return;
        }
        // Lower-cased and composed so that spellings differing only in composition share one key.
        // Length is taken by characterCount rather than in UTF-16 units.
        const QString text = TextMeasures::composed(cleaned.toString().toLower());
        qsizetype index = 0;
        for (QStringView word : TextMeasures::letterWords(text)) {
            if (TextMeasures::characterCount(word) >= 4 && !isStopWord(word))
                addWord(word, {place, index});
            ++index;
        }
    }

    void findSignature(const Text &t, Place place)
    {
        // Only a dictation whose cleanup ran can show what it cut.
        if (!t.cleanupApplied)
            return;
        const QStringView raw = TextMeasures::trimmed(t.raw);
        const QStringView cleaned = TextMeasures::trimmed(t.cleaned);
        // Texts equal after trimming show no cleanup and are skipped.
        if (raw.isEmpty() || cleaned.isEmpty() || raw == cleaned)
            return;
        const qsizetype r = TextMeasures::wordCount(raw);
        const qsizetype c = TextMeasures::wordCount(cleaned);
        // Raw texts of 6 to 45 words only. A 50-word dictation cut to 20 is passed over, while a
        // 40-word one cut to 30 can be chosen.
        if (r < 6 || r > 45)
            return;
        // r - c is zero or negative when cleanup did not shorten the text; beats rejects both.
        if (beats(r - c, place, bestReduction, signaturePlace)) {
            bestReduction = r - c;
            signaturePlace = place;
            signature = SignatureExample{raw.toString(), cleaned.toString(), int(r), int(c)};
        }
    }

    void findLongest(QStringView cleaned, Place place)
    {
        // Within one dictation the first of equal sentences wins: only a longer one replaces it.
        bool inThisDictation = false;
        TextMeasures::forEachSentence(cleaned, [&](QStringView piece, qsizetype n) {
            // Until this dictation sets the longest sentence, an equal one from an earlier place
            // keeps it. After that, only a strictly longer sentence here replaces it.
            if (inThisDictation ? n > longestWords : beats(n, place, longestWords, longestPlace)) {
                longestWords = n;
                longestPlace = place;
                // Only spaces and tabs are trimmed from the stored text; the kept count is the
                // word count `n`.
                longestText = TextMeasures::trimmedSpacesAndTabs(piece).toString();
                inThisDictation = true;
            }
        });
    }
};

SpeechPatterns::Tally::Tally()
    : m(std::make_unique<State>())
{
    // Sized to the term list so that countCrutches, merge and result all index the same positions.
    const size_t phrases = size_t(crutchTerms().size());
    m->phraseTotals.assign(phrases, 0);
    m->phraseSessions.assign(phrases, 0);
}

SpeechPatterns::Tally::~Tally() = default;
SpeechPatterns::Tally::Tally(Tally &&) noexcept = default;
SpeechPatterns::Tally &SpeechPatterns::Tally::operator=(Tally &&) noexcept = default;

void SpeechPatterns::Tally::add(const Text &text, Place place)
{
    // Adds the stored word count rather than recounting the texts.
    m->totalWords += text.wordCount;
    ++m->sessions;
    m->countCrutches(text.raw);
    m->countVocabulary(text.cleaned, text.cleanedIsAscii, place);
    m->findSignature(text, place);
    m->findLongest(text.cleaned, place);
}

// Only the cleaned text is tested for ASCII here; the crutch counter tests the raw text itself.
void SpeechPatterns::Tally::add(const DictationSession &session, Place place)
{
    add(Text{session.rawText, session.cleanedText, AsciiMatcher::isAscii(session.cleanedText), session.cleanupApplied,
             session.wordCount},
        place);
}

void SpeechPatterns::Tally::merge(Tally &&other)
{
    State &o = *other.m;
    m->totalWords += o.totalWords;
    m->sessions += o.sessions;
    // Both tallies were sized from crutchTerms in their constructors, so one bound serves both
    // vectors.
    for (size_t i = 0; i < m->phraseTotals.size(); ++i) {
        m->phraseTotals[i] += o.phraseTotals[i];
        m->phraseSessions[i] += o.phraseSessions[i];
    }
    // An empty map takes the other's table whole instead of inserting entry by entry.
    if (m->words.empty()) {
        m->words = std::move(o.words);
    } else {
        for (auto &[word, seen] : o.words) {
            // try_emplace copies the entry only for a new word. For an existing word the counts
            // are added and the earlier first sighting is kept.
            const auto [it, added] = m->words.try_emplace(word, seen);
            if (!added) {
                it->second.count += seen.count;
                it->second.first = std::min(it->second.first, seen.first);
            }
        }
    }
    // Same tie rule as within a tally: the other's example wins with more words cut, or with as
    // many from an earlier place.
    if (State::beats(o.bestReduction, o.signaturePlace, m->bestReduction, m->signaturePlace)) {
        m->bestReduction = o.bestReduction;
        m->signaturePlace = o.signaturePlace;
        m->signature = std::move(o.signature);
    }
    if (State::beats(o.longestWords, o.longestPlace, m->longestWords, m->longestPlace)) {
        m->longestWords = o.longestWords;
        m->longestPlace = o.longestPlace;
        m->longestText = std::move(o.longestText);
    }
    // Resets the moved-from tally to a fresh empty one, since parts of its state were moved out
    // above.
    other = Tally();
}

bool SpeechPatterns::Tally::isEmpty() const
{
    // Counts dictations, so a tally of empty texts is still not empty.
    return m->sessions == 0;
}

SpeechPatterns SpeechPatterns::Tally::result() const
{
    SpeechPatterns patterns;
    // With no dictations every field keeps its default.
    if (m->sessions == 0)
        return patterns;
    patterns.totalWords = m->totalWords;
    patterns.totalSessions = m->sessions;

    const QStringList &terms = crutchTerms();
    for (qsizetype i = 0; i < terms.size(); ++i) {
        // A term needs at least two matches across all dictations to be listed.
        if (m->phraseTotals[size_t(i)] >= 2)
            patterns.crutchWords.append({terms[i], m->phraseTotals[size_t(i)], m->phraseSessions[size_t(i)]});
    }
    // stable_sort keeps crutchTerms order among equal counts before the first six are kept.
    std::stable_sort(patterns.crutchWords.begin(), patterns.crutchWords.end(),
                     [](const PatternCount &a, const PatternCount &b) { return a.count > b.count; });
    patterns.crutchWords = patterns.crutchWords.mid(0, 6);

    std::vector<std::pair<const std::u16string *, const WordCount *>> frequent;
    for (const auto &[word, seen] : m->words) {
        // Words seen fewer than three times are never listed.
        if (seen.count >= 3)
            frequent.emplace_back(&word, &seen);
    }
    // Higher counts first. Equal counts go by earliest sighting, so the order does not depend on
    // the hash map's iteration order.
    const auto before = [](const auto &a, const auto &b) {
        return a.second->count != b.second->count ? a.second->count > b.second->count
                                                  : a.second->first < b.second->first;
    };
    const size_t kept = std::min<size_t>(frequent.size(), 10);
    // Only the first ten need ordering. The pointers into the map stay valid because nothing is
    // inserted meanwhile.
    std::partial_sort(frequent.begin(), frequent.begin() + ptrdiff_t(kept), frequent.end(), before);
    for (size_t i = 0; i < kept; ++i) {
        const std::u16string &word = *frequent[i].first;
        // Vocabulary entries carry 0 in the last field, where crutch entries carry their dictation
        // count.
        patterns.vocabulary.append({QString(reinterpret_cast<const QChar *>(word.data()), qsizetype(word.size())),
                                    frequent[i].second->count, 0});
    }

    patterns.signature = m->signature;
    // A longest sentence under 20 words is not reported.
    if (m->longestWords >= 20)
        patterns.longestSentence = Sentence{m->longestText, int(m->longestWords)};
    return patterns;
}

SpeechPatterns SpeechPatterns::build(const QList<DictationSession> &sessions)
{
    // A whole history is counted in runs on the pool; a short list is not worth the hand-over.
    constexpr qsizetype run = 2048;
    // Each run starts a fresh Tally. Places are session indices, so they stay distinct and ordered
    // across runs.
    const auto tallyRun = [&sessions](qsizetype from, qsizetype to) {
        Tally tally;
        for (qsizetype i = from; i < to; ++i)
            tally.add(sessions[i], Tally::Place{i, 0});
        return tally;
    };
    // Up to 2048 sessions are tallied on the calling thread.
    if (sessions.size() <= run)
        return tallyRun(0, sessions.size()).result();
    std::vector<qsizetype> starts;
    for (qsizetype from = 0; from < sessions.size(); from += run)
        starts.push_back(from);
    // One slot per run, written at index from / run, so runs merge in list order whatever order
    // the pool finishes them in.
    std::vector<Tally> runs(starts.size());
    QtConcurrent::blockingMap(starts, [&](qsizetype from) {
        runs[size_t(from / run)] = tallyRun(from, std::min(sessions.size(), from + run));
    });
    Tally total;
    for (Tally &t : runs)
        total.merge(std::move(t));
    return total.result();
}

const QStringList &SpeechPatterns::crutchTerms()
{
    // Each term is counted on its own, so one "you know what i mean" also counts once as "you
    // know" and once as "i mean". Longer phrases come first, which also sets their place at equal
    // counts.
    static const QStringList terms{
        QStringLiteral("you know what i mean"),
        QStringLiteral("you know"),
        QStringLiteral("i mean"),
        QStringLiteral("kind of"),
        QStringLiteral("sort of"),
        QStringLiteral("i guess"),
        QStringLiteral("i think"),
        QStringLiteral("at the end of the day"),
        QStringLiteral("to be honest"),
        QStringLiteral("um"),
        QStringLiteral("uh"),
        QStringLiteral("er"),
        QStringLiteral("ah"),
        QStringLiteral("erm"),
        QStringLiteral("hmm"),
        QStringLiteral("like"),
        QStringLiteral("basically"),
        QStringLiteral("actually"),
        QStringLiteral("literally"),
        QStringLiteral("honestly"),
        QStringLiteral("obviously"),
        QStringLiteral("seriously"),
        QStringLiteral("essentially"),
        QStringLiteral("anyway"),
        QStringLiteral("anyways"),
    };
    return terms;
}

const QSet<QString> &SpeechPatterns::stopWords()
{
    // All lower-case, since the lookup compares characters exactly. Every entry has at least four
    // letters, because shorter words are dropped before the lookup.
    static const QSet<QString> words{
        QStringLiteral("this"),     QStringLiteral("that"),    QStringLiteral("then"),     QStringLiteral("there"),
        QStringLiteral("these"),    QStringLiteral("those"),   QStringLiteral("they"),     QStringLiteral("them"),
        QStringLiteral("their"),    QStringLiteral("when"),    QStringLiteral("where"),    QStringLiteral("what"),
        QStringLiteral("which"),    QStringLiteral("while"),   QStringLiteral("with"),     QStringLiteral("will"),
        QStringLiteral("would"),    QStringLiteral("could"),   QStringLiteral("should"),   QStringLiteral("have"),
        QStringLiteral("here"),     QStringLiteral("just"),    QStringLiteral("like"),     QStringLiteral("also"),
        QStringLiteral("about"),    QStringLiteral("because"), QStringLiteral("being"),    QStringLiteral("very"),
        QStringLiteral("really"),   QStringLiteral("going"),   QStringLiteral("want"),     QStringLiteral("need"),
        QStringLiteral("know"),     QStringLiteral("think"),   QStringLiteral("make"),     QStringLiteral("made"),
        QStringLiteral("from"),     QStringLiteral("into"),    QStringLiteral("over"),     QStringLiteral("some"),
        QStringLiteral("such"),     QStringLiteral("than"),    QStringLiteral("thank"),    QStringLiteral("thanks"),
        QStringLiteral("please"),   QStringLiteral("today"),   QStringLiteral("tomorrow"), QStringLiteral("once"),
        QStringLiteral("only"),     QStringLiteral("every"),   QStringLiteral("first"),    QStringLiteral("second"),
        QStringLiteral("good"),     QStringLiteral("well"),    QStringLiteral("okay"),     QStringLiteral("yeah"),
        QStringLiteral("your"),     QStringLiteral("yours"),   QStringLiteral("ours"),     QStringLiteral("mine"),
        QStringLiteral("been"),     QStringLiteral("were"),    QStringLiteral("does"),     QStringLiteral("doing"),
        QStringLiteral("done"),     QStringLiteral("much"),    QStringLiteral("many"),     QStringLiteral("more"),
        QStringLiteral("most"),     QStringLiteral("other"),   QStringLiteral("another"),  QStringLiteral("para"),
        QStringLiteral("pero"),     QStringLiteral("como"),    QStringLiteral("esta"),     QStringLiteral("esto"),
        QStringLiteral("este"),     QStringLiteral("todo"),    QStringLiteral("todos"),    QStringLiteral("cuando"),
        QStringLiteral("entonces"), QStringLiteral("porque"),  QStringLiteral("también"),  QStringLiteral("tiene"),
        QStringLiteral("hacer"),    QStringLiteral("vamos"),   QStringLiteral("espero"),   QStringLiteral("puede"),
    };
    return words;
}
