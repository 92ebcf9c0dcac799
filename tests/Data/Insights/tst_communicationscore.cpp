/*
 * Tests CommunicationScore::build, which turns a current group of dictation sessions, plus an
 * optional previous group, into six dimension scores, a weighted overall, an evidence cap and a
 * level. Sessions come from Dictations: a timed one at a chosen rate, a measured example whose
 * every dimension is worked out by hand, and a four-word one too short to count as sustained.
 * Data-driven tests pin each dimension's value and detail text at its edges. evidenceCap, combine,
 * levelIndex and the strongest/weakest ordering are then checked on their own, partly on scores
 * built straight from values.
 */
#include "Data/Insights/CommunicationScore.h"
#include "support/Dictations.h"

#include <QTest>

#include <cmath>
#include <limits>

namespace {

// Each copy of the phrase is followed by its own numbered word (w1000, w1001, ...), so two copies
// never stand side by side as a repeated word. A one-word phrase adds two words per copy: 11
// copies give 22 words.
QString repeated(const QString &phrase, int times, int paddingFrom)
{
    QStringList parts;
    for (int i = 0; i < times; ++i)
        parts.append(phrase + QStringLiteral(" w") + QString::number(paddingFrom + i));
    return parts.join(u' ');
}

// Thirty raw words from padding, above the 25 that make a dictation sustained. Only the rate is
// set by the caller.
DictationSession timed(double wordsPerMinute)
{
    DictationSession s = Dictations::make(Dictations::padding(30));
    s.wordsPerMinute = wordsPerMinute;
    return s;
}

// 100 raw words holding one filler, one wind-up, one hedge and one repeat; cleaned into sentences of
// 10 and 20 words with 24 distinct words out of 30.
DictationSession measuredExample()
{
    DictationSession s = Dictations::make(
        QStringLiteral("um the thing is maybe the the ") + Dictations::padding(93),
        QStringLiteral("Alpha bravo charlie delta echo foxtrot golf hotel india juliet. Kilo lima mike november oscar "
                       "papa quebec romeo sierra tango uniform victor whiskey xray alpha bravo charlie delta echo "
                       "foxtrot!"));
    // At 150 WPM pace scores 99. The change ratio 0.1 becomes the "10% trimmed by cleanup" detail.
    s.wordsPerMinute = 150;
    s.changeRatio = 0.1;
    return s;
}

// Four raw words with one filler; too short to be sustained speech.
DictationSession shortExample()
{
    // Its dimension values 50, 15, 99, 99, 99 and 55 reappear below as the expected previous
    // values.
    return Dictations::make(QStringLiteral("um hello there friend"), QStringLiteral("Hello there friend."));
}

} // namespace

class TestCommunicationScore : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void emptyCurrentGivesTheEmptyScore()
    {
        // A previous group alone yields nothing. With no current sessions the result equals a
        // default score, including no previous overall.
        const CommunicationScore score = CommunicationScore::build({}, {measuredExample(), measuredExample()});
        QCOMPARE(score, CommunicationScore());
        QVERIFY(score.dimensions.isEmpty());
        // An empty score sits at level 1, the level the level rows give to any overall below 35.
        QCOMPARE(score.levelIndex(), 1);
        QVERIFY(!score.previousOverall);
        QVERIFY(!score.dimension(CommDimension::pace));
        QVERIFY(score.strongest().isEmpty());
        QCOMPARE(score.strengths(),
                 QStringLiteral("No single area is standing out as a strength yet. Keep dictating and one will."));
        QCOMPARE(
            score.areasToImprove(),
            QStringLiteral("Nothing is clearly holding you back right now. Your job is to keep every area steady."));
        QCOMPARE(score.overallRead(),
                 QStringLiteral("Quillet is still gathering enough of your speech to read you well."));
        QVERIFY(!score.evidenceNote());
    }

    void everyDimensionOfAMeasuredDictation()
    {
        const CommunicationScore score = CommunicationScore::build({measuredExample()}, {});
        QCOMPARE(score.dimensions.size(), 6);
        const QList<std::tuple<CommDimension, int, const char *>> expected{
            {CommDimension::pace, 99, "150 WPM, aim 120 to 180"},
            {CommDimension::fluency, 84, "1.0 fillers / 100 words"},
            {CommDimension::directness, 82, "1.0 hedges / 100 words"},
            {CommDimension::concision, 89, "10% trimmed by cleanup"},
            {CommDimension::clarity, 88, "15 words per sentence"},
            {CommDimension::vocabulary, 92, "80% distinct words"},
        };
        // Dimensions are compared by index, so build must list them in the order pace, fluency,
        // directness, concision, clarity, vocabulary.
        for (qsizetype i = 0; i < expected.size(); ++i) {
            const auto &[dimension, value, detail] = expected[i];
            const DimensionScore &d = score.dimensions[i];
            QCOMPARE(d.dimension, dimension);
            QCOMPARE(d.value, value);
            QCOMPARE(d.detail, QString::fromUtf8(detail));
            QVERIFY(!d.previous);
        }
        // Weighted mean 558.2 / 6.3 = 88.6 gives 89; one sustained dictation of 30 words caps it at 63.
        QCOMPARE(CommunicationScore::combine(score.dimensions), 89);
        QCOMPARE(score.overall, 63);
        QVERIFY(score.evidenceCapped);
        QCOMPARE(score.sessions, 1);
        QCOMPARE(score.substantialSessions, 1);
        QCOMPARE(score.substantialWords, 30);
        QVERIFY(!score.previousOverall);
        // An overall of 63 falls in level 3, which the level rows place at 50 to 63.
        QCOMPARE(score.levelIndex(), 3);
        QCOMPARE(score.evidenceNote().value_or(QString()),
                 QStringLiteral("Scored on 1 sustained dictations, 30 words. More sustained speech unlocks the levels "
                                "above."));
    }

    void shortDictationsAreMeasuredWholeAndCapped()
    {
        // Pace 50, fluency 15, directness 99, concision 99, clarity 99, vocabulary 55: mean 69.6 -> 70.
        const CommunicationScore score = CommunicationScore::build({shortExample(), shortExample()}, {});
        QCOMPARE(score.substantialSessions, 0);
        QCOMPARE(score.substantialWords, 0);
        // combine still uses every dimension of the short dictations. The overall drops to the cap
        // of 63 because neither dictation is sustained.
        QCOMPARE(CommunicationScore::combine(score.dimensions), 70);
        QCOMPARE(score.overall, 63);
        QVERIFY(score.evidenceCapped);
        QCOMPARE(score.dimension(CommDimension::pace)->detail, QStringLiteral("not enough timed speech yet"));
        // The four cleaned words give the same 0% detail as the four-word vocabulary row.
        QCOMPARE(score.dimension(CommDimension::vocabulary)->detail, QStringLiteral("0% distinct words"));
    }

    void previousValuesOnlyWithAPreviousGroup()
    {
        const CommunicationScore withPrevious =
            CommunicationScore::build({measuredExample()}, {shortExample(), shortExample()});
        // These are the short example's own values from the test above, so a previous group of two
        // short dictations scores as that current group did.
        const QList<int> previous{50, 15, 99, 99, 99, 55};
        for (qsizetype i = 0; i < previous.size(); ++i)
            QCOMPARE(withPrevious.dimensions[i].previous, std::optional<int>(previous[i]));
        // No sustained dictation before: the previous overall is capped at 63 like the current one.
        QCOMPARE(withPrevious.previousOverall, std::optional<int>(63));

        const CommunicationScore without = CommunicationScore::build({measuredExample()}, {});
        QVERIFY(!without.previousOverall);
        for (const DimensionScore &d : without.dimensions)
            QVERIFY(!d.previous);

        // Sustained dictations before are measured alone, as in the current group.
        const CommunicationScore mixed =
            CommunicationScore::build({measuredExample()}, {measuredExample(), shortExample()});
        // 84 is the measured example's fluency: the short dictation in the same previous group
        // does not change it.
        QCOMPARE(mixed.dimension(CommDimension::fluency)->previous, std::optional<int>(84));
    }

    void substantialMeansTwentyFiveRawWords()
    {
        // The boundary of sustained speech: 24 raw words are not sustained, 25 are.
        QCOMPARE(CommunicationScore::build({Dictations::make(Dictations::padding(24))}, {}).substantialSessions, 0);
        QCOMPARE(CommunicationScore::build({Dictations::make(Dictations::padding(25))}, {}).substantialSessions, 1);
    }

    void pace_data()
    {
        QTest::addColumn<double>("wpm");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("detail");
        // Every value in these rows stays at or below 99, even where the rate sits at the middle
        // of the range.
        QTest::newRow("150 scores 100, clamped") << 150.0 << 99 << "150 WPM, aim 120 to 180";
        QTest::newRow("149 scores 99.6") << 149.0 << 99 << "149 WPM, aim 120 to 180";
        QTest::newRow("120") << 120.0 << 88 << "120 WPM, aim 120 to 180";
        QTest::newRow("180") << 180.0 << 88 << "180 WPM, aim 120 to 180";
        QTest::newRow("100") << 100.0 << 62 << "100 WPM, aim 120 to 180";
        QTest::newRow("200") << 200.0 << 62 << "200 WPM, aim 120 to 180";
        QTest::newRow("40 clamps to 15") << 40.0 << 15 << "40 WPM, aim 120 to 180";
        // 121.25 scores 88.5, which rounds away from zero to 89. Its detail prints the rate
        // rounded to 121.
        QTest::newRow("88.5 rounds away from zero") << 121.25 << 89 << "121 WPM, aim 120 to 180";
        QTest::newRow("a rate of x.5 rounds up") << 130.5 << 92 << "131 WPM, aim 120 to 180";
        // Zero, negative, infinite and NaN rates all give 50 with the untimed detail.
        QTest::newRow("untimed") << 0.0 << 50 << "not enough timed speech yet";
        QTest::newRow("negative") << -20.0 << 50 << "not enough timed speech yet";
        // A restored database may hold rates that are not numbers; they are not measured speech.
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << 50 << "not enough timed speech yet";
        QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << 50 << "not enough timed speech yet";
    }

    void pace()
    {
        QFETCH(double, wpm);
        QFETCH(int, value);
        QFETCH(QString, detail);
        const DimensionScore d = *CommunicationScore::build({timed(wpm)}, {}).dimension(CommDimension::pace);
        QCOMPARE(d.value, value);
        QCOMPARE(d.detail, detail);
    }

    void infiniteRatesDoNotSpoilTheAverage()
    {
        const CommunicationScore score =
            CommunicationScore::build({timed(std::numeric_limits<double>::infinity()), timed(150)}, {});
        // The infinite rate is left out of the average, so the pace detail reads the finite 150.
        QCOMPARE(score.dimension(CommDimension::pace)->detail, QStringLiteral("150 WPM, aim 120 to 180"));
        DictationSession badRatio = measuredExample();
        badRatio.changeRatio = std::numeric_limits<double>::quiet_NaN();
        const CommunicationScore other = CommunicationScore::build({badRatio}, {});
        // A NaN change ratio reads as 0% trimmed, not as a number that spoils the detail.
        QCOMPARE(other.dimension(CommDimension::concision)->detail, QStringLiteral("0% trimmed by cleanup"));
    }

    void roundingAndFixedDecimals()
    {
        // 11 fillers in 400 raw words: fluency 72.5 rounds away from zero to 73; 2.75 prints as 2.8.
        const DictationSession fillers =
            Dictations::make(repeated(QStringLiteral("um"), 11, 1000) + u' ' + Dictations::padding(378));
        const DimensionScore fluency = *CommunicationScore::build({fillers}, {}).dimension(CommDimension::fluency);
        QCOMPARE(fluency.value, 73);
        QCOMPARE(fluency.detail, QStringLiteral("2.8 fillers / 100 words"));
        // 13 hedges in 400 words: 3.25 per 100 is printed the way printf rounds it, "3.2".
        const DictationSession hedges =
            Dictations::make(repeated(QStringLiteral("maybe"), 13, 1000) + u' ' + Dictations::padding(374));
        const DimensionScore directness = *CommunicationScore::build({hedges}, {}).dimension(CommDimension::directness);
        QCOMPARE(directness.value, 74);
        QCOMPARE(directness.detail, QStringLiteral("3.2 hedges / 100 words"));
    }

    void sentences_data()
    {
        QTest::addColumn<QString>("cleaned");
        QTest::addColumn<int>("clarity");
        QTest::addColumn<QString>("detail");
        // A single 27-word sentence drops clarity to 15, while 26 words still score 99.
        QTest::newRow("27 words is long") << Dictations::padding(27) + u'.' << 15 << "27 words per sentence";
        QTest::newRow("26 is not") << Dictations::padding(26) + u'.' << 99 << "26 words per sentence";
        QTest::newRow("no stop is one sentence")
            << QStringLiteral("one two three four") << 99 << "4 words per sentence";
        QTest::newRow("line breaks and semicolons do not split")
            << QStringLiteral("one two;\nthree four") << 99 << "4 words per sentence";
        QTest::newRow("'Yes... no!' has two") << QStringLiteral("Yes... no!") << 99 << "1 words per sentence";
        // Marks with no words make no sentence; the value still reads 99.
        QTest::newRow("only marks") << QStringLiteral("...!?") << 99 << "not enough sentences yet";
    }

    void sentences()
    {
        QFETCH(QString, cleaned);
        QFETCH(int, clarity);
        QFETCH(QString, detail);
        const DimensionScore d = *CommunicationScore::build({Dictations::make(Dictations::padding(30), cleaned)}, {})
                                      .dimension(CommDimension::clarity);
        QCOMPARE(d.value, clarity);
        QCOMPARE(d.detail, detail);
    }

    void vocabulary_data()
    {
        QTest::addColumn<QString>("cleaned");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("detail");
        // Four words give 0% and a value of 55, the same as the short example's vocabulary.
        QTest::newRow("fewer than 5 letter words") << QStringLiteral("one two three four") << 55 << "0% distinct words";
        // Two distinct words out of five gives 40%.
        QTest::newRow("the cat the cat the") << QStringLiteral("the cat the cat the") << 46 << "40% distinct words";
        QTest::newRow("case and digits do not make words")
            << QStringLiteral("The cat THE cat2 the") << 46 << "40% distinct words";
        QTest::newRow("composed and decomposed are one word")
            << QStringLiteral("caf\u00e9 cafe\u0301 caf\u00e9 cafe\u0301 caf\u00e9") << 23 << "20% distinct words";
    }

    void vocabulary()
    {
        QFETCH(QString, cleaned);
        QFETCH(int, value);
        QFETCH(QString, detail);
        const DimensionScore d = *CommunicationScore::build({Dictations::make(Dictations::padding(30), cleaned)}, {})
                                      .dimension(CommDimension::vocabulary);
        QCOMPARE(d.value, value);
        QCOMPARE(d.detail, detail);
    }

    void evidenceCap_data()
    {
        QTest::addColumn<int>("sessions");
        QTest::addColumn<int>("words");
        QTest::addColumn<int>("cap");
        // Each row probes a boundary. One session or one word short of 60/6000 drops the cap to
        // 93, and 30/3000 already gives 93. 12/1200 gives 85, but one word fewer gives 75, as does
        // 4/300. With 3 sessions or 299 words the cap is 63 whatever the other count is.
        QTest::newRow("60/6000") << 60 << 6000 << 99;
        QTest::newRow("59/6000") << 59 << 6000 << 93;
        QTest::newRow("60/5999") << 60 << 5999 << 93;
        QTest::newRow("30/3000") << 30 << 3000 << 93;
        QTest::newRow("12/1200") << 12 << 1200 << 85;
        QTest::newRow("12/1199") << 12 << 1199 << 75;
        QTest::newRow("10/1000") << 10 << 1000 << 75;
        QTest::newRow("4/300") << 4 << 300 << 75;
        QTest::newRow("3/5000") << 3 << 5000 << 63;
        QTest::newRow("40/299") << 40 << 299 << 63;
        QTest::newRow("0/0") << 0 << 0 << 63;
    }

    void evidenceCap()
    {
        QFETCH(int, sessions);
        QFETCH(int, words);
        QFETCH(int, cap);
        QCOMPARE(CommunicationScore::evidenceCap(sessions, words), cap);
    }

    void combineWeighsDimensions()
    {
        // An empty list combines to 0 rather than dividing by nothing.
        QCOMPARE(CommunicationScore::combine({}), 0);
        // Six equal values give that value back, whatever the weights.
        QCOMPARE(CommunicationScore::combine(Dictations::scoreWithValues({80, 80, 80, 80, 80, 80}, 0).dimensions), 80);
        // (99 + 15 * 1.2 + 15 * 1.1 + 15 + 15 * 1.2 + 15 * 0.8) / 6.3 = 28.3
        QCOMPARE(CommunicationScore::combine(Dictations::scoreWithValues({99, 15, 15, 15, 15, 15}, 0).dimensions), 28);
        double sum = 0;
        for (double w : CommunicationScore::weights())
            sum += w;
        // QCOMPARE compares doubles fuzzily, so rounding in the summed weights does not fail this
        // check.
        QCOMPARE(sum, 6.3);
        QCOMPARE(CommunicationScore::weights().value(CommDimension::vocabulary), 0.8);
    }

    void level_data()
    {
        QTest::addColumn<int>("overall");
        QTest::addColumn<int>("lowest");
        QTest::addColumn<int>("level");
        // The overall alone sets levels 1 to 5, starting at 35, 50, 64 and 76. Level 6 also needs
        // the third value at 75 or more. Level 7 needs overall 94 with that value at 85 or more;
        // at 93 it stays 6 however high that value is.
        QTest::newRow("34") << 34 << 99 << 1;
        QTest::newRow("35") << 35 << 99 << 2;
        QTest::newRow("49") << 49 << 99 << 2;
        QTest::newRow("50") << 50 << 99 << 3;
        QTest::newRow("63") << 63 << 99 << 3;
        QTest::newRow("64") << 64 << 99 << 4;
        QTest::newRow("75") << 75 << 99 << 4;
        QTest::newRow("76") << 76 << 99 << 5;
        QTest::newRow("85") << 85 << 99 << 5;
        QTest::newRow("86, lowest 75") << 86 << 75 << 6;
        QTest::newRow("86, lowest 74") << 86 << 74 << 5;
        QTest::newRow("94, lowest 85") << 94 << 85 << 7;
        QTest::newRow("94, lowest 84") << 94 << 84 << 6;
        QTest::newRow("93, lowest 90") << 93 << 90 << 6;
    }

    void level()
    {
        QFETCH(int, overall);
        QFETCH(int, lowest);
        QFETCH(int, level);
        QCOMPARE(Dictations::scoreWithValues({99, 99, lowest, 99, 99, 99}, overall).levelIndex(), level);
    }

    void levelWithoutDimensionsAboveEightyFive()
    {
        // With no dimensions there is no lowest value, and an overall of 95 reaches only level 5.
        CommunicationScore score;
        score.overall = 95;
        QCOMPARE(score.levelIndex(), 5);
    }

    void equalValuesKeepDimensionOrder()
    {
        // With all six values equal, both strongest and weakest keep the allCases order.
        const CommunicationScore score = Dictations::scoreWithValues({70, 70, 70, 70, 70, 70}, 70);
        const QList<CommDimension> order = CommDimensions::allCases();
        for (qsizetype i = 0; i < order.size(); ++i) {
            QCOMPARE(score.strongest()[i].dimension, order[i]);
            QCOMPARE(score.weakest()[i].dimension, order[i]);
        }
        const CommunicationScore mixed = Dictations::scoreWithValues({60, 80, 70, 80, 60, 70}, 70);
        // Fluency and concision tie at 80, and pace and clarity tie at 60. In each pair the
        // dimension earlier in allCases comes first.
        QCOMPARE(mixed.strongest().first().dimension, CommDimension::fluency);
        QCOMPARE(mixed.strongest()[1].dimension, CommDimension::concision);
        QCOMPARE(mixed.weakest().first().dimension, CommDimension::pace);
        QCOMPARE(mixed.weakest()[1].dimension, CommDimension::clarity);
    }

    void rawValues()
    {
        // Every dimension's raw value parses back to that dimension.
        for (CommDimension d : CommDimensions::allCases())
            QCOMPARE(CommDimensions::fromRawValue(CommDimensions::rawValue(d)), d);
        // "Pace", spelled the way a label is, is not accepted as a raw value.
        QVERIFY(!CommDimensions::fromRawValue(QStringLiteral("Pace")));
        QCOMPARE(CommDimensions::label(CommDimension::directness), QStringLiteral("Directness"));
    }
};

QTEST_GUILESS_MAIN(TestCommunicationScore)
#include "tst_communicationscore.moc"
