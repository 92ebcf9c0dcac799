#include "Data/Insights/SpeechPatterns.h"

#include "Data/Insights/RegexCounter.h"
#include "Data/Insights/TextMeasures.h"
#include "Refine/IcuRegex.h"

#include <QHash>

#include <algorithm>
#include <utility>

namespace {

QList<PatternCount> crutchIn(const QList<DictationSession> &sessions)
{
    QList<PatternCount> found;
    for (const QString &phrase : SpeechPatterns::crutchTerms()) {
        RegexCounter counter(QStringLiteral("(?i)\\b") + IcuRegex::escapedPattern(phrase) + QStringLiteral("\\b"));
        if (!counter.isValid())
            continue;
        int total = 0;
        int inSessions = 0;
        for (const DictationSession &s : sessions) {
            const int n = counter.count(s.rawText);
            total += n;
            if (n > 0)
                ++inSessions;
        }
        if (total >= 2)
            found.append({phrase, total, inSessions});
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const PatternCount &a, const PatternCount &b) { return a.count > b.count; });
    return found.mid(0, 6);
}

QList<PatternCount> vocabularyIn(const QList<DictationSession> &sessions)
{
    const QSet<QString> &stop = SpeechPatterns::stopWords();
    QList<std::pair<QString, int>> tallies;
    QHash<QString, qsizetype> index;
    for (const DictationSession &s : sessions) {
        const QString lowered = TextMeasures::composed(s.cleanedText.toLower());
        for (QStringView word : TextMeasures::letterWords(lowered)) {
            if (TextMeasures::characterCount(word) < 4)
                continue;
            const QString text = word.toString();
            if (stop.contains(text))
                continue;
            const auto it = index.constFind(text);
            if (it == index.cend()) {
                index.insert(text, tallies.size());
                tallies.append({text, 1});
            } else {
                ++tallies[*it].second;
            }
        }
    }
    QList<PatternCount> result;
    for (const auto &[text, tally] : std::as_const(tallies)) {
        if (tally >= 3)
            result.append({text, tally, 0});
    }
    std::stable_sort(result.begin(), result.end(),
                     [](const PatternCount &a, const PatternCount &b) { return a.count > b.count; });
    return result.mid(0, 10);
}

std::optional<SignatureExample> signatureIn(const QList<DictationSession> &sessions)
{
    std::optional<SignatureExample> best;
    qsizetype bestReduction = 0;
    for (const DictationSession &s : sessions) {
        if (!s.cleanupApplied)
            continue;
        const QStringView raw = TextMeasures::trimmed(s.rawText);
        const QStringView cleaned = TextMeasures::trimmed(s.cleanedText);
        if (raw.isEmpty() || cleaned.isEmpty() || raw == cleaned)
            continue;
        const qsizetype r = TextMeasures::wordCount(raw);
        const qsizetype c = TextMeasures::wordCount(cleaned);
        if (r < 6 || r > 45)
            continue;
        if (r - c > bestReduction) {
            bestReduction = r - c;
            best = SignatureExample{raw.toString(), cleaned.toString(), int(r), int(c)};
        }
    }
    return best;
}

std::optional<SpeechPatterns::Sentence> longestIn(const QList<DictationSession> &sessions)
{
    qsizetype longestWords = 0;
    QString longestText;
    for (const DictationSession &s : sessions) {
        TextMeasures::forEachSentence(s.cleanedText, [&](QStringView piece, qsizetype words) {
            if (words > longestWords) {
                longestWords = words;
                longestText = TextMeasures::trimmedSpacesAndTabs(piece).toString();
            }
        });
    }
    if (longestWords < 20)
        return std::nullopt;
    return SpeechPatterns::Sentence{longestText, int(longestWords)};
}

} // namespace

SpeechPatterns SpeechPatterns::build(const QList<DictationSession> &sessions)
{
    SpeechPatterns patterns;
    if (sessions.isEmpty())
        return patterns;
    for (const DictationSession &s : sessions)
        patterns.totalWords += s.wordCount;
    patterns.totalSessions = int(sessions.size());
    patterns.crutchWords = crutchIn(sessions);
    patterns.vocabulary = vocabularyIn(sessions);
    patterns.signature = signatureIn(sessions);
    patterns.longestSentence = longestIn(sessions);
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
