#include "Data/Insights/SpeechPatterns.h"
#include "support/Dictations.h"

#include <QTest>

namespace {

DictationSession cleaned(const QString &raw, const QString &cleanedText)
{
    DictationSession s = Dictations::make(raw, cleanedText);
    s.cleanupApplied = true;
    return s;
}

std::optional<PatternCount> find(const QList<PatternCount> &list, const QString &text)
{
    for (const PatternCount &p : list) {
        if (p.text == text)
            return p;
    }
    return std::nullopt;
}

} // namespace

class TestSpeechPatterns : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void emptyListGivesTheEmptyValue() { QCOMPARE(SpeechPatterns::build({}), SpeechPatterns()); }

    void constantLists()
    {
        QCOMPARE(SpeechPatterns::crutchTerms().size(), 25);
        QCOMPARE(SpeechPatterns::crutchTerms().first(), QStringLiteral("you know what i mean"));
        QCOMPARE(SpeechPatterns::stopWords().size(), 88);
        QVERIFY(SpeechPatterns::stopWords().contains(QStringLiteral("también")));
        for (const QString &w : SpeechPatterns::stopWords())
            QCOMPARE(w, w.toLower());
    }

    void totals()
    {
        const SpeechPatterns p =
            SpeechPatterns::build({Dictations::make(QStringLiteral("a b c")), Dictations::make(QStringLiteral("d e"))});
        QCOMPARE(p.totalWords, 5);
        QCOMPARE(p.totalSessions, 2);
    }

    void crutchWords()
    {
        const SpeechPatterns once = SpeechPatterns::build(
            {Dictations::make(QStringLiteral("Um, the plan")), Dictations::make(QStringLiteral("the umbrella, um."))});
        QCOMPARE(find(once.crutchWords, QStringLiteral("um")), (PatternCount{QStringLiteral("um"), 2, 2}));

        const SpeechPatterns single = SpeechPatterns::build(
            {Dictations::make(QStringLiteral("um yes")), Dictations::make(QStringLiteral("umbrella"))});
        QVERIFY(!find(single.crutchWords, QStringLiteral("um")));

        // One utterance counts for every phrase it holds.
        const SpeechPatterns nested =
            SpeechPatterns::build({Dictations::make(QStringLiteral("You know what I mean? you know what i mean"))});
        QCOMPARE(find(nested.crutchWords, QStringLiteral("you know what i mean"))->count, 2);
        QCOMPARE(find(nested.crutchWords, QStringLiteral("you know"))->count, 2);
        QCOMPARE(find(nested.crutchWords, QStringLiteral("i mean"))->sessions, 1);
    }

    void crutchWordsKeepTheSixMostFrequent()
    {
        QString raw;
        const QStringList phrases{"basically", "actually", "literally", "honestly", "obviously", "seriously", "anyway"};
        for (qsizetype i = 0; i < phrases.size(); ++i) {
            for (qsizetype n = 0; n < 2 + i; ++n)
                raw += phrases[i] + u' ';
        }
        const SpeechPatterns p = SpeechPatterns::build({Dictations::make(raw)});
        QCOMPARE(p.crutchWords.size(), 6);
        QCOMPARE(p.crutchWords.first(), (PatternCount{QStringLiteral("anyway"), 8, 1}));
        QVERIFY(!find(p.crutchWords, QStringLiteral("basically")));
        for (qsizetype i = 1; i < p.crutchWords.size(); ++i)
            QVERIFY(p.crutchWords[i - 1].count >= p.crutchWords[i].count);
    }

    void vocabulary()
    {
        const SpeechPatterns p = SpeechPatterns::build({
            Dictations::make(QStringLiteral("x"), QStringLiteral("Paris really cat shouldn't budget budget")),
            Dictations::make(QStringLiteral("x"), QStringLiteral("PARIS, really; cat shouldn't. Budget?")),
            Dictations::make(QStringLiteral("x"), QStringLiteral("paris really cat shouldn't twice twice")),
        });
        QCOMPARE(find(p.vocabulary, QStringLiteral("paris")), (PatternCount{QStringLiteral("paris"), 3, 0}));
        QCOMPARE(find(p.vocabulary, QStringLiteral("budget"))->count, 3);
        QCOMPARE(find(p.vocabulary, QStringLiteral("shouldn"))->count, 3); // "shouldn't" splits at the apostrophe
        QVERIFY(!find(p.vocabulary, QStringLiteral("really")));            // a stop word
        QVERIFY(!find(p.vocabulary, QStringLiteral("cat")));               // three letters
        QVERIFY(!find(p.vocabulary, QStringLiteral("twice")));             // only twice
        QCOMPARE(p.vocabulary.size(), 3);
    }

    void vocabularyKeepsTenAndCountsCharacters()
    {
        QString text;
        for (int i = 0; i < 12; ++i)
            text += QStringLiteral("word%1x word%1x word%1x ").arg(QChar(u'a' + i));
        // Four characters, five code units: "café" decomposed still counts as a four-letter word.
        text += QStringLiteral("cafe\u0301 caf\u00e9 cafe\u0301 ");
        const SpeechPatterns p = SpeechPatterns::build({Dictations::make(QStringLiteral("x"), text)});
        QCOMPARE(p.vocabulary.size(), 10);
        QVERIFY(!find(p.vocabulary, QStringLiteral("word")));
        const SpeechPatterns cafe = SpeechPatterns::build(
            {Dictations::make(QStringLiteral("x"), QStringLiteral("cafe\u0301 caf\u00e9 cafe\u0301"))});
        QCOMPARE(cafe.vocabulary, (QList<PatternCount>{{QStringLiteral("caf\u00e9"), 3, 0}}));
    }

    void signature()
    {
        const QString raw8 = QStringLiteral("um so we we should ship it now");
        const SpeechPatterns p = SpeechPatterns::build({
            cleaned(QStringLiteral("w1 w2 w3 w4 w5"), QStringLiteral("w1.")), // 5 raw words
            cleaned(Dictations::padding(46), QStringLiteral("w1.")),          // 46 raw words
            Dictations::make(raw8, QStringLiteral("Ship.")),                  // cleanup not applied
            cleaned(QStringLiteral(" ") + raw8 + QStringLiteral("\n"), QStringLiteral("  We should ship it now. ")),
            cleaned(QStringLiteral("a b c d e f g h"), QStringLiteral("a b c d e")), // same reduction, later
            cleaned(Dictations::padding(7), Dictations::padding(7)),                 // equal texts
        });
        QVERIFY(p.signature.has_value());
        QCOMPARE(*p.signature, (SignatureExample{raw8, QStringLiteral("We should ship it now."), 8, 5}));

        for (int words : {6, 45}) {
            const SpeechPatterns boundary =
                SpeechPatterns::build({cleaned(Dictations::padding(words), QStringLiteral("w1."))});
            QCOMPARE(boundary.signature->rawWords, words);
        }

        // Cleanup that removed no word never qualifies.
        const SpeechPatterns noCut = SpeechPatterns::build(
            {cleaned(QStringLiteral("um so we go now ok"), QStringLiteral("Um so we go now, ok."))});
        QVERIFY(!noCut.signature);
    }

    void longestSentence()
    {
        const QString nineteen = Dictations::padding(19);
        QVERIFY(!SpeechPatterns::build({Dictations::make(QStringLiteral("x"), nineteen + u'.')}).longestSentence);

        const QString twenty = Dictations::padding(20);
        const SpeechPatterns p = SpeechPatterns::build({
            Dictations::make(QStringLiteral("x"), QStringLiteral("Short one. \t") + twenty + QStringLiteral("  !")),
            Dictations::make(QStringLiteral("x"), Dictations::padding(20, 100) + u'.'),
        });
        QCOMPARE(p.longestSentence, (SpeechPatterns::Sentence{twenty, 20}));

        // Line breaks are kept; only spaces and tabs are trimmed.
        const SpeechPatterns lines = SpeechPatterns::build(
            {Dictations::make(QStringLiteral("x"), QStringLiteral("\n") + twenty + QStringLiteral(" "))});
        QCOMPARE(lines.longestSentence->text, QStringLiteral("\n") + twenty);
    }
};

QTEST_GUILESS_MAIN(TestSpeechPatterns)
#include "tst_speechpatterns.moc"
