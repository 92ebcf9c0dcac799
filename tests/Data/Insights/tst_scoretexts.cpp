/*
 * Checks the English text that CommunicationScore builds from its six dimension values: level
 * names and archetypes, the strengths and areas-to-improve sentences, the overall read and the
 * evidence note. Each score comes from Dictations::scoreWithValues with explicit values and an
 * overall figure, so each row ties the text to known numbers. Read together, the rows fix the
 * dimension order as pace, fluency, directness, concision, clarity and vocabulary.
 */
#include "Data/Insights/CommunicationScore.h"
#include "support/Dictations.h"

#include <QTest>

class TestScoreTexts : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // There are seven level names and seven archetypes, and the first two archetypes share the
    // same text.
    void levelNamesAndArchetypes()
    {
        QCOMPARE(CommunicationScore::levelNames().size(), 7);
        QCOMPARE(CommunicationScore::archetypes().size(), 7);
        QCOMPARE(CommunicationScore::levelNames().first(), QStringLiteral("Hesitant Speaker"));
        QCOMPARE(CommunicationScore::levelNames().at(5), QStringLiteral("Compelling Communicator"));
        QCOMPARE(CommunicationScore::archetypes().at(0), CommunicationScore::archetypes().at(1));
        QCOMPARE(CommunicationScore::archetypes().at(3), QStringLiteral("Clear Explainer"));
        QCOMPARE(CommunicationScore::archetypes().last(), QStringLiteral("Master Communicator"));
    }

    void strengthsAndAreas_data()
    {
        QTest::addColumn<QList<int>>("values");
        QTest::addColumn<QString>("strengths");
        QTest::addColumn<QString>("areas");
        // Strengths are at most two values of 70 or more, highest first: 90 directness, then 82
        // pace, while 71 fluency is left out. Areas are at most two values under 70, lowest first,
        // and the three tied 60s give the first two in dimension order.
        QTest::newRow("two of each, ties in dimension order")
            << QList<int>{82, 71, 90, 60, 60, 60}
            << "Your directness and pace are holding up well. That is a real foundation to build on."
            << "Your biggest room to grow is in concision and clarity. Small changes there move your whole score.";
        // 70 itself counts as a strength and 69 does not. Areas run lowest first, so 20 vocabulary
        // comes before 30 clarity.
        QTest::newRow("70 is a strength, 69 an area")
            << QList<int>{70, 69, 50, 40, 30, 20}
            << "Your pace is holding up well. That is a real foundation to build on."
            << "Your biggest room to grow is in vocabulary and clarity. Small changes there move your whole score.";
        // With only one value under 70, a single area is named. Of the five tied 99s, the first
        // two in dimension order become the strengths.
        QTest::newRow("one area") << QList<int>{99, 99, 99, 99, 99, 69}
                                  << "Your pace and fluency are holding up well. That is a real foundation to build on."
                                  << "Your biggest room to grow is in vocabulary. Small changes there move your whole "
                                     "score.";
        // No value reaches 70, so the fixed no-strength sentence appears, and the tie at 15 names
        // the first two dimensions, pace and fluency.
        QTest::newRow("no strength")
            << QList<int>{15, 15, 15, 15, 15, 15}
            << "No single area is standing out as a strength yet. Keep dictating and one will."
            << "Your biggest room to grow is in pace and fluency. Small changes there move your whole score.";
        // With every value at 70 there is no area, so the fixed sentence for that case appears.
        QTest::newRow("no area") << QList<int>{70, 70, 70, 70, 70, 70}
                                 << "Your pace and fluency are holding up well. That is a real foundation to build on."
                                 << "Nothing is clearly holding you back right now. Your job is to keep every area "
                                    "steady.";
    }

    void strengthsAndAreas()
    {
        QFETCH(QList<int>, values);
        QFETCH(QString, strengths);
        QFETCH(QString, areas);
        const CommunicationScore score = Dictations::scoreWithValues(values, 70);
        QCOMPARE(score.strengths(), strengths);
        QCOMPARE(score.areasToImprove(), areas);
    }

    void overallRead_data()
    {
        QTest::addColumn<QList<int>>("values");
        QTest::addColumn<int>("overall");
        QTest::addColumn<QString>("read");
        // The read names the level in lower case after "a", then the highest and the lowest
        // dimension. With all values equal, both fall on the first dimension, pace.
        QTest::newRow("all equal: pace both ways")
            << QList<int>{60, 60, 60, 60, 60, 60} << 60
            << "You are a developing communicator. Your pace is your strongest suit, and your best opportunity is "
               "pace. Lifting that one would move you toward the next level.";
        // An overall of 95 gives the last level, and the read still ends by pointing to the next
        // level. The lowest is the first 90, fluency; the highest is 99, directness.
        QTest::newRow("level 7 still points onward")
            << QList<int>{95, 90, 99, 90, 90, 90} << 95
            << "You are a master communicator. Your directness is your strongest suit, and your best opportunity is "
               "fluency. Lifting that one would move you toward the next level.";
        // An overall of 16 gives the first level. The highest is fluency at 20, and the lowest is
        // the first 15, pace.
        QTest::newRow("level 1") << QList<int>{15, 20, 15, 15, 15, 15} << 16
                                 << "You are a hesitant speaker. Your fluency is your strongest suit, and your best "
                                    "opportunity is pace. Lifting that one would move you toward the next level.";
    }

    void overallRead()
    {
        QFETCH(QList<int>, values);
        QFETCH(int, overall);
        QFETCH(QString, read);
        QCOMPARE(Dictations::scoreWithValues(values, overall).overallRead(), read);
    }

    void evidenceNote()
    {
        CommunicationScore score = Dictations::scoreWithValues({80, 80, 80, 80, 80, 80}, 63);
        score.substantialSessions = 3;
        score.substantialWords = 250;
        // Without evidenceCapped there is no note, even with counts set.
        QVERIFY(!score.evidenceNote());
        // Once capped, the note states the substantial session and word counts.
        score.evidenceCapped = true;
        QCOMPARE(score.evidenceNote().value_or(QString()),
                 QStringLiteral("Scored on 3 sustained dictations, 250 words. More sustained speech unlocks the "
                                "levels above."));
        // Plain digits, never grouped.
        score.substantialWords = 12345;
        QVERIFY(score.evidenceNote()->contains(QStringLiteral(" 12345 words.")));
    }
};

QTEST_GUILESS_MAIN(TestScoreTexts)
#include "tst_scoretexts.moc"
