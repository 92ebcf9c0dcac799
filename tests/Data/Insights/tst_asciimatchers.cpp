/*
 * Checks that AsciiMatcher agrees with IcuRegex on ASCII text for every insight pattern.
 * forPattern builds a matcher only for the pattern shapes it knows, and returns nothing for any
 * other shape, which is then left to ICU. The two counts are compared over thousands of random
 * texts drawn from a fixed seed. They are also compared with every ASCII character placed in a few
 * fixed contexts. isAscii decides whether a text is in the range the matcher covers.
 */
#include "Data/Insights/AsciiMatchers.h"
#include "Data/Insights/SessionFigures.h"
#include "Data/Insights/SpeechPatterns.h"
#include "Refine/IcuRegex.h"
#include "Refine/RefinerSupport.h"

#include <QRandomGenerator>
#include <QTest>

namespace {

// Collects the filler, repeat, hedge, habit-hedge and wind-up patterns. It adds one
// case-insensitive pattern per crutch term: the escaped phrase between word boundaries.
QStringList insightPatterns()
{
    QStringList patterns{RefinerSupport::fillerPattern, InsightPatterns::repeat, InsightPatterns::hedge,
                         InsightPatterns::habitHedge, InsightPatterns::windUp};
    for (const QString &phrase : SpeechPatterns::crutchTerms())
        patterns.append(QStringLiteral("(?i)\\b") + IcuRegex::escapedPattern(phrase) + QStringLiteral("\\b"));
    return patterns;
}

/// Text made of pieces of the phrases above, their neighbours and every kind of ASCII separator.
QString randomText(QRandomGenerator &rng)
{
    // Besides the phrases themselves, the pieces hold near-misses: a phrase inside a longer word,
    // a doubled gap, or a dot or space where an apostrophe was. There are also plain words, digits
    // and underscores that probe word boundaries.
    static const QStringList pieces{"um",
                                    "UM",
                                    "Uh",
                                    "uhm",
                                    "erm",
                                    "hmm",
                                    "mhm",
                                    "you know",
                                    "You Know",
                                    "i mean",
                                    "I MEAN",
                                    "este",
                                    "pues",
                                    "o sea",
                                    "osea",
                                    "eh",
                                    "ehm",
                                    "umbrella",
                                    "the",
                                    "The",
                                    "then",
                                    "that",
                                    "what i was thinking",
                                    "i was thinking that",
                                    "I just wanted to",
                                    "the thing is",
                                    "what i'm trying to say",
                                    "what i.m trying",
                                    "WHAT I M TRYING TO SAY",
                                    "basically what i",
                                    "i just think",
                                    "perhaps we could maybe",
                                    "just",
                                    "justice",
                                    "maybe",
                                    "perhaps",
                                    "kind of",
                                    "kind  of",
                                    "sort of",
                                    "i think",
                                    "i guess",
                                    "like",
                                    "likely",
                                    "anyway",
                                    "anyways",
                                    "er",
                                    "ah",
                                    "at the end of the day",
                                    "to be honest",
                                    "x_1",
                                    "x_1",
                                    "42",
                                    "word",
                                    "Word",
                                    "_",
                                    "a",
                                    "A",
                                    "i"};
    // A single space is listed more than once, so it is drawn more often than the rest. The empty
    // separator glues two pieces together with no gap.
    static const QStringList separators{" ",  " ",    " ",  "  ", ",", ", ", ".", ". ",   "!",    "?", "\t",
                                        "\n", "\r\n", "\v", "\f", "'", "-",  ";", "\x1c", "\x7f", ""};
    QString text;
    // bounded(12) yields 0 to 11, so every text has 1 to 12 pieces.
    const int parts = 1 + int(rng.bounded(12));
    for (int i = 0; i < parts; ++i) {
        text += pieces[rng.bounded(pieces.size())];
        text += separators[rng.bounded(separators.size())];
    }
    // One text in three loses its last character. A text can then end inside a piece rather than
    // after a separator.
    if (rng.bounded(3) == 0)
        text.chop(1);
    return text;
}

} // namespace

class TestAsciiMatchers : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void everyInsightPatternHasAnAsciiMatcher()
    {
        for (const QString &pattern : insightPatterns())
            QVERIFY2(AsciiMatcher::forPattern(pattern).has_value(), qPrintable(pattern));
    }

    void otherShapesAreLeftToIcu()
    {
        // Alternation, quantified or nested capture groups, back-references, a case-sensitive word
        // and a filler framed by explicit separators must all get no matcher.
        for (const char *pattern : {"\\s{2,}", "(?i)a|b", "(?i)\\b(a+)\\b", "(?i)\\b(\\w+)\\s+\\1", "\\b(just)\\b",
                                    "(?i)(^|[\\s,.])(um)([\\s,.]|$)", "(?i)\\b(a(b)c)\\b"})
            QVERIFY2(!AsciiMatcher::forPattern(QString::fromLatin1(pattern)).has_value(), pattern);
    }

    void countsWhatIcuCounts()
    {
        // The fixed seed makes every run draw the same texts, so a failing text reproduces.
        QRandomGenerator rng(20261212);
        for (const QString &pattern : insightPatterns()) {
            const AsciiMatcher ascii = *AsciiMatcher::forPattern(pattern);
            const IcuRegex icu(pattern);
            QVERIFY(icu.isValid());
            for (int i = 0; i < 3000; ++i) {
                const QString text = randomText(rng);
                // Guards the generator: every text must be ASCII, or the comparison would test
                // outside the matcher's range.
                QVERIFY(AsciiMatcher::isAscii(text));
                // The failure message carries the pattern, the text and both counts.
                if (ascii.count(text) != icu.count(text))
                    QFAIL(qPrintable(QStringLiteral("%1 over \"%2\": %3, ICU %4")
                                         .arg(pattern, text.toHtmlEscaped())
                                         .arg(ascii.count(text))
                                         .arg(icu.count(text))));
            }
        }
    }

    void everyAsciiCharacterSeparatesAsInIcu()
    {
        // Each character between two copies of a word, after a filler, and inside a wind-up.
        for (const QString &pattern : {InsightPatterns::repeat, RefinerSupport::fillerPattern, InsightPatterns::windUp,
                                       InsightPatterns::hedge}) {
            const AsciiMatcher ascii = *AsciiMatcher::forPattern(pattern);
            const IcuRegex icu(pattern);
            // Starts at 1, so NUL is never tried. Each other ASCII code goes into five texts:
            // between two equal words, after and before a filler, inside a wind-up, and after
            // "just".
            for (char16_t c = 1; c < 0x80; ++c) {
                const QChar ch(c);
                const QStringList texts{QStringLiteral("word") + ch + QStringLiteral("word"),
                                        QStringLiteral("um") + ch + QStringLiteral("x"), ch + QStringLiteral("um"),
                                        QStringLiteral("what i") + ch + QStringLiteral("m trying to say"),
                                        QStringLiteral("just") + ch};
                for (const QString &text : texts)
                    QCOMPARE(ascii.count(text), icu.count(text));
            }
        }
    }

    void isAscii()
    {
        // Tab and DEL count as ASCII; an accented letter and U+00A0 do not.
        QVERIFY(AsciiMatcher::isAscii(QStringLiteral("plain text\t\x7f")));
        QVERIFY(!AsciiMatcher::isAscii(QStringLiteral("quiz\u00e1s")));
        QVERIFY(!AsciiMatcher::isAscii(QStringLiteral("\u00a0")));
    }
};

QTEST_GUILESS_MAIN(TestAsciiMatchers)
#include "tst_asciimatchers.moc"
