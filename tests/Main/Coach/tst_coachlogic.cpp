// The coach page's logic without widgets: its texts, drills, ladder, windows and progress groups.
#include "Data/Insights/Calendar.h"
#include "Data/Insights/SessionFigures.h"
#include "Data/Store/SessionStore.h"
#include "Main/Coach/CoachLoad.h"
#include "Main/Coach/CoachTexts.h"
#include "Main/Coach/DrillCatalogue.h"
#include "Main/Coach/LadderPersona.h"
#include "Main/Coach/ProgressMetric.h"
#include "support/Dictations.h"

#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <algorithm>

#include <limits>

namespace {

// Dimension values are read in the order pace, fluency, directness, concision, clarity,
// vocabulary, as the expected texts in the rows below show. The session count is set after the
// helper builds the score, defaulting to 5, so each row only states it when it matters.
CommunicationScore scoreOf(const QList<int> &values, int overall, int sessions = 5)
{
    CommunicationScore s = Dictations::scoreWithValues(values, overall);
    s.sessions = sessions;
    return s;
}

// Reduces a plan to its titles, so a single QStringList row checks both which drills were chosen
// and their order.
QStringList titles(const QList<PracticeExercise> &plan)
{
    QStringList out;
    for (const PracticeExercise &e : plan)
        out.append(e.title);
    return out;
}

// The third field is fixed at 1 because the evidence rows vary only the text and the count.
PatternCount pattern(const QString &text, int count)
{
    return PatternCount{text, count, 1};
}

// A fixed UTC moment keeps windows, history and grouping the same whatever the machine clock or
// zone.
const QDateTime now(QDate(2026, 3, 18), QTime(15, 30), Qt::UTC);

} // namespace

// Each foo_data slot declares columns and rows, and Qt Test then runs foo once per row: QFETCH
// reads a column and QTEST compares a value with the named column.
class TestCoachLogic : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void tiles_data()
    {
        QTest::addColumn<int>("sessions");
        QTest::addColumn<int>("overall");
        QTest::addColumn<std::optional<int>>("previous");
        QTest::addColumn<bool>("capped");
        QTest::addColumn<int>("period");
        QTest::addColumn<QString>("scoreCaption");
        QTest::addColumn<QString>("sessionsCaption");
        QTest::addColumn<QString>("chip");

        // With no previous overall there is nothing to compare, so the chip column expects an
        // empty string.
        QTest::newRow("none") << 0 << 0 << std::optional<int>() << false << int(CoachPeriod::month)
                              << "Preliminary read"
                              << "building your baseline"
                              << "";
        // Nineteen sessions still get the preliminary captions, while twenty switch to the
        // measured ones. The chip is 60 − 56 = 4, written with an up arrow and a plus sign.
        QTest::newRow("19 sessions") << 19 << 60 << std::optional<int>(56) << false << int(CoachPeriod::month)
                                     << "Preliminary read"
                                     << "building your baseline"
                                     << "▲ +4";
        // 60 − 64 = −4, so the chip gets the down arrow and keeps the minus sign.
        QTest::newRow("20 sessions") << 20 << 60 << std::optional<int>(64) << false << int(CoachPeriod::month)
                                     << "Measured from your speech"
                                     << "in the last 30 days"
                                     << "▼ -4";
        // An unchanged score (60 against 60) gives an empty chip. The period label is placed after
        // "in the last" exactly as it stands.
        QTest::newRow("all time") << 25 << 60 << std::optional<int>(60) << false << int(CoachPeriod::all)
                                  << "Measured from your speech"
                                  << "in the last All time"
                                  << "";
        // The evidence cap overrides the caption chosen by session count, even at 40 sessions.
        QTest::newRow("capped") << 40 << 48 << std::optional<int>() << true << int(CoachPeriod::week)
                                << "Held by evidence, dictate longer to unlock"
                                << "in the last 7 days"
                                << "";
    }
    void tiles()
    {
        QFETCH(int, sessions);
        QFETCH(int, overall);
        QFETCH(std::optional<int>, previous);
        QFETCH(bool, capped);
        QFETCH(int, period);
        CommunicationScore score;
        score.sessions = sessions;
        score.overall = overall;
        score.previousOverall = previous;
        score.evidenceCapped = capped;
        QTEST(CoachTexts::scoreCaption(score), "scoreCaption");
        QTEST(CoachTexts::sessionsCaption(sessions, CoachPeriod(period)), "sessionsCaption");
        // The chip is only built when a change exists; otherwise the row expects an empty string.
        const std::optional<int> change = CoachTexts::scoreChange(score);
        QTEST(change ? CoachTexts::chipText(*change) : QString(), "chip");
    }

    void levelsOutsideTheLadderAreSafe_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("name");
        // Levels 0 and 8 fall just outside the 1 to 7 ladder, and the int minimum checks that
        // clamping copes with the extreme value.
        QTest::newRow("0") << 0 << "";
        QTest::newRow("1") << 1 << "Hesitant Speaker";
        QTest::newRow("7") << 7 << "Master Communicator";
        QTest::newRow("8") << 8 << "";
        QTest::newRow("min") << std::numeric_limits<int>::min() << "";
    }
    void levelsOutsideTheLadderAreSafe()
    {
        QFETCH(int, level);
        QTEST(CoachTexts::levelName(level), "name");
        // Whatever the input, the clamped level stays inside 1 to 7.
        QVERIFY(CoachTexts::clampedLevel(level) >= 1 && CoachTexts::clampedLevel(level) <= 7);
        // A persona exists for a level exactly when that level has a name.
        QCOMPARE(LadderPersona::forLevel(level).has_value(), !CoachTexts::levelName(level).isEmpty());
        // Standing never marks a persona outside the ladder, and the top has no next target.
        int current = 0;
        int next = 0;
        // Each persona is tested against the row's level, so out-of-range levels must still
        // resolve to a single current persona.
        for (const LadderPersona &p : LadderPersona::all()) {
            current += LadderPersona::standing(p.level, level, 3) == LadderPersona::Standing::current;
            next += LadderPersona::standing(p.level, level, 3) == LadderPersona::Standing::next;
        }
        QCOMPARE(current, 1);
        // At the clamped top there is no next persona; everywhere else there is exactly one.
        QCOMPARE(next, CoachTexts::clampedLevel(level) == 7 ? 0 : 1);
    }

    void bandsAndChanges_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<std::optional<int>>("previous");
        QTest::addColumn<QString>("band");
        QTest::addColumn<QString>("change");
        // 75 is the lowest Strong value, 55 to 74 is Developing and 54 drops to Needs attention,
        // so this table pins both edges.
        QTest::newRow("75") << 75 << std::optional<int>() << "Strong"
                            << "";
        // An equal previous value gives no change text.
        QTest::newRow("74 same") << 74 << std::optional<int>(74) << "Developing"
                                 << "";
        QTest::newRow("55") << 55 << std::optional<int>() << "Developing"
                            << "";
        QTest::newRow("54") << 54 << std::optional<int>() << "Needs attention"
                            << "";
        // 70 → 62 shows as a down arrow with 8 and no sign, unlike the chip format above.
        QTest::newRow("fall") << 62 << std::optional<int>(70) << "Developing"
                              << "▼8";
        QTest::newRow("rise") << 70 << std::optional<int>(62) << "Developing"
                              << "▲8";
    }
    void bandsAndChanges()
    {
        QFETCH(int, value);
        QFETCH(std::optional<int>, previous);
        QTEST(CoachTexts::bandWord(CoachTexts::band(value)), "band");
        // The dimension is fixed at pace because band and change text depend only on the values.
        QTEST(CoachTexts::changeText(DimensionScore{CommDimension::pace, value, previous, {}}).value_or(QString()),
              "change");
    }

    void barWidth_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("track");
        QTest::addColumn<int>("width");
        // The value is treated as a percent of the track, so 50 of 200 is 100. Any result below 6
        // is raised to 6, including negative values, and anything above 100 is capped at the full
        // track.
        QTest::newRow("half") << 50 << 200 << 100;
        QTest::newRow("at least 6") << 1 << 200 << 6;
        QTest::newRow("over 100") << 250 << 200 << 200;
        QTest::newRow("negative") << -5 << 200 << 6;
    }
    void barWidth()
    {
        QFETCH(int, value);
        QFETCH(int, track);
        QTEST(CoachTexts::barWidth(value, track), "width");
    }

    void evidence_data()
    {
        QTest::addColumn<QList<PatternCount>>("crutch");
        QTest::addColumn<int>("dimension");
        QTest::addColumn<QString>("line");
        // The crutch lists are ordered by count, which lets the rows show which entry each
        // dimension quotes.
        const QList<PatternCount> withHedge{pattern("um", 9), pattern("i guess", 4), pattern("like", 3)};
        const QList<PatternCount> noHedge{pattern("um", 9), pattern("like", 3)};
        QTest::newRow("fluency") << withHedge << int(CommDimension::fluency) << "In your words, “um” shows up 9 times.";
        // Directness quotes the hedge "i guess" even though "um" is counted more often. When no
        // entry counts as a hedge, it falls back to the first entry.
        QTest::newRow("hedge") << withHedge << int(CommDimension::directness) << "You soften with “i guess” 4 times.";
        QTest::newRow("no hedge") << noHedge << int(CommDimension::directness) << "You soften with “um” 9 times.";
        // An empty crutch list gives no line, and pace never draws on crutch words.
        QTest::newRow("no crutch") << QList<PatternCount>() << int(CommDimension::directness) << "";
        QTest::newRow("pace") << withHedge << int(CommDimension::pace) << "";
    }
    void evidence()
    {
        QFETCH(QList<PatternCount>, crutch);
        QFETCH(int, dimension);
        SpeechPatterns patterns;
        patterns.crutchWords = crutch;
        QTEST(CoachTexts::evidenceLine(CommDimension(dimension), patterns).value_or(QString()), "line");
    }

    void evidenceFromExamples()
    {
        SpeechPatterns patterns;
        // Only the two word counts of the signature example are filled in, and the concision line
        // reports them as before and after.
        patterns.signature = SignatureExample{{}, {}, 40, 22};
        patterns.longestSentence = SpeechPatterns::Sentence{{}, 31};
        patterns.vocabulary = {pattern("budget", 7)};
        QCOMPARE(CoachTexts::evidenceLine(CommDimension::concision, patterns),
                 std::optional<QString>("One of yours went from 40 words to 22."));
        QCOMPARE(CoachTexts::evidenceLine(CommDimension::clarity, patterns),
                 std::optional<QString>("Your longest sentence ran 31 words."));
        QCOMPARE(CoachTexts::evidenceLine(CommDimension::vocabulary, patterns),
                 std::optional<QString>("Your most repeated word is “budget”, 7 times."));
    }

    void insight_data()
    {
        QTest::addColumn<CommunicationScore>("score");
        QTest::addColumn<QString>("text");
        // A score with no sessions gets the starter encouragement.
        QTest::newRow("empty") << CommunicationScore()
                               << "Dictate a little each day and Quillet will start reading your patterns back to you.";
        CommunicationScore up3 = scoreOf({60, 60, 70, 50, 80, 90}, 66);
        up3.previousOverall = 63;
        // Fluency goes from 55 to 60, a 5-point rise, while the overall rises 3 from 63 to 66, and
        // the overall trend sentence wins.
        up3.dimensions[1].previous = 55;
        QTest::newRow("up 3 and fluency up 5")
            << up3 << "You are trending toward clearer communication, up 3 points against the period before.";
        // Once the overall rise drops to 2, the trend sentence is skipped and fluency's rise is
        // spoken instead.
        CommunicationScore up2 = up3;
        up2.previousOverall = 64;
        QTest::newRow("up 2, fluency up 5") << up2 << "Your fluency is climbing. Filler is falling out of your speech.";
        // Directness and clarity share the lowest value of 50, and the earlier dimension in order
        // is named.
        CommunicationScore tied = scoreOf({80, 80, 50, 80, 50, 80}, 66);
        QTest::newRow("tie keeps dimension order")
            << tied
            << "Your steadiest opportunity right now is directness. A little focus there moves your whole score.";
        // Sessions alone are not enough: without dimensions the starter text is used.
        CommunicationScore noDimensions;
        noDimensions.sessions = 3; // a score that breaks its promise of six dimensions
        QTest::newRow("no dimensions")
            << noDimensions << "Dictate a little each day and Quillet will start reading your patterns back to you.";
    }
    void insight()
    {
        QFETCH(CommunicationScore, score);
        QTEST(CoachTexts::insightText(score), "text");
    }

    void ladderFooter_data()
    {
        QTest::addColumn<CommunicationScore>("score");
        QTest::addColumn<QString>("footer");
        QTest::newRow("no dictations") << CommunicationScore() << "";
        // An overall of 55 places the speaker at level 3. The footer names the two lowest
        // dimensions, fluency at 40 then clarity at 45.
        QTest::newRow("level 3") << scoreOf({80, 40, 70, 70, 45, 80}, 55)
                                 << "You communicate at level 3. To reach level 4, clear communicator, your "
                                    "highest-value work is fluency and clarity.";
        // When all values are equal, the first two dimensions in order are named.
        QTest::newRow("all equal") << scoreOf({60, 60, 60, 60, 60, 60}, 60)
                                   << "You communicate at level 3. To reach level 4, clear communicator, your "
                                      "highest-value work is pace and fluency.";
        // At 95 everywhere, the top-of-ladder text replaces the next-level advice.
        QTest::newRow("top") << scoreOf({95, 95, 95, 95, 95, 95}, 95)
                             << "You are at the top of the ladder. The work now is holding every area steady.";
        CommunicationScore broken;
        broken.sessions = 2;
        broken.overall = 40;
        // Without dimensions there is nothing to name, so no footer is given even with sessions
        // and an overall.
        QTest::newRow("no dimensions") << broken << "";
    }
    void ladderFooter()
    {
        QFETCH(CommunicationScore, score);
        QTEST(CoachTexts::ladderFooter(score).value_or(QString()), "footer");
    }

    void personasBestFirst()
    {
        // The rank follows the list position, while the title is looked up by the persona's level,
        // so both orders are pinned here.
        const QList<LadderPersona> &all = LadderPersona::all();
        QCOMPARE(all.size(), 7);
        for (qsizetype i = 0; i < all.size(); ++i) {
            QCOMPARE(all[i].rank(), int(i) + 1);
            QCOMPARE(all[i].title(), CommunicationScore::levelNames().at(all[i].level - 1));
        }
        QCOMPARE(all.last().example,
                 QStringLiteral("I, um, I guess maybe we could, sort of, I do not know, try something."));
        // The persona one level above the speaker's level is the next target.
        QCOMPARE(LadderPersona::standing(2, 1, 4), LadderPersona::Standing::next);
        // A third argument of zero gives no standing, even for the speaker's own level.
        QCOMPARE(LadderPersona::standing(1, 1, 0), LadderPersona::Standing::none);
    }

    void plan_data()
    {
        QTest::addColumn<CommunicationScore>("score");
        QTest::addColumn<QStringList>("titles");
        // With no dictations the plan is the two general drills alone.
        QTest::newRow("no dictations") << CommunicationScore()
                                       << QStringList{"30 second summary", "Say it again in fewer words"};
        // The two weakest dimensions, concision at 40 and fluency at 45, lead the plan. The
        // concision drill is not repeated among the general drills that follow.
        QTest::newRow("concision weakest")
            << scoreOf({60, 45, 70, 40, 80, 90}, 60)
            << QStringList{"Say it again in fewer words", "Pause instead of um", "30 second summary"};
        // On a tie the first two dimensions in order are chosen, followed by both general drills.
        QTest::newRow("all equal") << scoreOf({60, 60, 60, 60, 60, 60}, 60)
                                   << QStringList{"Find a steady pace", "Pause instead of um", "30 second summary",
                                                  "Say it again in fewer words"};
        // Clarity at 40 and vocabulary at 41 are the lowest, so their drills come first.
        QTest::newRow("clarity and vocabulary") << scoreOf({80, 80, 80, 80, 40, 41}, 60)
                                                << QStringList{"Break long sentences", "Reach for a new word",
                                                               "30 second summary", "Say it again in fewer words"};
    }
    void plan()
    {
        QFETCH(CommunicationScore, score);
        const QList<PracticeExercise> plan = DrillCatalogue::plan(score);
        QTEST(titles(plan), "titles");
        // If the set of ids is as large as the plan, no drill appears twice.
        QSet<QString> ids;
        for (const PracticeExercise &e : plan)
            ids.insert(e.id);
        QCOMPARE(ids.size(), plan.size());
    }

    void drillIds()
    {
        // Concision is the one dimension whose drill id differs from its raw value.
        QCOMPARE(DrillCatalogue::drill(CommDimension::concision).id, QStringLiteral("fewerWords"));
        for (CommDimension d : CommDimensions::allCases()) {
            if (d != CommDimension::concision)
                QCOMPARE(DrillCatalogue::drill(d).id, CommDimensions::rawValue(d));
        }
        // The pace drill carries no example.
        QVERIFY(!DrillCatalogue::drill(CommDimension::pace).example);
        QCOMPARE(*DrillCatalogue::drill(CommDimension::directness).example,
                 QStringLiteral("Instead of “So I was just thinking that maybe…”, say “I recommend we move the "
                                "meeting to Friday.”"));
    }

    void pace_data()
    {
        QTest::addColumn<int>("words");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        // 86 words in 30 seconds is 86 × 60 / 30 = 172 words per minute.
        QTest::newRow("86 in 30") << 86 << 30.0 << "172 wpm";
        // 241 × 60 / 120 = 120.5, which rounds up to 121.
        QTest::newRow("half rounds away") << 241 << 120.0 << "121 wpm";
        // Zero, negative, NaN, infinite and vanishingly small durations all give the dash. For
        // 1e-300 seconds the rate is finite but enormous, and it is still refused.
        QTest::newRow("no duration") << 10 << 0.0 << "–";
        QTest::newRow("negative") << 10 << -3.0 << "–";
        // Zero words also gives the dash, even with a valid duration.
        QTest::newRow("no words") << 0 << 10.0 << "–";
        QTest::newRow("nan") << 10 << std::numeric_limits<double>::quiet_NaN() << "–";
        QTest::newRow("infinite") << 10 << std::numeric_limits<double>::infinity() << "–";
        QTest::newRow("tiny duration") << 10 << 1e-300 << "–";
    }
    void pace()
    {
        QFETCH(int, words);
        QFETCH(double, seconds);
        QTEST(CoachTexts::paceText(words, seconds), "text");
    }

    void listening_data()
    {
        QTest::addColumn<double>("elapsed");
        QTest::addColumn<QString>("text");
        QTest::newRow("start") << 0.0 << "Listening, 0s";
        // Elapsed seconds are truncated, so 9.99 shows as 9, and NaN shows as 0.
        QTest::newRow("9.99") << 9.99 << "Listening, 9s";
        QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << "Listening, 0s";
    }
    void listening()
    {
        QFETCH(double, elapsed);
        QTEST(CoachTexts::listeningText(elapsed), "text");
    }

    void windows()
    {
        const Calendar calendar(QTimeZone(QByteArrayLiteral("UTC")));
        const CoachLoad::Window current = CoachLoad::currentWindow(CoachPeriod::week, now, calendar);
        const CoachLoad::Window previous = CoachLoad::previousWindow(CoachPeriod::week, now, calendar);
        // A dictation exactly 7 days old belongs to the current window, not the previous one.
        QCOMPARE(current.from, std::optional<QDateTime>(now.addDays(-7)));
        // The current window has no end, so it includes everything up to and after now.
        QCOMPARE(current.to, std::nullopt);
        // The previous week covers the seven days before the current one and ends exactly where it
        // begins, leaving no gap and no overlap.
        QCOMPARE(previous.from, std::optional<QDateTime>(now.addDays(-14)));
        QCOMPARE(previous.to, current.from);
        // For a quarter, the previous window reaches 180 days back.
        QCOMPARE(CoachLoad::previousWindow(CoachPeriod::quarter, now, calendar).from,
                 std::optional<QDateTime>(now.addDays(-180)));
        // All time has no bounds in either window.
        QCOMPARE(CoachLoad::currentWindow(CoachPeriod::all, now, calendar), CoachLoad::Window());
        QCOMPARE(CoachLoad::previousWindow(CoachPeriod::all, now, calendar), CoachLoad::Window());
    }

    void aLoadIsWhatTheWholeRecordsGive_data()
    {
        QTest::addColumn<int>("period");
        QTest::newRow("week") << int(CoachPeriod::week);
        QTest::newRow("quarter") << int(CoachPeriod::quarter);
        QTest::newRow("all") << int(CoachPeriod::all);
    }
    void aLoadIsWhatTheWholeRecordsGive()
    {
        // The load reads only the columns it needs, once, out of date order for All time: it must
        // give what reading every record whole, in date order, and measuring it gives.
        QFETCH(int, period);
        // The temporary directory and the database inside it are deleted when the test ends.
        QTemporaryDir dir;
        SessionStore store(dir.filePath(QStringLiteral("quillet.sqlite")));
        // 400 generated dictations are placed before now.
        QList<DictationSession> rows = Dictations::history(now, 400);
        // Dictations sharing a moment, equally trimmed by cleanup and equally long: which comes
        // first decides the example and the longest sentence shown.
        const QString fillers = QStringLiteral("um uh er ah ").repeated(5);
        // Forty moments, nine days apart, reach 351 days back, so every period has tied dictations
        // inside it. Each moment gets two trimmed dictations and two padded ones.
        for (int i = 0; i < 40; ++i) {
            const QDateTime at = now.addDays(-i * 9).addSecs(-600);
            for (const QString &word : {QStringLiteral("first"), QStringLiteral("second")}) {
                DictationSession cut = Dictations::make(fillers + word + QStringLiteral(" we ship today"),
                                                        word + QStringLiteral(" we ship today."), at);
                cut.cleanupApplied = true;
                rows.append(cut);
                // Each padded dictation has 59 words after its leading word, so the tied pairs
                // match in length.
                rows.append(Dictations::make(QStringLiteral("x"), word + u' ' + Dictations::padding(59, i) + u'.', at));
            }
        }
        // Saved out of date order, so the table's own order is not the date order.
        std::reverse(rows.begin(), rows.begin() + rows.size() / 2);
        for (const DictationSession &s : std::as_const(rows))
            store.save(s);

        const Calendar calendar(QTimeZone(QByteArrayLiteral("UTC")));
        const CoachLoad::Window current = CoachLoad::currentWindow(CoachPeriod(period), now, calendar);
        const CoachLoad::Window previous = CoachLoad::previousWindow(CoachPeriod(period), now, calendar);
        // This is the reference path: fetch whole sessions in the current window and measure them.
        const QList<DictationSession> sessions = store.fetchSessions(current.from, current.to);
        const QList<SessionFigures> figures = SessionFigures::measure(sessions);
        // With ten or fewer sessions the comparison below would prove little.
        QVERIFY(sessions.size() > 10);

        const CoachLoad load = CoachLoad::run(store, CoachPeriod(period), now, calendar);
        QCOMPARE(load.sessions, int(sessions.size()));
        // For All time the current figures also serve as the previous figures, since both windows
        // are unbounded.
        QCOMPARE(load.score, CommunicationScore::build(figures, CoachPeriod(period) == CoachPeriod::all
                                                                    ? figures
                                                                    : SessionFigures::measure(store.fetchSessions(
                                                                        previous.from, previous.to))));
        QCOMPARE(load.progress, ProgressMetrics::groups(figures, CoachPeriod(period), calendar));
        QCOMPARE(load.patterns, SpeechPatterns::build(sessions));
    }

    void progressGroups_data()
    {
        QTest::addColumn<int>("period");
        QTest::addColumn<QList<QDateTime>>("times");
        QTest::addColumn<QList<QDateTime>>("starts");
        // The minutes in this time check that groups start at midnight, not at the first
        // dictation.
        const QDateTime day(QDate(2026, 3, 10), QTime(9, 15), Qt::UTC);
        const auto at = [](int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(0, 0), Qt::UTC); };
        // A week groups by day, so three times on the same day form one group.
        QTest::newRow("one day") << int(CoachPeriod::week) << QList<QDateTime>{day, day.addSecs(60), day.addSecs(3600)}
                                 << QList<QDateTime>{at(2026, 3, 10)};
        // A month also groups by day, and two days apart gives two groups.
        QTest::newRow("two days") << int(CoachPeriod::month) << QList<QDateTime>{day, day.addDays(2)}
                                  << QList<QDateTime>{at(2026, 3, 10), at(2026, 3, 12)};
        // 10 March 2026 is a Tuesday; weeks start on Sunday in en_US.
        QTest::newRow("one week") << int(CoachPeriod::quarter) << QList<QDateTime>{day, day.addDays(2)}
                                  << QList<QDateTime>{at(2026, 3, 8)};
        // All time groups by month. The first two times share a month, and the third lands three
        // months later.
        QTest::newRow("months") << int(CoachPeriod::all)
                                << QList<QDateTime>{day.addMonths(-3), day.addMonths(-3).addDays(1), day}
                                << QList<QDateTime>{at(2025, 12, 1), at(2026, 3, 1)};
    }
    void progressGroups()
    {
        QFETCH(int, period);
        QFETCH(QList<QDateTime>, times);
        QList<DictationSession> sessions;
        for (const QDateTime &t : times)
            sessions.append(Dictations::make(QStringLiteral("um so we should probably ship the report on friday ")
                                                 + Dictations::padding(30),
                                             QString(), t));
        // Grouping uses UTC, so group starts are compared as UTC midnights.
        const QList<ProgressGroup> groups = ProgressMetrics::groups(
            SessionFigures::measure(sessions), CoachPeriod(period), Calendar(QTimeZone(QByteArrayLiteral("UTC"))));
        QList<QDateTime> starts;
        for (const ProgressGroup &g : groups)
            starts.append(g.start);
        QTEST(starts, "starts");
        // Each point is the score of its group alone.
        const QList<ProgressPoint> pace = ProgressMetrics::series(groups, ProgressMetric::pace);
        // The series has one point per group.
        QCOMPARE(pace.size(), groups.size());
        // The empty second argument to build means no previous figures are used.
        QCOMPARE(pace.last().value,
                 ProgressMetrics::value(ProgressMetric::pace,
                                        CommunicationScore::build(QList<DictationSession>{sessions.last()}, {})));
    }

    void metricNames()
    {
        // Seven metrics can be selected, and the overall one carries its own label.
        QCOMPARE(ProgressMetrics::allCases().size(), 7);
        QCOMPARE(ProgressMetrics::label(ProgressMetric::overall), QStringLiteral("Quill Score"));
        // Raw values are matched case for case, so "Clarity" finds nothing.
        QCOMPARE(ProgressMetrics::fromRawValue(QStringLiteral("clarity")), std::optional(ProgressMetric::clarity));
        QCOMPARE(ProgressMetrics::fromRawValue(QStringLiteral("Clarity")), std::nullopt);
        // A default score reads as 0 for a dimension metric.
        QCOMPARE(ProgressMetrics::value(ProgressMetric::fluency, CommunicationScore()), 0);
    }
};

// The test runs without a GUI application. The moc include is needed because the Q_OBJECT class is
// declared in this .cpp file.
QTEST_GUILESS_MAIN(TestCoachLogic)
#include "tst_coachlogic.moc"
