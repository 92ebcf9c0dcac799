/*
 * Scores a transcript as half the recogniser's probability for the locale's language code and half
 * the share of sampled words the spell checker accepts. best scores every result in a list of two
 * or more and keeps the highest. The two-argument overloads take both judges from the shared
 * platform.
 */
#include "Transcription/LanguagePick.h"

#include "App/Base/Log.h"
#include "Platform/LanguageRecognizer.h"
#include "Platform/SpeechPlatform.h"
#include "Platform/SpellChecker.h"
#include "Refine/Graphemes.h"
#include "Transcription/AutoLanguage.h"

#include <QList>

namespace LanguagePick {

namespace {

constexpr int kHypotheses = 5;
constexpr qsizetype kSampleWords = 60;
constexpr int kShortestWord = 3;
constexpr double kRecognizerWeight = 0.5;
constexpr double kSpellingWeight = 0.5;
// Used in place of the spelling share when the sample has no words, as if half the words were
// correct: 0.5 × 0.5 = 0.25.
constexpr double kNeutralSpelling = 0.25;

bool isWordCharacter(char32_t c)
{
    return c == U'\'' || Graphemes::isLetterOrMark(c);
}

// "%.2f" with a full stop whatever the locale.
QString twoDecimals(double value)
{
    return QString::number(value, 'f', 2);
}

} // namespace

QStringList spellingSample(const QString &text)
{
    QStringList words;
    QString current;
    const auto flush = [&] {
        // Length is counted in graphemes, so a letter plus a combining mark counts as one
        // character. Words under three are dropped.
        if (words.size() < kSampleWords && Graphemes::count(current) >= kShortestWord)
            words.append(current);
        current.clear();
    };
    // Iterating code points keeps each surrogate pair together as one character.
    for (const char32_t c : text.toUcs4()) {
        if (isWordCharacter(c))
            current += QString::fromUcs4(&c, 1);
        else if (!current.isEmpty())
            flush();
        if (words.size() >= kSampleWords)
            return words;
    }
    if (!current.isEmpty())
        flush();
    return words;
}

double score(const QString &text, const QString &localeIdentifier, const LanguageRecognizer *recognizer,
             const SpellChecker *spellChecker)
{
    const QString code = AutoLanguage::languageCode(localeIdentifier);
    double probability = 0;
    if (recognizer) {
        // The language counts only if it is among the top five hypotheses; otherwise it
        // contributes 0.
        for (const LanguageRecognizer::Hypothesis &hypothesis : recognizer->hypotheses(text, kHypotheses)) {
            if (hypothesis.languageCode == code) {
                probability = hypothesis.probability;
                break;
            }
        }
    }
    const QStringList words = spellingSample(text);
    if (words.isEmpty())
        return kRecognizerWeight * probability + kNeutralSpelling;
    int correct = 0;
    for (const QString &word : words) {
        if (!spellChecker || spellChecker->isCorrect(word, code))
            ++correct;
    }
    // For probability 0.8 with 45 of 60 words accepted, the score is 0.4 + 0.375 = 0.775.
    return kRecognizerWeight * probability + kSpellingWeight * (double(correct) / double(words.size()));
}

double score(const QString &text, const QString &localeIdentifier)
{
    const SpeechPlatform platform = SpeechPlatform::shared();
    return score(text, localeIdentifier, platform.languageRecognizer.get(), platform.spellChecker.get());
}

std::optional<TranscriptionResult> best(const QList<TranscriptionResult> &results, const LanguageRecognizer *recognizer,
                                        const SpellChecker *spellChecker)
{
    if (results.isEmpty())
        return std::nullopt;
    if (results.size() == 1)
        return results.first();
    qsizetype bestIndex = 0;
    // Every score is at least 0, so the first result always beats -1. The strict comparison below
    // keeps the earlier result on a tie.
    double bestScore = -1;
    for (qsizetype i = 0; i < results.size(); ++i) {
        const double value = score(results[i].text, results[i].localeIdentifier, recognizer, spellChecker);
        Log::shared().append(QStringLiteral("autolang: ") + results[i].localeIdentifier + QStringLiteral(" scored ")
                             + twoDecimals(value));
        if (value > bestScore) {
            bestScore = value;
            bestIndex = i;
        }
    }
    return results[bestIndex];
}

std::optional<TranscriptionResult> best(const QList<TranscriptionResult> &results)
{
    const SpeechPlatform platform = SpeechPlatform::shared();
    return best(results, platform.languageRecognizer.get(), platform.spellChecker.get());
}

} // namespace LanguagePick
