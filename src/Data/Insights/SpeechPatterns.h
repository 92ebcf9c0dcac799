#pragma once

#include "Data/Insights/PatternCount.h"
#include "Data/Insights/SignatureExample.h"
#include "Data/Records/DictationSession.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <compare>
#include <memory>
#include <optional>

/// The coach page's evidence from the user's own words: crutch phrases, most repeated content words,
/// the dictation cleanup trimmed most, and the longest sentence. A plain value; building it is pure.
struct SpeechPatterns
{
    struct Sentence
    {
        QString text;
        int words = 0;
        bool operator==(const Sentence &) const = default;
    };

    qint64 totalWords = 0;
    int totalSessions = 0;
    /// Phrases found at least twice, most frequent first, at most 6.
    QList<PatternCount> crutchWords;
    /// Content words found at least three times, most frequent first, at most 10.
    QList<PatternCount> vocabulary;
    std::optional<SignatureExample> signature;
    /// Only when the longest sentence has 20 words or more.
    std::optional<Sentence> longestSentence;

    static SpeechPatterns build(const QList<DictationSession> &sessions);

    class Tally;

    /// The 25 phrases searched for, in search order.
    static const QStringList &crutchTerms();
    /// 88 lower-case English and Spanish words the vocabulary (and the topics page) leaves out.
    static const QSet<QString> &stopWords();

    bool operator==(const SpeechPatterns &) const = default;
};

/// Counts speech patterns over dictations handed over one at a time, in any order and on any
/// number of threads, so that a long history can be counted in chunks while it is read instead of
/// being held whole. Each dictation comes with its place in the list the report is of; tallies of
/// separate runs merge, and every tie (equal counts, cuts or sentence lengths) goes to the earlier
/// place whatever order the dictations came in. So the result is the one build() gives for the
/// dictations in the order of their places.
class SpeechPatterns::Tally
{
public:
    /// Where a dictation stands in the report's list, earliest first: for stored rows their time
    /// of creation and then the order they were read in, which is the order a date-ordered read
    /// gives.
    struct Place
    {
        qint64 first = 0;
        qint64 second = 0;
        auto operator<=>(const Place &) const = default;
    };

    /// What one dictation contributes; the views need only last for the call.
    struct Text
    {
        QStringView raw;
        QStringView cleaned;
        /// Whether `cleaned` is pure ASCII (it picks the fast path).
        bool cleanedIsAscii = false;
        bool cleanupApplied = false;
        qint64 wordCount = 0;
    };

    Tally();
    ~Tally();
    Tally(Tally &&) noexcept;
    Tally &operator=(Tally &&) noexcept;

    void add(const Text &text, Place place);
    void add(const DictationSession &session, Place place);
    /// Takes in what `other` counted, as if its dictations had been added here.
    void merge(Tally &&other);
    bool isEmpty() const;

    SpeechPatterns result() const;

private:
    struct State;
    std::unique_ptr<State> m;
};
