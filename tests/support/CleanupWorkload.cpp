/*
 * Builds reproducible dictation workloads for the cleanup tests. Each function seeds its own
 * QRandomGenerator from the given seed and draws first a dictionary of rules, then a transcript,
 * from that one generator, so the order of every draw decides the output. The anonymous helpers
 * make pronounceable pseudo-words, pick uniformly from fixed arrays or string lists, and bend a
 * word into another case or into letters that fold alike. dictation builds a large, regular
 * dictionary and a space-joined transcript. unusualDictation mixes odd terms, chained corrections,
 * empty replacements, commands and varied separators.
 */
#include "CleanupWorkload.h"

#include <QRandomGenerator>
#include <QStringList>
#include <iterator>

namespace CleanupWorkload {

namespace {

// Everyday words that make up most of each transcript. Some words appear more than once, which
// only makes them likelier to be drawn.
const char *const commonWords[] = {
    "the",      "meeting", "went",    "well",    "and",     "we",       "should", "follow",  "up",    "with",
    "the",      "client",  "about",   "their",   "budget",  "for",      "next",   "quarter", "I",     "think",
    "that",     "our",     "team",    "can",     "deliver", "a",        "first",  "draft",   "by",    "Friday",
    "if",       "nothing", "else",    "comes",   "in",      "between",  "then",   "review",  "it",    "together",
    "on",       "Monday",  "morning", "please",  "send",    "me",       "notes",  "from",    "today", "so",
    "I",        "can",     "update",  "plan",    "also",    "remember", "to",     "book",    "room",  "call",
    "design",   "people",  "because", "they",    "asked",   "numbers",  "last",   "week",    "is",    "there",
    "anything", "missing", "report",  "looks",   "good",    "but",      "would",  "like",    "one",   "more",
    "pass",     "over",    "summary", "section", "before",  "it",       "goes",   "out"};
// Each filler is one entry even when it holds a space, so a two-word filler lands whole in the
// transcript and counts as one drawn word.
const char *const fillers[] = {"um", "uh", "you know", "hmm", "I mean", "eh"};

// Alternates consonant and vowel, starting with a consonant at index 0, so a length of 5 gives
// consonant, vowel, consonant, vowel, consonant. Neither set holds an x, so no pseudo-word ever
// contains one.
QString pseudoWord(QRandomGenerator &random, int length)
{
    static const QString consonants = QStringLiteral("bcdfghjklmnprstvz");
    static const QString vowels = QStringLiteral("aeiou");
    QString out;
    // The ternary chooses the set twice but draws from `random` only once per letter, bounded by
    // the chosen set's size.
    for (int i = 0; i < length; ++i)
        out += (i % 2 ? vowels : consonants)[int(random.bounded((i % 2 ? vowels : consonants).size()))];
    return out;
}

// N is deduced from the array type, so the bound matches the array even when entries are added.
template <typename T, size_t N>
const T &pick(QRandomGenerator &random, const T (&items)[N])
{
    return items[random.bounded(int(N))];
}

// The list must not be empty. The callers that pick from lists built at run time check for that
// first.
QString pick(QRandomGenerator &random, const QStringList &items)
{
    return items[int(random.bounded(items.size()))];
}

// The word as a recogniser or a keyboard might also give it: another case, or letters swapped for
// ones that fold to the same (or to the same and more).
QString variant(QRandomGenerator &random, const QString &word)
{
    QString out = word;
    // One draw with nine outcomes: cases 0 to 7 each change the word in one way, and the default
    // (only 8) returns it unchanged. Several cases also leave a word as it was when it lacks the
    // letters they replace.
    switch (random.bounded(9)) {
    case 0: return out.toUpper();
    case 1: return out.toLower();
    case 2:
        if (!out.isEmpty())
            out[0] = out[0].toUpper();
        return out;
    case 3: return out.replace(QLatin1Char('k'), QChar(0x212A)); // Kelvin sign
    case 4: return out.replace(QLatin1Char('s'), QChar(0x017F)); // long s
    case 5:
        // The first replace turns lower-case ss into ß and the second turns SS into capital sharp
        // s, so "kiss" becomes one letter shorter.
        return out.replace(QStringLiteral("ss"), QStringLiteral("\u00df"))
            .replace(QStringLiteral("SS"), QStringLiteral("\u1e9e"));
    // The reverse direction: a ß becomes SS, which lengthens the word. Only words that already
    // hold ß change, such as the odd term with ß.
    case 6: return out.replace(QStringLiteral("\u00df"), QStringLiteral("SS"));
    case 7: return out + QStringLiteral("\u0301"); // a combining accent after the last letter
    default: return out;
    }
}

} // namespace

// Draws rules first and words second, so the same seed and count give the same workload. Adding or
// removing a single draw shifts everything after it.
Workload dictation(quint32 seed, int wordCount)
{
    QRandomGenerator random(seed);
    Workload w;
    QStringList corrections, vocabulary;
    // Each of the 250 rounds adds two rules. The first is a correction from a 4 to 8 letter
    // pseudo-word to a 6-letter one. The second is a vocabulary entry with no replacement. That
    // gives 500 rules, alternating correction and vocabulary.
    for (int i = 0; i < 250; ++i) {
        const QString term = pseudoWord(random, 4 + int(random.bounded(5)));
        corrections.append(term);
        w.rules.append({term, pseudoWord(random, 6)});
        // Vocabulary words are 5 to 10 letters with a capital first letter. Every tenth round (i =
        // 0, 10, …, 240, so 25 of them) appends a second 5-letter word, which makes a two-word
        // entry.
        QString word = pseudoWord(random, 5 + int(random.bounded(6)));
        word[0] = word[0].toUpper();
        if (i % 10 == 0)
            word += QLatin1Char(' ') + pseudoWord(random, 5);
        vocabulary.append(word);
        w.rules.append({word, std::nullopt});
    }

    QStringList words;
    // Counts drawn entries, not spoken words. A command or a two-word filler counts once, so the
    // transcript holds at least wordCount words and usually more.
    while (words.size() < wordCount) {
        // Beyond the bands the comment below names: the commands take 5, 5 and 3 rolls out of
        // 1000, in the order they are tested. That leaves rolls 113 to 999, or 887 per thousand,
        // for common words.
        const quint32 roll = random.bounded(1000);
        // Per thousand words: 40 fillers, 30 words the dictionary corrects, 30 misheard vocabulary
        // words, and a handful of spoken commands.
        if (roll < 40)
            words.append(QString::fromUtf8(fillers[random.bounded(int(std::size(fillers)))]));
        else if (roll < 70)
            words.append(corrections[int(random.bounded(corrections.size()))]);
        else if (roll < 100) {
            // A vocabulary word as a recogniser would mishear it: lower case, one letter off.
            QString near = vocabulary[int(random.bounded(vocabulary.size()))].toLower();
            // Pseudo-words hold no x, so the misheard form always differs from the entry in its
            // last letter as well as in case. For a two-word entry only the second word is
            // altered.
            near[near.size() - 1] = QLatin1Char('x');
            words.append(near);
        } else if (roll < 105)
            words.append(QStringLiteral("scratch that."));
        else if (roll < 110)
            words.append(QStringLiteral("new paragraph"));
        else if (roll < 113)
            words.append(QStringLiteral("cap that"));
        else
            words.append(QString::fromUtf8(commonWords[random.bounded(int(std::size(commonWords)))]));
        // One entry in twelve gets a full stop, whatever its kind. "scratch that." can therefore
        // end as "scratch that..", and a correction term can sit right before a period.
        if (random.bounded(12) == 0)
            words.last() += QLatin1Char('.');
    }
    w.transcript = words.join(QLatin1Char(' '));
    return w;
}

// Unlike dictation, this adds exactly wordCount entries, each followed by a drawn separator. The
// rules number from 40 to 79 and come in four kinds.
Workload unusualDictation(quint32 seed, int wordCount)
{
    QRandomGenerator random(seed);
    Workload w;

    const QStringList oddTerms = {QStringLiteral("c.a.t"),
                                  QStringLiteral("C#"),
                                  QStringLiteral("stra\u00dfe"),
                                  QStringLiteral("o'neil"),
                                  QStringLiteral("x-ray"),
                                  QStringLiteral("new york"),
                                  QStringLiteral("a"),
                                  QStringLiteral("ab"),
                                  QStringLiteral("abc"),
                                  QStringLiteral("ab cd"),
                                  QStringLiteral("k8s"),
                                  QStringLiteral("\ufb01le"),
                                  QStringLiteral("\U00010428\U0001042f"),
                                  QStringLiteral("\u0130zmir"),
                                  QStringLiteral("caf\u00e9"),
                                  QStringLiteral("cafe\u0301"),
                                  QStringLiteral("$x"),
                                  QStringLiteral("um"),
                                  QStringLiteral("scratch"),
                                  QStringLiteral(" spaced "),
                                  QStringLiteral("..."),
                                  QStringLiteral("1.5"),
                                  QStringLiteral("kiss"),
                                  QStringLiteral("SS"),
                                  QStringLiteral("\u00df"),
                                  QStringLiteral("that"),
                                  QStringLiteral("new"),
                                  QStringLiteral("\u01c5emal"),
                                  QStringLiteral("line"),
                                  QStringLiteral("e\u200dmail")};
    // Replacements that look like pattern back-references or escapes, that spell a filler or a
    // command, or that are a single space. Replaced text can therefore look like input to later
    // cleanup steps.
    const QStringList oddReplacements = {QStringLiteral("$1"),           QStringLiteral("a\\b"),
                                         QStringLiteral("ab"),           QStringLiteral("New York"),
                                         QStringLiteral("kubernetis"),   QStringLiteral("um"),
                                         QStringLiteral("scratch that"), QStringLiteral("new line"),
                                         QStringLiteral("STRASSE"),      QStringLiteral(" "),
                                         QStringLiteral("\U0001F600"),   QStringLiteral("x.")};
    // Also holds an entry of only spaces, a five-word entry and a number.
    const QStringList oddVocabulary = {QStringLiteral("New York"),    QStringLiteral("Zo\u00e9"),
                                       QStringLiteral("MP3"),         QStringLiteral("Kubernetes"),
                                       QStringLiteral("1099"),        QStringLiteral("Jax"),
                                       QStringLiteral("   "),         QStringLiteral("one two three four five"),
                                       QStringLiteral("Notion"),      QStringLiteral("Miro"),
                                       QStringLiteral("Stra\u00dfe"), QStringLiteral("\u00c9lodie")};

    QStringList correctionTerms, vocabulary;
    // Rule kinds from one draw of 0 to 9: 0 to 2 take an odd term (30%), 3 to 5 a pseudo-word
    // correction (30%), 6 to 7 generated vocabulary (20%), 8 to 9 fixed odd vocabulary (20%).
    // Terms can be drawn twice, so the dictionary may hold a term more than once.
    const int ruleCount = 40 + int(random.bounded(40));
    for (int i = 0; i < ruleCount; ++i) {
        const quint32 kind = random.bounded(10);
        if (kind < 3) {
            const QString term = pick(random, oddTerms);
            correctionTerms.append(term);
            // Half of the odd terms get an odd replacement and half get a 5-letter pseudo-word.
            w.rules.append({term, random.bounded(2) ? pick(random, oddReplacements) : pseudoWord(random, 5)});
        } else if (kind < 6) {
            const QString term = pseudoWord(random, 2 + int(random.bounded(6)));
            // The term is appended before the replacement is chosen, so the list is never empty
            // here. The picked replacement can be this very term.
            correctionTerms.append(term);
            // Some replacements hold other terms, so that later rules rewrite earlier ones' output.
            QString replacement = random.bounded(3) == 0 && !correctionTerms.isEmpty() ? pick(random, correctionTerms)
                                                                                       : pseudoWord(random, 6);
            w.rules.append({term, replacement});
        } else if (kind < 8) {
            // Generated vocabulary is 3 to 11 letters with a capital first letter. One in five
            // entries gets a second 4-letter word.
            QString word = pseudoWord(random, 3 + int(random.bounded(9)));
            word[0] = word[0].toUpper();
            if (random.bounded(5) == 0)
                word += QLatin1Char(' ') + pseudoWord(random, 4);
            vocabulary.append(word);
            // A quarter of these entries carry an empty replacement rather than none, so rules
            // with an empty replacement and rules with no replacement both occur.
            w.rules.append({word, random.bounded(4) == 0 ? std::optional<QString>(QString()) : std::nullopt});
        } else {
            const QString word = pick(random, oddVocabulary);
            vocabulary.append(word);
            w.rules.append({word, std::nullopt});
        }
    }

    // Commands in other cases, with punctuation or commas around them, and near-misses that run
    // words together or add letters.
    const QStringList commands = {
        QStringLiteral("scratch that"),    QStringLiteral("Delete That!"),      QStringLiteral("scratch that."),
        QStringLiteral("cap that"),        QStringLiteral("CAPITALISE THAT"),   QStringLiteral("capitalize that,"),
        QStringLiteral("new bullet"),      QStringLiteral("New bullet point."), QStringLiteral("new paragraph"),
        QStringLiteral(", new line,"),     QStringLiteral("newline"),           QStringLiteral("new lines"),
        QStringLiteral("renew paragraph"), QStringLiteral("scratchthat")};
    const QStringList oddWords = {QStringLiteral("UM"),
                                  QStringLiteral("Uh,"),
                                  QStringLiteral("o sea"),
                                  QStringLiteral("hmm?"),
                                  QStringLiteral("umbrella"),
                                  QStringLiteral("este"),
                                  QStringLiteral("pues."),
                                  QStringLiteral("erm"),
                                  QStringLiteral("\u00bfqu\u00e9"),
                                  QStringLiteral("\u2026"),
                                  QStringLiteral("\U0001F600"),
                                  QStringLiteral("\U0001D400"),
                                  QStringLiteral("e\u0301t\u00e9"),
                                  QStringLiteral("2"),
                                  QStringLiteral("mp3"),
                                  QStringLiteral("don't"),
                                  QStringLiteral("e-mail"),
                                  QStringLiteral("soft\u00adhyphen"),
                                  QStringLiteral("(aside)"),
                                  QStringLiteral("\"quoted\""),
                                  QStringLiteral("\u00e9lodie"),
                                  QStringLiteral("STRASSE"),
                                  QStringLiteral("i\u0307zmir")};
    // Four of the fifteen entries are a plain space, so a plain space is drawn about 27% of the
    // time. The empty entry glues two words together.
    const QStringList separators = {QStringLiteral(" "),      QStringLiteral(" "),
                                    QStringLiteral(" "),      QStringLiteral(" "),
                                    QStringLiteral("  "),     QStringLiteral(", "),
                                    QStringLiteral(" , "),    QStringLiteral("\n"),
                                    QStringLiteral(" \n\n "), QStringLiteral("\t"),
                                    QStringLiteral(". "),     QStringLiteral("? "),
                                    QStringLiteral("! "),     QString(),
                                    QStringLiteral("\u00a0")};

    QString text;
    for (int i = 0; i < wordCount; ++i) {
        // Bands over 0 to 99: below 25 a correction variant, below 40 vocabulary, below 50 a
        // command, below 60 a filler, below 72 an odd word, and otherwise a common word variant.
        // With no correction terms, rolls under 25 fall to vocabulary. With no vocabulary either,
        // every roll under 50 gives a command.
        const quint32 roll = random.bounded(100);
        QString word;
        if (roll < 25 && !correctionTerms.isEmpty())
            word = variant(random, pick(random, correctionTerms));
        else if (roll < 40 && !vocabulary.isEmpty()) {
            word = vocabulary[int(random.bounded(vocabulary.size()))];
            // Two in three vocabulary draws are lowered and have one position overwritten with x,
            // a, e or o. If the position already held that letter, or held a space, the word
            // differs only in case or in its space.
            if (random.bounded(3) != 0) {
                word = word.toLower();
                if (!word.isEmpty())
                    word[int(random.bounded(word.size()))] = QLatin1Char("xaeo"[random.bounded(4)]);
            }
        } else if (roll < 50)
            word = pick(random, commands);
        else if (roll < 60)
            word = QString::fromUtf8(pick(random, fillers));
        else if (roll < 72)
            word = pick(random, oddWords);
        else
            word = variant(random, QString::fromUtf8(pick(random, commonWords)));
        // Every entry, the last included, is followed by a separator. The text can therefore end
        // in a space, a line break, punctuation or nothing.
        text += word;
        text += pick(random, separators);
    }
    // Half of the transcripts start with two spaces.
    if (random.bounded(2))
        text = QStringLiteral("  ") + text;
    w.transcript = text;
    return w;
}

} // namespace CleanupWorkload
