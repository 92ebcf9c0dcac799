/*
 * Measures each dictation once into SessionFigures. Regex counts, the word count and long
 * sentences come from the raw transcript; sentence lengths and distinct words come from the
 * cleaned text. A SessionFigureCounter owns its compiled matchers and is used by one thread at a
 * time. SessionFigures::measure runs a single counter over short lists. From 2000 sessions on, it
 * splits the list into ranges of 1000, and each range is measured on the Qt thread pool by its own
 * counter, writing into its own slots of a preallocated result.
 */
#include "Data/SessionFigures.h"

#include "Data/TextMeasures.h"
#include "Refine/RefinerSupport.h"

#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <cmath>
#include <vector>

namespace InsightPatterns {
// The backreference \1 requires the same word again after whitespace; with (?i), "The the" counts.
const QString repeat = QStringLiteral("(?i)\\b(\\w+)\\s+\\1\\b");
const QString hedge = QStringLiteral("(?i)\\b(just|maybe|perhaps|kind of|sort of|i think|i guess|quizás|tal vez)\\b");
const QString habitHedge = QStringLiteral("(?i)\\b(just|maybe|perhaps|kind of|sort of|i think|quizás|tal vez)\\b");
const QString windUp = QStringLiteral("(?i)(what i was thinking|i was thinking that|i just wanted to|the thing is|"
                                      "what i.m trying to say|basically what i|i just think|perhaps we could maybe)");
} // namespace InsightPatterns

SessionFigureCounter::SessionFigureCounter()
    : m_filler(RefinerSupport::fillerPattern)
    , m_repeat(InsightPatterns::repeat)
    , m_hedge(InsightPatterns::hedge)
    , m_habitHedge(InsightPatterns::habitHedge)
    , m_windUp(InsightPatterns::windUp)
{
}

namespace {

// Sorts the caller's list in place, then std::unique moves the distinct views to the front and the
// count is taken from there. The comparison is exact, so the caller lower-cases first.
int distinctCount(QList<QStringView> &words)
{
    std::sort(words.begin(), words.end());
    return int(std::unique(words.begin(), words.end()) - words.begin());
}

char16_t asciiLower(QChar c)
{
    const char16_t u = c.unicode();
    // Only A to Z are folded; every other code unit passes through unchanged.
    return (u >= u'A' && u <= u'Z') ? char16_t(u + 32) : u;
}

bool isAsciiLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
}

/// Letter words and distinct letter words of ASCII text, compared without case, without copying it.
void countAsciiLetterWords(QStringView text, SessionFigures &f)
{
    QList<QStringView> words;
    qsizetype start = -1;
    // The loop runs one step past the end so that a word ending the text is closed by the else
    // branch.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && isAsciiLetter(text[i])) {
            if (start < 0)
                start = i;
        } else if (start >= 0) {
            words.append(text.mid(start, i - start));
            start = -1;
        }
    }
    f.letterWords = int(words.size());
    // With fewer than 5 words, distinctLetterWords keeps its default of 0, as no ratio is
    // measured.
    if (f.letterWords < 5)
        return;
    // Sorted by a hash of the lower-cased word; words are compared only where hashes meet.
    std::vector<std::pair<quint64, QStringView>> keyed;
    keyed.reserve(size_t(words.size()));
    for (QStringView w : std::as_const(words)) {
        // FNV-1a over lower-cased code units, so "Word" and "word" hash alike.
        quint64 h = 1469598103934665603ull;
        for (QChar c : w)
            h = (h ^ asciiLower(c)) * 1099511628211ull;
        keyed.emplace_back(h, w);
    }
    std::sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    const auto same = [](QStringView a, QStringView b) { return a.compare(b, Qt::CaseInsensitive) == 0; };
    int distinct = 0;
    // Walks each run of equal hashes; the pairwise comparison inside a run keeps a hash collision
    // from merging two different words.
    for (size_t i = 0; i < keyed.size();) {
        size_t end = i;
        while (end < keyed.size() && keyed[end].first == keyed[i].first)
            ++end;
        // Within one hash, count the different words (almost always a single one).
        for (size_t j = i; j < end; ++j) {
            bool seen = false;
            for (size_t k = i; k < j && !seen; ++k)
                seen = same(keyed[k].second, keyed[j].second);
            if (!seen)
                ++distinct;
        }
        i = end;
    }
    f.distinctLetterWords = distinct;
}

} // namespace

SessionFigures SessionFigureCounter::measure(const DictationSession &session)
{
    SessionFigures f;
    f.createdAt = session.createdAt;
    f.wordCount = session.wordCount;
    f.durationMs = session.durationMs;
    // Non-finite and non-positive rates become 0, which means "not timed".
    f.wordsPerMinute = std::isfinite(session.wordsPerMinute) && session.wordsPerMinute > 0 ? session.wordsPerMinute : 0;
    f.changeRatio = std::isfinite(session.changeRatio) ? session.changeRatio : 0;

    const QStringView raw = session.rawText;
    // Checked once and handed to every counter for this text.
    const bool ascii = AsciiMatcher::isAscii(raw);
    f.fillers = m_filler.count(raw, ascii);
    f.repeats = m_repeat.count(raw, ascii);
    f.hedges = m_hedge.count(raw, ascii);
    f.habitHedges = m_habitHedge.count(raw, ascii);
    f.windUps = m_windUp.count(raw, ascii);
    f.rawWords = int(TextMeasures::wordCount(raw));
    // The raw text counts sentences of more than 30 words. The cleaned text below counts 27 or
    // more words and skips pieces with no words.
    TextMeasures::forEachSentence(raw, [&](QStringView, qsizetype words) {
        if (words > 30)
            ++f.rawLongSentences;
    });

    TextMeasures::forEachSentence(session.cleanedText, [&](QStringView, qsizetype words) {
        if (words == 0)
            return;
        ++f.sentences;
        f.sentenceWords += words;
        if (words >= 27)
            ++f.longSentences;
    });

    // ASCII text goes through the hashing count on views, without a copy. Other text is
    // lower-cased and composed first, then sorted.
    if (AsciiMatcher::isAscii(session.cleanedText)) {
        countAsciiLetterWords(session.cleanedText, f);
    } else {
        // Words that differ only in their Unicode composition are the same word.
        const QString lowered = TextMeasures::composed(session.cleanedText.toLower());
        QList<QStringView> letters = TextMeasures::letterWords(lowered);
        f.letterWords = int(letters.size());
        if (f.letterWords >= 5)
            f.distinctLetterWords = distinctCount(letters);
    }
    return f;
}

QList<SessionFigures> SessionFigures::measure(const QList<DictationSession> &sessions)
{
    // Large windows (a whole history) are measured on the pool, each worker with its own matchers.
    constexpr qsizetype parallelFrom = 2000;
    if (sessions.size() < parallelFrom) {
        // Below 2000 sessions, a single counter runs on the calling thread.
        SessionFigureCounter counter;
        QList<SessionFigures> result;
        result.reserve(sessions.size());
        for (const DictationSession &s : sessions)
            result.append(counter.measure(s));
        return result;
    }
    constexpr qsizetype chunk = 1000;
    std::vector<std::pair<qsizetype, qsizetype>> ranges;
    // Example: 2500 sessions give the ranges [0,1000), [1000,2000) and [2000,2500).
    for (qsizetype from = 0; from < sessions.size(); from += chunk)
        ranges.emplace_back(from, std::min(sessions.size(), from + chunk));
    // Sized up front so that workers write disjoint indexes through out without any resizing.
    // blockingMap returns only after every range is done, so the captured references stay valid.
    QList<SessionFigures> result(sessions.size());
    SessionFigures *out = result.data();
    QtConcurrent::blockingMap(ranges, [&](const std::pair<qsizetype, qsizetype> &range) {
        SessionFigureCounter counter;
        for (qsizetype i = range.first; i < range.second; ++i)
            out[i] = counter.measure(sessions.at(i));
    });
    return result;
}
