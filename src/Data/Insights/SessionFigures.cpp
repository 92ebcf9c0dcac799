/*
 * Measures each dictation's raw and cleaned texts once into SessionFigures: matches of five
 * expressions, sentence counts and lengths, and letter-word variety. A SessionFigureCounter holds
 * the compiled expressions and scratch tables. forThisThread keeps one per thread, so measure and
 * measureTexts reuse them across calls. measureTexts takes ASCII fast paths for pure ASCII texts
 * and Unicode-aware ones otherwise. SessionFigures::measure loops on the calling thread for short
 * lists. Long ones are split into chunks measured on the pool, each worker writing its own slots
 * of a presized result.
 */
#include "Data/Insights/SessionFigures.h"

#include "Data/Insights/TextMeasures.h"
#include "Refine/RefinerSupport.h"

#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <cmath>
#include <vector>

namespace InsightPatterns {
// \1 must repeat the captured run, and the trailing \b keeps "the then" from matching.
const QString repeat = QStringLiteral("(?i)\\b(\\w+)\\s+\\1\\b");
const QString hedge = QStringLiteral("(?i)\\b(just|maybe|perhaps|kind of|sort of|i think|i guess|quizás|tal vez)\\b");
const QString habitHedge = QStringLiteral("(?i)\\b(just|maybe|perhaps|kind of|sort of|i think|quizás|tal vez)\\b");
// Has no \b anchors: each phrase is found as plain text wherever it appears, case-insensitively.
const QString windUp = QStringLiteral("(?i)(what i was thinking|i was thinking that|i just wanted to|the thing is|"
                                      "what i.m trying to say|basically what i|i just think|perhaps we could maybe)");
} // namespace InsightPatterns

// Each expression compiles once here; one that fails to compile counts 0 for every text.
SessionFigureCounter::SessionFigureCounter()
    : m_filler(RefinerSupport::fillerPattern)
    , m_repeat(InsightPatterns::repeat)
    , m_hedge(InsightPatterns::hedge)
    , m_habitHedge(InsightPatterns::habitHedge)
    , m_windUp(InsightPatterns::windUp)
{
}

namespace {

// Sorts the views in place and counts runs of equal ones, so the caller's list is reordered. Views
// compare by character, so the caller lower-cases and composes first.
int distinctCount(QList<QStringView> &words)
{
    std::sort(words.begin(), words.end());
    return int(std::unique(words.begin(), words.end()) - words.begin());
}

// Only A to Z change; every other character comes back as it is.
char16_t asciiLower(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') ? char16_t(u + 32) : u;
}

bool isAsciiLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
}

// Folds ASCII capitals before mixing, so "Word" and "WORD" get the same key; other characters hash
// as they are.
quint64 caselessHash(QStringView word)
{
    quint64 h = 1469598103934665603ull;
    for (QChar c : word)
        h = (h ^ asciiLower(c)) * 1099511628211ull;
    return h;
}

} // namespace

// A zero, negative, NaN or infinite rate becomes 0, so isTimed is false. A non-finite ratio
// becomes 0, but a finite negative one is kept.
void SessionFigures::setNumbers(qint64 words, qint64 duration, double rate, double ratio)
{
    wordCount = words;
    durationMs = duration;
    wordsPerMinute = std::isfinite(rate) && rate > 0 ? rate : 0;
    changeRatio = std::isfinite(ratio) ? ratio : 0;
}

SessionFigureCounter &SessionFigureCounter::forThisThread()
{
    // Built on the first call in each thread; the reference belongs to that thread and must not be
    // handed to another.
    thread_local SessionFigureCounter counter;
    return counter;
}

SessionFigures SessionFigureCounter::measure(const DictationSession &session)
{
    SessionFigures f;
    f.createdAt = session.createdAt;
    f.setNumbers(session.wordCount, session.durationMs, session.wordsPerMinute, session.changeRatio);
    f.appBundleId = session.appBundleId;
    f.appName = session.appName;
    f.topic = session.topic;
    // Each text is tested for pure ASCII once here, and the answers choose the paths in
    // measureTexts.
    measureTexts(session.rawText, AsciiMatcher::isAscii(session.rawText), session.cleanedText,
                 AsciiMatcher::isAscii(session.cleanedText), f);
    return f;
}

void SessionFigureCounter::countAsciiLetterWords(QStringView text, SessionFigures &f)
{
    // One pass: each word goes into an open-addressed table keyed by its caseless hash; the table
    // is kept between calls and emptied by moving to a new generation.
    size_t slots = 16;
    // The slot count stays a power of two so the mask below works. Example: 40 characters give 16,
    // then 32, then 64 slots.
    while (slots < size_t(text.size()) + 2)
        slots *= 2; // at most half full: a word takes at least two characters of text
    // The table only grows. A later, shorter text probes just its first `slots` entries through
    // the mask.
    if (m_words.size() < slots)
        m_words.assign(slots, WordSlot{});
    // Bumping the generation marks every slot free without touching them. On wrap-around to 0 the
    // slots are really cleared, so a slot from an old generation 1 cannot pass as current.
    if (++m_generation == 0) {
        std::fill(m_words.begin(), m_words.end(), WordSlot{});
        m_generation = 1;
    }
    const size_t mask = slots - 1;
    int words = 0;
    int distinct = 0;
    const auto add = [&](QStringView word) {
        ++words;
        const quint64 h = caselessHash(word);
        // Linear probing from the hash's low bits. It ends because the table is never more than
        // half full, so a free slot is always reached.
        for (size_t i = size_t(h) & mask;; i = (i + 1) & mask) {
            WordSlot &slot = m_words[i];
            // A slot of an older generation counts as free: the word is new in this text.
            if (slot.generation != m_generation) {
                slot = WordSlot{m_generation, h, word};
                ++distinct;
                return;
            }
            // Equal hashes are checked against the characters themselves, so two different words
            // are never merged.
            if (slot.hash == h && slot.word.compare(word, Qt::CaseInsensitive) == 0)
                return;
        }
    };
    // The loop runs up to text.size() inclusive so that a word ending the text is closed on the
    // last step.
    qsizetype start = -1;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && isAsciiLetter(text[i])) {
            if (start < 0)
                start = i;
        } else if (start >= 0) {
            // The view points into `text`, so stored views are read only during this call; the
            // generation hides them afterwards.
            add(text.mid(start, i - start));
            start = -1;
        }
    }
    f.letterWords = words;
    // Below five words the distinct count stays 0, as hasDistinctRatio expects.
    f.distinctLetterWords = words >= 5 ? distinct : 0;
}

void SessionFigureCounter::measureTexts(QStringView raw, bool rawIsAscii, QStringView cleaned, bool cleanedIsAscii,
                                        SessionFigures &f)
{
    // With pure ASCII raw text, the word runs are found once in m_rawWords and shared by all five
    // counters.
    if (rawIsAscii) {
        // The word runs are where most of these can match: found once for all of them.
        m_rawWords.find(raw);
        f.fillers = m_filler.count(raw, m_rawWords);
        f.repeats = m_repeat.count(raw, m_rawWords);
        f.hedges = m_hedge.count(raw, m_rawWords);
        f.habitHedges = m_habitHedge.count(raw, m_rawWords);
        f.windUps = m_windUp.count(raw, m_rawWords);
    } else {
        // Passing false sends the text to ICU without testing it for ASCII again.
        f.fillers = m_filler.count(raw, false);
        f.repeats = m_repeat.count(raw, false);
        f.hedges = m_hedge.count(raw, false);
        f.habitHedges = m_habitHedge.count(raw, false);
        f.windUps = m_windUp.count(raw, false);
    }
    // The callback sees each sentence's word count; the returned total is kept as rawWords.
    f.rawWords = int(TextMeasures::countWordsAndSentences(raw, [&](qsizetype words) {
        if (words > 30)
            ++f.rawLongSentences;
    }));

    TextMeasures::countWordsAndSentences(cleaned, [&](qsizetype words) {
        // Empty pieces add nothing to sentences, sentenceWords or longSentences.
        if (words == 0)
            return;
        ++f.sentences;
        f.sentenceWords += words;
        // The cleaned text's threshold is 27 words or more, while the raw text's above is more
        // than 30.
        if (words >= 27)
            ++f.longSentences;
    });

    if (cleanedIsAscii) {
        countAsciiLetterWords(cleaned, f);
    } else {
        // Words that differ only in their Unicode composition are the same word.
        const QString lowered = TextMeasures::composed(cleaned.toString().toLower());
        QList<QStringView> letters = TextMeasures::letterWords(lowered);
        f.letterWords = int(letters.size());
        if (f.letterWords >= 5)
            f.distinctLetterWords = distinctCount(letters);
    }
}

QList<SessionFigures> SessionFigures::measure(const QList<DictationSession> &sessions)
{
    // Large windows (a whole history) are measured on the pool, each worker with its own matchers.
    constexpr qsizetype parallelFrom = 2000;
    // Below 2000 sessions everything runs on the calling thread with its own counter.
    if (sessions.size() < parallelFrom) {
        SessionFigureCounter &counter = SessionFigureCounter::forThisThread();
        QList<SessionFigures> result;
        result.reserve(sessions.size());
        for (const DictationSession &s : sessions)
            result.append(counter.measure(s));
        return result;
    }
    constexpr qsizetype chunk = 1000;
    std::vector<std::pair<qsizetype, qsizetype>> ranges;
    // Example: 4500 sessions give [0,1000), [1000,2000), [2000,3000), [3000,4000) and [4000,4500).
    for (qsizetype from = 0; from < sessions.size(); from += chunk)
        ranges.emplace_back(from, std::min(sessions.size(), from + chunk));
    // Presized so each worker writes straight into its own indices. The ranges do not overlap, so
    // no lock is needed and the order matches the input.
    QList<SessionFigures> result(sessions.size());
    SessionFigures *out = result.data();
    // blockingMap returns only when every range is done, so `sessions` and `out`, captured by
    // reference, outlive the workers.
    QtConcurrent::blockingMap(ranges, [&](const std::pair<qsizetype, qsizetype> &range) {
        SessionFigureCounter &counter = SessionFigureCounter::forThisThread();
        for (qsizetype i = range.first; i < range.second; ++i)
            out[i] = counter.measure(sessions.at(i));
    });
    return result;
}
