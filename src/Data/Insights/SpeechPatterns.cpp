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

/// Word tallies in order of first appearance, looked up without making a string per word.
class WordTally
{
public:
    void add(QStringView word, int n)
    {
        const std::u16string_view key(reinterpret_cast<const char16_t *>(word.utf16()), size_t(word.size()));
        const auto it = m_index.find(key);
        if (it != m_index.end()) {
            m_tallies[it->second].second += n;
            return;
        }
        m_tallies.append({word.toString(), n});
        // The key views the stored string's characters, which stay put when the list grows.
        const QString &stored = m_tallies.constLast().first;
        m_index.emplace(std::u16string_view(reinterpret_cast<const char16_t *>(stored.utf16()), size_t(stored.size())),
                        m_tallies.size() - 1);
    }

    /// Adds `other`'s tallies after this one's, as if its texts had come after.
    void append(const WordTally &other)
    {
        for (const auto &[word, n] : other.m_tallies)
            add(word, n);
    }

    const QList<std::pair<QString, int>> &tallies() const { return m_tallies; }

private:
    QList<std::pair<QString, int>> m_tallies;
    std::unordered_map<std::u16string_view, qsizetype> m_index;
};

bool isStopWord(QStringView word)
{
    static const std::unordered_set<std::u16string_view> words = [] {
        std::unordered_set<std::u16string_view> set;
        for (const QString &w : SpeechPatterns::stopWords())
            set.emplace(reinterpret_cast<const char16_t *>(w.utf16()), size_t(w.size()));
        return set;
    }();
    return words.count(std::u16string_view(reinterpret_cast<const char16_t *>(word.utf16()), size_t(word.size()))) > 0;
}

/// What a run of consecutive dictations holds. Runs are read side by side and merged in order,
/// which gives what one pass over all of them gives: sums add up, tallies keep their first
/// appearance, and the first of equal examples wins.
struct Tally
{
    qint64 totalWords = 0;
    std::vector<int> phraseTotals;
    std::vector<int> phraseSessions;
    WordTally words;
    std::optional<SignatureExample> signature;
    qsizetype bestReduction = 0;
    qsizetype longestWords = 0;
    QString longestText;

    void merge(const Tally &next);
};

void Tally::merge(const Tally &next)
{
    totalWords += next.totalWords;
    for (size_t i = 0; i < phraseTotals.size(); ++i) {
        phraseTotals[i] += next.phraseTotals[i];
        phraseSessions[i] += next.phraseSessions[i];
    }
    words.append(next.words);
    if (next.bestReduction > bestReduction) {
        bestReduction = next.bestReduction;
        signature = next.signature;
    }
    if (next.longestWords > longestWords) {
        longestWords = next.longestWords;
        longestText = next.longestText;
    }
}

void countCrutches(PhraseCounter &counter, const DictationSession &s, std::vector<int> &scratch, Tally &tally)
{
    counter.count(s.rawText, scratch);
    for (size_t i = 0; i < scratch.size(); ++i) {
        tally.phraseTotals[i] += scratch[i];
        if (scratch[i] > 0)
            ++tally.phraseSessions[i];
    }
}

void countVocabulary(const DictationSession &s, std::u16string &lowered, Tally &tally)
{
    if (AsciiMatcher::isAscii(s.cleanedText)) {
        // Lower-casing and composing change nothing else in ASCII, and its letter words are runs
        // of A to Z, one character per letter.
        const char16_t *data = reinterpret_cast<const char16_t *>(s.cleanedText.utf16());
        const qsizetype n = s.cleanedText.size();
        qsizetype at = 0;
        while (at < n) {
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
            ++at;
            const QStringView word(lowered.data(), qsizetype(lowered.size()));
            if (word.size() >= 4 && !isStopWord(word))
                tally.words.add(word, 1);
        }
        return;
    }
    const QString text = TextMeasures::composed(s.cleanedText.toLower());
    for (QStringView word : TextMeasures::letterWords(text)) {
        if (TextMeasures::characterCount(word) < 4 || isStopWord(word))
            continue;
        tally.words.add(word, 1);
    }
}

void findSignature(const DictationSession &s, Tally &tally)
{
    if (!s.cleanupApplied)
        return;
    const QStringView raw = TextMeasures::trimmed(s.rawText);
    const QStringView cleaned = TextMeasures::trimmed(s.cleanedText);
    if (raw.isEmpty() || cleaned.isEmpty() || raw == cleaned)
        return;
    const qsizetype r = TextMeasures::wordCount(raw);
    const qsizetype c = TextMeasures::wordCount(cleaned);
    if (r < 6 || r > 45)
        return;
    if (r - c > tally.bestReduction) {
        tally.bestReduction = r - c;
        tally.signature = SignatureExample{raw.toString(), cleaned.toString(), int(r), int(c)};
    }
}

void findLongest(const DictationSession &s, Tally &tally)
{
    TextMeasures::forEachSentence(s.cleanedText, [&](QStringView piece, qsizetype words) {
        if (words > tally.longestWords) {
            tally.longestWords = words;
            tally.longestText = TextMeasures::trimmedSpacesAndTabs(piece).toString();
        }
    });
}

Tally tallyOf(const DictationSession *from, const DictationSession *to)
{
    // One counter per pool thread: its expressions compile once.
    static thread_local PhraseCounter counter(SpeechPatterns::crutchTerms());
    Tally tally;
    tally.phraseTotals.assign(size_t(counter.size()), 0);
    tally.phraseSessions.assign(size_t(counter.size()), 0);
    std::vector<int> scratch;
    std::u16string lowered;
    for (const DictationSession *s = from; s != to; ++s) {
        tally.totalWords += s->wordCount;
        countCrutches(counter, *s, scratch, tally);
        countVocabulary(*s, lowered, tally);
        findSignature(*s, tally);
        findLongest(*s, tally);
    }
    return tally;
}

Tally tallyOf(const QList<DictationSession> &sessions)
{
    // A whole history is read in runs on the pool; a short list is not worth the hand-over.
    constexpr qsizetype run = 2048;
    const DictationSession *data = sessions.constData();
    if (sessions.size() <= run)
        return tallyOf(data, data + sessions.size());
    std::vector<qsizetype> starts;
    for (qsizetype from = 0; from < sessions.size(); from += run)
        starts.push_back(from);
    std::vector<Tally> runs(starts.size());
    QtConcurrent::blockingMap(starts, [&](qsizetype from) {
        const qsizetype to = std::min(sessions.size(), from + run);
        runs[size_t(from / run)] = tallyOf(data + from, data + to);
    });
    Tally total = std::move(runs.front());
    for (size_t i = 1; i < runs.size(); ++i)
        total.merge(runs[i]);
    return total;
}

QList<PatternCount> crutchesIn(const Tally &tally)
{
    QList<PatternCount> found;
    const QStringList &terms = SpeechPatterns::crutchTerms();
    for (qsizetype i = 0; i < terms.size(); ++i) {
        if (tally.phraseTotals[size_t(i)] >= 2)
            found.append({terms[i], tally.phraseTotals[size_t(i)], tally.phraseSessions[size_t(i)]});
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const PatternCount &a, const PatternCount &b) { return a.count > b.count; });
    return found.mid(0, 6);
}

QList<PatternCount> vocabularyIn(const Tally &tally)
{
    QList<PatternCount> result;
    for (const auto &[text, n] : tally.words.tallies()) {
        if (n >= 3)
            result.append({text, n, 0});
    }
    std::stable_sort(result.begin(), result.end(),
                     [](const PatternCount &a, const PatternCount &b) { return a.count > b.count; });
    return result.mid(0, 10);
}

} // namespace

SpeechPatterns SpeechPatterns::build(const QList<DictationSession> &sessions)
{
    SpeechPatterns patterns;
    if (sessions.isEmpty())
        return patterns;
    const Tally tally = tallyOf(sessions);
    patterns.totalWords = tally.totalWords;
    patterns.totalSessions = int(sessions.size());
    patterns.crutchWords = crutchesIn(tally);
    patterns.vocabulary = vocabularyIn(tally);
    patterns.signature = tally.signature;
    if (tally.longestWords >= 20)
        patterns.longestSentence = Sentence{tally.longestText, int(tally.longestWords)};
    return patterns;
}

const QStringList &SpeechPatterns::crutchTerms()
{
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
