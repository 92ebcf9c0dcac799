/*
 * Checks SpeechPatterns, which reads a list of DictationSession and reports totals, the most used
 * crutch phrases, recurring vocabulary, a signature example of cleanup cutting words, and the
 * longest sentence. Reports come either from SpeechPatterns::build on a whole list, or from Tally
 * objects that each add some sessions with a place and are then merged; the merged result must
 * equal build on the list in its own order. PhraseCounter, the phrase scanner, is checked against
 * one ICU expression per crutch term. In the tie cases here, the earlier session in the list wins,
 * whatever order the sessions are handled in.
 */
#include "Data/Insights/PhraseCounter.h"
#include "Data/Insights/SpeechPatterns.h"
#include "Refine/IcuRegex.h"
#include "support/Dictations.h"

#include <QTest>

#include <algorithm>
#include <random>

namespace {

// Same as Dictations::make, but marks cleanup as applied, which a session needs before it can
// supply the signature.
DictationSession cleaned(const QString &raw, const QString &cleanedText)
{
    DictationSession s = Dictations::make(raw, cleanedText);
    s.cleanupApplied = true;
    return s;
}

// Returns the first entry whose text matches exactly, or nothing, so a test can check a count as
// well as an absence.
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
    // Building from no sessions gives the same report as a default SpeechPatterns.
    void emptyListGivesTheEmptyValue() { QCOMPARE(SpeechPatterns::build({}), SpeechPatterns()); }

    void constantLists()
    {
        QCOMPARE(SpeechPatterns::crutchTerms().size(), 25);
        QCOMPARE(SpeechPatterns::crutchTerms().first(), QStringLiteral("you know what i mean"));
        // The stop words include non-English ones and are all stored in lower case, as the loop
        // below checks.
        QCOMPARE(SpeechPatterns::stopWords().size(), 88);
        QVERIFY(SpeechPatterns::stopWords().contains(QStringLiteral("también")));
        for (const QString &w : SpeechPatterns::stopWords())
            QCOMPARE(w, w.toLower());
    }

    // Totals count words across all sessions: 3 plus 2 gives 5.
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
        // "um" is counted once in each session, while "umbrella" does not match, giving a count of
        // 2 over 2 sessions.
        QCOMPARE(find(once.crutchWords, QStringLiteral("um")), (PatternCount{QStringLiteral("um"), 2, 2}));

        const SpeechPatterns single = SpeechPatterns::build(
            {Dictations::make(QStringLiteral("um yes")), Dictations::make(QStringLiteral("umbrella"))});
        // A single use in all the sessions gives no entry, and "umbrella" still does not count.
        QVERIFY(!find(single.crutchWords, QStringLiteral("um")));

        // One utterance counts for every phrase it holds.
        const SpeechPatterns nested =
            SpeechPatterns::build({Dictations::make(QStringLiteral("You know what I mean? you know what i mean"))});
        // Each full utterance also counts for the shorter terms inside it, so "you know" reaches 2
        // as well, all within one session.
        QCOMPARE(find(nested.crutchWords, QStringLiteral("you know what i mean"))->count, 2);
        QCOMPARE(find(nested.crutchWords, QStringLiteral("you know"))->count, 2);
        QCOMPARE(find(nested.crutchWords, QStringLiteral("i mean"))->sessions, 1);
    }

    // The rows probe case, word boundaries, whitespace and characters with unusual case folding,
    // where a hand-written scan could disagree with ICU.
    void phraseCountsAreTheRegexCounts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("mixed case") << QStringLiteral("You KNOW what I mean, you know. Um, UM um? I Think; i guess");
        QTest::newRow("word boundaries") << QStringLiteral("um_um um1 1um -um- um's like-like (er) ah! hmm.");
        QTest::newRow("inside longer words")
            << QStringLiteral("umbrella likely anyways anyway erm er hmmm ahh sorting");
        QTest::newRow("overlapping phrases") << QStringLiteral("you know what i mean you know what i meant i mean");
        // Tabs, newlines, doubled and non-breaking spaces, and a dot, between the words of a
        // phrase.
        QTest::newRow("spacing") << QStringLiteral("you  know you\tknow you\nknow kind of  sort\u00a0of i.mean");
        QTest::newRow("one phrase alone") << QStringLiteral("Like");
        QTest::newRow("at the ends") << QStringLiteral("Um like um");
        QTest::newRow("non-ASCII letters")
            << QStringLiteral("\u00bfUm? S\u00ed, like\u2026 you know \u2014 caf\u00e9 um");
        QTest::newRow("non-ASCII next to a phrase")
            << QStringLiteral("\u00e9um um\u00e9 \u00fclike like\u0301 like\u00e9");
        QTest::newRow("Kelvin sign") << QStringLiteral("\u212aind of, \u212aIND OF and kind of");
        QTest::newRow("long s") << QStringLiteral("\u017fort of ba\u017fically \u017feriou\u017fly");
        QTest::newRow("ligatures") << QStringLiteral("hone\ufb06ly hone\ufb05ly literally \ufb00 obviously");
        QTest::newRow("dotted and dotless i") << QStringLiteral("\u0130 think, \u0131 guess, I mean");
    }

    void phraseCountsAreTheRegexCounts()
    {
        // The one-pass scan of ASCII text and the hand-over of other text to ICU must both count
        // exactly what each phrase's own expression counts.
        QFETCH(QString, text);
        const QStringList &phrases = SpeechPatterns::crutchTerms();
        // counter.count fills counts with one entry per phrase, in the order of crutchTerms, as
        // the size check confirms.
        PhraseCounter counter(phrases);
        std::vector<int> counts;
        counter.count(text, counts);
        QCOMPARE(qsizetype(counts.size()), phrases.size());
        for (qsizetype i = 0; i < phrases.size(); ++i) {
            // The reference is a case-insensitive, word-bounded match of the phrase with its
            // special characters escaped.
            const IcuRegex regex(QStringLiteral("(?i)\\b") + IcuRegex::escapedPattern(phrases[i])
                                 + QStringLiteral("\\b"));
            // The failure message names the phrase and gives both counts.
            if (counts[size_t(i)] != regex.count(text))
                QFAIL(qPrintable(QStringLiteral("\"%1\": %2, the expression %3")
                                     .arg(phrases[i])
                                     .arg(counts[size_t(i)])
                                     .arg(regex.count(text))));
        }
    }

    void aLongHistoryGivesWhatItsTellingDictationsGive()
    {
        // Thousands of dictations are read in runs side by side; spread among fillers, the
        // dictations that matter must give what they give alone, ties included: the first word
        // of equal counts, the first of equal cuts and the first of equal sentences win.
        const QString twenty = Dictations::padding(20);
        // Each pair places a session at that index of the history; every other index holds a
        // one-word "ok" session.
        const QList<std::pair<int, DictationSession>> telling{
            {100, Dictations::make(QStringLiteral("um, omega"), QStringLiteral("omega omega omega"))},
            {1000, Dictations::make(QStringLiteral("x"), twenty + u'.')},
            {2100, cleaned(QStringLiteral("um so we go now ok then"), QStringLiteral("We go now ok."))},
            {3000, Dictations::make(QStringLiteral("You know, um"),
                                    QStringLiteral("alpha alpha alpha. ") + Dictations::padding(20, 100))},
            {4200, cleaned(QStringLiteral("a b c d e f g h"), QStringLiteral("a b c d e"))},
            {6100, Dictations::make(QStringLiteral("you know"), QStringLiteral("caf\u00e9 Caf\u00e9 CAF\u00c9"))},
        };
        QList<DictationSession> alone;
        QList<DictationSession> history(7000, Dictations::make(QStringLiteral("ok")));
        for (const auto &[at, session] : telling) {
            alone.append(session);
            history[at] = session;
        }
        SpeechPatterns expected = SpeechPatterns::build(alone);
        // Three words appear three times each and tie. They are listed in order of first
        // appearance: omega at 100, alpha at 3000, café at 6100. The three case forms of café
        // count as one lower-case word.
        QCOMPARE(expected.vocabulary, (QList<PatternCount>{{QStringLiteral("omega"), 3, 0},
                                                           {QStringLiteral("alpha"), 3, 0},
                                                           {QStringLiteral("caf\u00e9"), 3, 0}}));
        // The sessions at 2100 and 4200 both cut three words, 7 to 4 and 8 to 5; the earlier one,
        // with 7 raw words, wins.
        QCOMPARE(expected.signature->rawWords, 7);
        // Both 1000 and 3000 hold a 20-word sentence, and the earlier one wins.
        QCOMPARE(expected.longestSentence->text, twenty);
        // Each "ok" session adds one word and one session and nothing else. The expected report is
        // therefore the telling one with 6994 more words and 7000 sessions.
        expected.totalWords += qint64(history.size() - alone.size());
        expected.totalSessions = int(history.size());
        QCOMPARE(SpeechPatterns::build(history), expected);
    }

    void aTallyInAnyOrderGivesTheListsReport_data()
    {
        QTest::addColumn<int>("seed");
        QTest::addColumn<int>("runs");
        // seed 0 keeps the list order, a negative seed reverses it and a positive one shuffles
        // with that seed; runs 0 means one run per dictation.
        QTest::newRow("in order, one run") << 0 << 1;
        QTest::newRow("reversed, one run") << -1 << 1;
        QTest::newRow("shuffled, one run") << 7 << 1;
        QTest::newRow("shuffled, three runs") << 11 << 3;
        QTest::newRow("shuffled, a run per dictation") << 13 << 0;
    }
    void aTallyInAnyOrderGivesTheListsReport()
    {
        // Rows are counted as they come off the database, in chunks, on several threads, and the
        // chunks are merged as they finish: whatever the order, the report must be the one of the
        // list, ties included (every telling dictation below ties with another one).
        QFETCH(int, seed);
        QFETCH(int, runs);
        const QString twenty = Dictations::padding(20);
        const QList<DictationSession> list{
            Dictations::make(QStringLiteral("um you know"), QStringLiteral("beta gamma. ") + twenty + u'.'),
            cleaned(QStringLiteral("um so we go now ok then"), QStringLiteral("We go now ok.")),
            Dictations::make(QStringLiteral("x"), QStringLiteral("gamma beta delta. ") + Dictations::padding(20, 50)),
            cleaned(QStringLiteral("uh so they go now ok then"), QStringLiteral("They go now ok.")),
            Dictations::make(QStringLiteral("um"), QStringLiteral("delta gamma beta. Été été")),
            Dictations::make(QStringLiteral("you know"), QStringLiteral("café été café café")),
            Dictations::make(QStringLiteral("i mean"), QStringLiteral("delta, beta, gamma.")),
        };
        QList<qsizetype> order;
        for (qsizetype i = 0; i < list.size(); ++i)
            order.append(i);
        if (seed < 0)
            std::reverse(order.begin(), order.end());
        else if (seed > 0)
            std::shuffle(order.begin(), order.end(), std::mt19937(uint(seed)));

        // This is a rounded-up division: 7 sessions over 3 runs gives 3 per run, so runs of 3, 3
        // and 1.
        const qsizetype perRun = runs == 0 ? 1 : (order.size() + runs - 1) / runs;
        std::vector<SpeechPatterns::Tally> tallies;
        for (qsizetype at = 0; at < order.size(); ++at) {
            // A new Tally starts at every multiple of perRun.
            if (at % perRun == 0)
                tallies.emplace_back();
            // Places need not count from 0 nor follow each other: only their order matters.
            tallies.back().add(list[order[at]], {1000 + 10 * order[at], 5});
        }
        SpeechPatterns::Tally total;
        // Merging from the last tally back reverses the order the runs were filled in, so the
        // result must not depend on the order of merges.
        for (auto it = tallies.rbegin(); it != tallies.rend(); ++it)
            total.merge(std::move(*it));

        const SpeechPatterns expected = SpeechPatterns::build(list);
        // beta and gamma occur four times each and delta three times. beta comes first because the
        // first session names it first.
        QCOMPARE(expected.vocabulary.mid(0, 3), (QList<PatternCount>{{QStringLiteral("beta"), 4, 0},
                                                                     {QStringLiteral("gamma"), 4, 0},
                                                                     {QStringLiteral("delta"), 3, 0}}));
        // Sessions 1 and 3 both cut 7 words to 4, and the earlier one is taken.
        QCOMPARE(expected.signature->raw, QStringLiteral("um so we go now ok then"));
        // The 20-word sentence of list[0] wins over the one of list[2].
        QCOMPARE(expected.longestSentence->text, twenty);
        // The merged tally must equal build on the list in every field compared by operator==.
        QCOMPARE(total.result(), expected);
    }

    void crutchWordsKeepTheSixMostFrequent()
    {
        QString raw;
        const QStringList phrases{"basically", "actually", "literally", "honestly", "obviously", "seriously", "anyway"};
        for (qsizetype i = 0; i < phrases.size(); ++i) {
            // Phrase i is written 2 + i times: from basically twice up to anyway eight times,
            // seven phrases in all.
            for (qsizetype n = 0; n < 2 + i; ++n)
                raw += phrases[i] + u' ';
        }
        const SpeechPatterns p = SpeechPatterns::build({Dictations::make(raw)});
        // Only six are kept, so basically, the least used, is dropped, and the rest run from most
        // to least used.
        QCOMPARE(p.crutchWords.size(), 6);
        // Here PatternCount holds text, count and sessions: 8 uses in 1 session.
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
        // Vocabulary is folded to lower case, and its third field is 0 for words.
        QCOMPARE(find(p.vocabulary, QStringLiteral("paris")), (PatternCount{QStringLiteral("paris"), 3, 0}));
        QCOMPARE(find(p.vocabulary, QStringLiteral("budget"))->count, 3);
        QCOMPARE(find(p.vocabulary, QStringLiteral("shouldn"))->count, 3); // "shouldn't" splits at the apostrophe
        QVERIFY(!find(p.vocabulary, QStringLiteral("really")));            // a stop word
        QVERIFY(!find(p.vocabulary, QStringLiteral("cat")));               // three letters
        QVERIFY(!find(p.vocabulary, QStringLiteral("twice")));             // only twice
        // A word needs at least three uses, which leaves paris, budget and shouldn.
        QCOMPARE(p.vocabulary.size(), 3);
    }

    void vocabularyKeepsTenAndCountsCharacters()
    {
        QString text;
        for (int i = 0; i < 12; ++i)
            text += QStringLiteral("word%1x word%1x word%1x ").arg(QChar(u'a' + i));
        // Four characters, five code units: "café" decomposed still counts as a four-letter word.
        text += QStringLiteral("cafe\u0301 caf\u00e9 cafe\u0301 ");
        // Thirteen candidates, the twelve made-up words and café, each used three times, are cut
        // to ten.
        const SpeechPatterns p = SpeechPatterns::build({Dictations::make(QStringLiteral("x"), text)});
        QCOMPARE(p.vocabulary.size(), 10);
        // "word" alone is absent, so each arg filled in its own letter and no shared stem is
        // counted.
        QVERIFY(!find(p.vocabulary, QStringLiteral("word")));
        const SpeechPatterns cafe = SpeechPatterns::build(
            {Dictations::make(QStringLiteral("x"), QStringLiteral("cafe\u0301 caf\u00e9 cafe\u0301"))});
        // The decomposed and the precomposed forms merge into the precomposed café, counted 3
        // times.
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
        // Only cleaned sessions with 6 to 45 raw words that lose words qualify, and of equal cuts
        // the earlier one wins. raw8, cut from 8 words to 5, beats the 5- and 46-word sessions,
        // the uncleaned one, the later 8-to-5 tie and the uncut one. Both texts are stored
        // trimmed.
        QCOMPARE(*p.signature, (SignatureExample{raw8, QStringLiteral("We should ship it now."), 8, 5}));

        // 6 and 45 raw words are still accepted; they are the edges next to the 5 and 46 rejected
        // above.
        for (int words : {6, 45}) {
            const SpeechPatterns boundary =
                SpeechPatterns::build({cleaned(Dictations::padding(words), QStringLiteral("w1."))});
            QCOMPARE(boundary.signature->rawWords, words);
        }

        // Cleanup that removed no word never qualifies.
        const SpeechPatterns noCut = SpeechPatterns::build(
            {cleaned(QStringLiteral("um so we go now ok"), QStringLiteral("Um so we go now, ok."))});
        // Changing only case and punctuation keeps all 6 words, so there is no signature.
        QVERIFY(!noCut.signature);
    }

    void longestSentence()
    {
        const QString nineteen = Dictations::padding(19);
        // A 19-word sentence is one short of the 20 needed.
        QVERIFY(!SpeechPatterns::build({Dictations::make(QStringLiteral("x"), nineteen + u'.')}).longestSentence);

        const QString twenty = Dictations::padding(20);
        const SpeechPatterns p = SpeechPatterns::build({
            Dictations::make(QStringLiteral("x"), QStringLiteral("Short one. \t") + twenty + QStringLiteral("  !")),
            Dictations::make(QStringLiteral("x"), Dictations::padding(20, 100) + u'.'),
        });
        // The sentence is stored without its terminator and the spaces and tab around it, together
        // with its word count. The later 20-word sentence ties and loses.
        QCOMPARE(p.longestSentence, (SpeechPatterns::Sentence{twenty, 20}));

        // Line breaks are kept; only spaces and tabs are trimmed.
        const SpeechPatterns lines = SpeechPatterns::build(
            {Dictations::make(QStringLiteral("x"), QStringLiteral("\n") + twenty + QStringLiteral(" "))});
        QCOMPARE(lines.longestSentence->text, QStringLiteral("\n") + twenty);
    }
};

QTEST_GUILESS_MAIN(TestSpeechPatterns)
#include "tst_speechpatterns.moc"
