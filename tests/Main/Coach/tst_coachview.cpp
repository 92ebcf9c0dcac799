// The coach page over a real store: what each kind of history shows, the period picker, the
// newest-load-wins rule, and the practice sheet opened from the plan.
#include "Data/Store/SessionStore.h"
#include "Main/Charts/RadarChart.h"
#include "Main/Charts/TimeSeriesChart.h"
#include "Main/Coach/CoachTexts.h"
#include "Main/Coach/CoachView.h"
#include "Main/Coach/PracticeSheet.h"
#include "Main/Coach/ProgressCard.h"
#include "Main/Widgets/SegmentedControl.h"
#include "Main/Widgets/Tile.h"
#include "support/Dictations.h"
#include "support/PageRig.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

/// A made-up word of letters only, different for every n.
QString word(int n)
{
    // Builds the word by writing n in mixed radix from the low end, a consonant digit (base 14)
    // then a vowel digit (base 5), and ends it with "n". The do-while gives n = 0 one pair, "ban".
    // Example, n = 1000: 1000 % 14 = 6 gives "m", 71 % 5 = 1 gives "e", 14 % 14 = 0 gives "b", 1 %
    // 5 = 1 gives "e", so "meben". Different n give different digit strings, so different words.
    static const QString consonants = QStringLiteral("bdfgklmnprstvz");
    static const QString vowels = QStringLiteral("aeiou");
    QString w;
    do {
        w += consonants.at(n % consonants.size());
        n /= int(consonants.size());
        w += vowels.at(n % vowels.size());
        n /= int(vowels.size());
    } while (n > 0);
    return w + QStringLiteral("n");
}

/// Short, direct sentences at a steady pace, every word different: `count` sentences of five words.
DictationSession speakClearly(int i, const QDateTime &when, int count)
{
    QStringList raw;
    // Word index (i * count + k) * 5 + j + 1000 is different for each session i, sentence k and
    // slot j while count stays the same. So no word repeats within a session or across sessions of
    // one fixture. Starting at 1000 keeps every word at two letter pairs or more.
    for (int k = 0; k < count; ++k) {
        QStringList words;
        for (int j = 0; j < 5; ++j)
            words.append(word((i * count + k) * 5 + j + 1000));
        raw.append(words.join(u' ') + u'.');
    }
    DictationSession s = Dictations::make(raw.join(u' '), QString(), when);
    // The duration is set from the real word count, so the stated pace below holds for any count:
    // 60000 / 400 = 150.
    s.durationMs = s.wordCount * 400; // 150 words a minute
    s.wordsPerMinute = 150;
    return s;
}

// Twenty sentences of five words, so 100 words a session.
DictationSession strong(int i, const QDateTime &when)
{
    return speakClearly(i, when, 20);
}

/// As clear, but too little speech to be trusted with a high score.
DictationSession brief(int i, const QDateTime &when)
{
    // Twenty words a session; the "strong but brief" row expects 24 of these to reach only level
    // 3.
    return speakClearly(i, when, 4);
}

/// Filler, hedges, repeats and one long run-on sentence, rushed.
DictationSession weak(int, const QDateTime &when)
{
    const QString raw = QStringLiteral(
        "um so like i think basically we should um you know kind of maybe ship the the report and and um like i "
        "guess we could sort of try it and then and then we um like maybe do the thing and the thing and um yeah");
    DictationSession s = Dictations::make(raw, QString(), when);
    // Six seconds for the whole passage, so words per minute is wordCount / (6000 / 60000) =
    // wordCount * 10, consistent with durationMs.
    s.durationMs = 6000;
    s.wordsPerMinute = double(s.wordCount) * 10;
    return s;
}

// Unlike the other fixtures, leaves duration and pace as Dictations::make sets them; only the
// padding arguments change with i.
DictationSession plain(int i, const QDateTime &when)
{
    return Dictations::make(QStringLiteral("um so the meeting moved to friday and the notes are in the shared folder ")
                                + Dictations::padding(20, i * 20),
                            QString(), when);
}

using Maker = DictationSession (*)(int, const QDateTime &);

// isVisibleTo the page's window also counts a hidden ancestor, so a child under any hidden
// container drops out even if it is not hidden itself.
template <typename T>
QList<T *> visible(const QWidget *root, const QString &name)
{
    QList<T *> out;
    for (T *w : root->findChildren<T *>(name)) {
        if (w->isVisibleTo(root->window()))
            out.append(w);
    }
    return out;
}

// Keeps findChildren order, visible labels only; the tests compare these lists in order.
QStringList texts(const QWidget *root, const QString &name)
{
    QStringList out;
    for (QLabel *l : visible<QLabel>(root, name))
        out.append(l->text());
    return out;
}

// Gives an empty string when the tile has no note or the note is hidden, so an absent note
// compares equal to an empty expectation.
QString tileNote(const Tile *tile)
{
    auto *note = tile->findChild<QLabel *>(QStringLiteral("tileNote"));
    return note && !note->isHidden() ? note->text() : QString();
}

/// The persona titles that carry a badge with `text`.
QList<int> personasWith(const QWidget *page, const QString &text)
{
    // Each matching card's accessible name is looked up in levelNames and turned into a 1-based
    // level. A name not in the list gives -1 + 1 = 0, and a card with two matching badges is
    // listed twice.
    QList<int> levels;
    for (QWidget *card : page->findChildren<QWidget *>(QStringLiteral("personaCard"))) {
        for (QLabel *badge : card->findChildren<QLabel *>(QStringLiteral("personaBadge"))) {
            if (badge->text() == text)
                levels.append(CommunicationScore::levelNames().indexOf(card->accessibleName()) + 1);
        }
    }
    return levels;
}

} // namespace

// Registers the function pointer type so it can be a QTest data column and come back through
// QFETCH.
Q_DECLARE_METATYPE(Maker)

class TestCoachView : public QObject
{
    Q_OBJECT
private:
    /// Waits until none of the page's reads is out (its newest result is on the page).
    static void waitForLoad(QSignalSpy &loaded)
    {
        // Allows up to 20 seconds, then clears the spy so the next wait needs a new loaded signal
        // instead of passing on an old one.
        QTRY_VERIFY_WITH_TIMEOUT(loaded.count() > 0, 20000);
        loaded.clear();
    }

    /// A shown page whose first load is in.
    static std::unique_ptr<CoachView> loadedPage(PageRig &rig)
    {
        auto page = std::make_unique<CoachView>(rig.context());
        page->resize(1360, 860);
        page->show();
        // The spy is attached before reload so the first loaded signal cannot be missed.
        QSignalSpy loaded(page.get(), &CoachView::loaded);
        page->reload();
        // Without a store there is no wait here; the test without one checks isLoaded itself.
        if (rig.store())
            waitForLoad(loaded);
        return page;
    }

    static void seed(PageRig &rig, Maker make, int count, int daysBack = 25)
    {
        // Session i is dated (i % daysBack) days, one hour and i minutes before now. With daysBack
        // 25, i = 26 lands one day, one hour and 26 minutes back. The hour and the minutes keep
        // every time before now and distinct. The default 25 keeps all seeds inside the 30-day
        // period.
        for (int i = 0; i < count; ++i)
            rig.store()->save(make(i, rig.now().addSecs(-qint64(i % daysBack) * 86400 - 3600 - i * 60)));
    }

private Q_SLOTS:
    void whatEachHistoryShows_data()
    {
        // level -1 leaves the level unpinned and an empty scoreNote skips the exact caption check;
        // neither is read for the empty history, which returns earlier.
        QTest::addColumn<Maker>("make");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("sessionsNote");
        QTest::addColumn<QString>("scoreNote");
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("insight");

        // Only the empty history pins its insight text; filled rows check the insight against
        // CoachTexts::insightText instead.
        QTest::newRow("no dictations") << Maker(nullptr) << 0 << "building your baseline"
                                       << "" << 0
                                       << "Dictate a little each day and Quillet will start reading your patterns "
                                          "back to you.";
        QTest::newRow("preliminary") << Maker(&plain) << 5 << "building your baseline"
                                     << "Preliminary read" << -1 << "";
        QTest::newRow("measured") << Maker(&plain) << 20 << "in the last 30 days"
                                  << "" << -1 << "";
        QTest::newRow("strong speaker") << Maker(&strong) << 30 << "in the last 30 days"
                                        << "Held by evidence, dictate longer to unlock" << 6 << "";
        QTest::newRow("master speaker") << Maker(&strong) << 60 << "in the last 30 days"
                                        << "Measured from your speech" << 7 << "";
        QTest::newRow("strong but brief") << Maker(&brief) << 24 << "in the last 30 days"
                                          << "Held by evidence, dictate longer to unlock" << 3 << "";
        QTest::newRow("weak speaker") << Maker(&weak) << 24 << "in the last 30 days"
                                      << "Measured from your speech" << 1 << "";
    }
    void whatEachHistoryShows()
    {
        QFETCH(Maker, make);
        QFETCH(int, count);
        PageRig rig;
        if (make)
            seed(rig, make, count);
        auto page = loadedPage(rig);
        // The expected score is built straight from the store: the last 30 days, and the 30 days
        // before them as the comparison period. The page must show exactly this score.
        const CommunicationScore expected =
            CommunicationScore::build(rig.store()->fetchSessions(rig.now().addDays(-30), std::nullopt),
                                      rig.store()->fetchSessions(rig.now().addDays(-60), rig.now().addDays(-30)));
        QCOMPARE(page->shown().score, expected);

        auto *scoreTile = page->findChild<Tile *>(QStringLiteral("scoreTile"));
        auto *levelTile = page->findChild<Tile *>(QStringLiteral("levelTile"));
        auto *sessionsTile = page->findChild<Tile *>(QStringLiteral("sessionsTile"));
        auto *trendTile = page->findChild<Tile *>(QStringLiteral("trendTile"));
        // The sessions tile counts every seeded session, since all are dated inside the last 30
        // days.
        QCOMPARE(sessionsTile->valueLabel()->text(), QString::number(count));
        QTEST(tileNote(sessionsTile), "sessionsNote");
        // Nothing before the seeded month: no trend anywhere.
        QCOMPARE(trendTile->valueLabel()->text(), QStringLiteral("–"));
        QCOMPARE(tileNote(trendTile), QStringLiteral("needs a previous period"));
        // With no previous period the score tile shows no change chip.
        QVERIFY(scoreTile->chip()->isHidden());

        const QStringList focus = texts(page.get(), QStringLiteral("priorityTitle"));
        const QString insight = page->findChild<QLabel *>(QStringLiteral("insightText"))->text();
        // The empty history takes its own branch and returns. It shows dashes, no persona badges
        // and no focus list, one empty-state line for each of four sections, and the two default
        // drills.
        if (count == 0) {
            QCOMPARE(scoreTile->valueLabel()->text(), QStringLiteral("–"));
            QCOMPARE(levelTile->valueLabel()->text(), QStringLiteral("–"));
            QVERIFY(personasWith(page.get(), QStringLiteral("You are here")).isEmpty());
            QVERIFY(personasWith(page.get(), QStringLiteral("Next target")).isEmpty());
            QVERIFY(focus.isEmpty());
            QCOMPARE(texts(page.get(), QStringLiteral("emptyState")),
                     (QStringList{"Dictate a few times and your full snapshot appears here.",
                                  "Your priorities appear once there is speech to read.",
                                  "Your profile forms as you dictate.",
                                  "Two or more points in this period draw the line. Keep dictating."}));
            QTEST(insight, "insight");
            QCOMPARE(texts(page.get(), QStringLiteral("drillTitle")),
                     (QStringList{"30 second summary", "Say it again in fewer words"}));
            return;
        }

        QFETCH(int, level);
        // The level is checked only for rows that name one, so the fixture stays the speaker it
        // claims to be.
        if (level > 0)
            QCOMPARE(expected.levelIndex(), level); // the fixture is the speaker it claims to be
        QCOMPARE(scoreTile->valueLabel()->text(), QString::number(expected.overall));
        QCOMPARE(tileNote(scoreTile), CoachTexts::scoreCaption(expected));
        QFETCH(QString, scoreNote);
        // The caption always matches CoachTexts; rows that give one also pin its exact words.
        if (!scoreNote.isEmpty())
            QCOMPARE(tileNote(scoreTile), scoreNote);
        QCOMPARE(levelTile->valueLabel()->text(), QStringLiteral("Level ") + QString::number(expected.levelIndex()));
        QCOMPARE(tileNote(levelTile), CommunicationScore::levelNames().at(expected.levelIndex() - 1));
        // Exactly one persona is marked as current and the following one as the target; at level 7
        // no card is a target.
        QCOMPARE(personasWith(page.get(), QStringLiteral("You are here")), QList<int>{expected.levelIndex()});
        QCOMPARE(personasWith(page.get(), QStringLiteral("Next target")),
                 expected.levelIndex() == 7 ? QList<int>() : QList<int>{expected.levelIndex() + 1});

        // The focus titles are the first three of weakest(), in that order.
        QStringList weakest;
        for (const DimensionScore &d : expected.weakest().mid(0, 3))
            weakest.append(CoachTexts::focusTitle(d.dimension));
        QCOMPARE(focus, weakest);
        QCOMPARE(texts(page.get(), QStringLiteral("dimensionName")),
                 (QStringList{"Pace", "Fluency", "Directness", "Clarity", "Concision", "Vocabulary"}));
        QCOMPARE(insight, CoachTexts::insightText(expected));
        QVERIFY(page->findChild<RadarChart *>(QStringLiteral("profileRadar")));
        // The profile note shows for 19 sessions or fewer and is absent above that. Among these
        // rows only the 5-session one has it.
        QCOMPARE(texts(page.get(), QStringLiteral("profileNote")).size(), count <= 19 ? 1 : 0);
    }

    void theFixturesSpeakAsNamed()
    {
        // The strong and weak fixtures above stay what they claim: a weak speaker's fluency evidence
        // quotes their own filler.
        PageRig rig;
        // Twenty-four weak sessions. The evidence lines are joined with "|" so a failure prints
        // all of them.
        seed(rig, &weak, 24);
        auto page = loadedPage(rig);
        const QStringList evidence = texts(page.get(), QStringLiteral("priorityEvidence"));
        QVERIFY2(evidence.join(u'|').contains(QStringLiteral("“um”")), qPrintable(evidence.join(u'|')));
    }

    void aPeriodAgainstTheOneBefore()
    {
        PageRig rig;
        // Weak last week, strong this week: a rise, shown on the 7-day period only.
        for (int i = 0; i < 6; ++i) {
            // Six weak sessions eight days back and six strong ones one day back, an hour apart
            // each. The week period takes the strong six and has the weak six as the period
            // before.
            rig.store()->save(weak(i, rig.now().addDays(-8).addSecs(-i * 3600)));
            rig.store()->save(strong(i, rig.now().addDays(-1).addSecs(-i * 3600)));
        }
        auto page = loadedPage(rig);
        // This spy is made after the first load, so it counts only the load started by the picker.
        QSignalSpy loaded(page.get(), &CoachView::loaded);
        page->findChild<SegmentedControl *>(QStringLiteral("periodPicker"))
            ->segment(int(CoachPeriods::allCases().indexOf(CoachPeriod::week)))
            ->click();
        // The sessions line follows the picker at once; the numbers when the load is in.
        waitForLoad(loaded);
        const CommunicationScore &score = page->shown().score;
        QCOMPARE(score.sessions, 6);
        // The rise must exceed two points. The same change feeds the trend value with its plus
        // sign, the chip and the insight sentence.
        QVERIFY(score.previousOverall && score.overall > *score.previousOverall + 2);
        auto *trend = page->findChild<Tile *>(QStringLiteral("trendTile"));
        QCOMPARE(trend->valueLabel()->text(), QStringLiteral("+") + QString::number(*CoachTexts::scoreChange(score)));
        QCOMPARE(tileNote(trend), QStringLiteral("versus the period before"));
        QCOMPARE(page->findChild<Tile *>(QStringLiteral("scoreTile"))->chip()->text(),
                 CoachTexts::chipText(*CoachTexts::scoreChange(score)));
        QCOMPARE(page->findChild<QLabel *>(QStringLiteral("insightText"))->text(),
                 QStringLiteral("You are trending toward clearer communication, up ")
                     + QString::number(*CoachTexts::scoreChange(score))
                     + QStringLiteral(" points against the period before."));

        // All time compares the history with itself: never a change.
        page->setPeriod(CoachPeriod::all);
        waitForLoad(loaded);
        // All twelve sessions count. With no previous period come the dash, the hidden chip and
        // the baseline note.
        QCOMPARE(page->shown().score.sessions, 12);
        QCOMPARE(trend->valueLabel()->text(), QStringLiteral("–"));
        QVERIFY(page->findChild<Tile *>(QStringLiteral("scoreTile"))->chip()->isHidden());
        QCOMPARE(tileNote(page->findChild<Tile *>(QStringLiteral("sessionsTile"))),
                 QStringLiteral("building your baseline"));
    }

    void onlyTheNewestLoadIsShown()
    {
        PageRig rig;
        seed(rig, &plain, 30, 80);
        auto page = loadedPage(rig);
        QList<CoachPeriod> applied;
        // Records the period of every load that lands, so a stale result would show up as an extra
        // entry.
        connect(page.get(), &CoachView::loaded, page.get(), [&] { applied.append(page->shown().period); });
        // Counted from here, since the first load is already applied.
        const int appliedBefore = page->loadsApplied();
        // Three loads started before the event loop runs again: once the last has been asked for,
        // only its own result may land, however the others finish.
        page->setPeriod(CoachPeriod::week);
        page->setPeriod(CoachPeriod::quarter);
        page->setPeriod(CoachPeriod::all);
        QCOMPARE(page->loadsApplied(), appliedBefore); // results come from the event loop, never at once
        // Only the last requested period may land, and exactly one load is applied.
        QTRY_COMPARE_WITH_TIMEOUT(applied, QList<CoachPeriod>{CoachPeriod::all}, 20000);
        QCOMPARE(page->loadsApplied(), appliedBefore + 1);
        QCOMPARE(page->shown().period, CoachPeriod::all);
        // All 30 sessions, spread over 80 days, count only under the all period.
        QCOMPARE(page->shown().sessions, 30);
        QCOMPARE(page->findChild<Tile *>(QStringLiteral("sessionsTile"))->valueLabel()->text(), QStringLiteral("30"));
    }

    void aPageClosedMidLoad()
    {
        // The store is only promised to outlive the page: a page closed while its load reads the
        // store waits for it, and nothing of that load is applied to the page being torn down.
        auto rig = std::make_unique<PageRig>();
        seed(*rig, &plain, 40, 80);
        // Each pass builds a page, starts two loads and destroys the page at the end of the pass,
        // 20 times. The test passes if nothing crashes or hangs.
        for (int i = 0; i < 20; ++i) {
            auto page = std::make_unique<CoachView>(rig->context());
            page->reload();
            page->setPeriod(CoachPeriod::all);
        }
        // The rig, and with it the store, goes only after every page is gone, as the store is
        // promised to outlive the page.
        rig.reset();
    }

    void withoutAStoreNothingLoads()
    {
        PageRig rig;
        rig.closeStore();
        auto page = loadedPage(rig);
        QTRY_VERIFY(page->isLoaded()); // a reload without a read still ends
        // No read ran, so no result was applied and the sessions tile shows 0.
        QCOMPARE(page->loadsApplied(), 0);
        QCOMPARE(page->findChild<Tile *>(QStringLiteral("sessionsTile"))->valueLabel()->text(), QStringLiteral("0"));
        // Changing the period without a store must start no load either.
        page->setPeriod(CoachPeriod::week); // no crash, no load
        QCOMPARE(page->loadsApplied(), 0);
    }

    void progressFollowsTheMeasure()
    {
        PageRig rig;
        // Twelve sessions over six days give the chart one point per day: six points, each at
        // midnight.
        seed(rig, &plain, 12, 6);
        auto page = loadedPage(rig);
        auto *card = page->findChild<ProgressCard *>();
        // The one line of the chart, as (date, value) pairs.
        const auto line = [](const TimeSeriesChart *chart) {
            QList<ProgressPoint> out;
            // value(0) gives an empty series when the chart has none. Values are cast to int to
            // compare with ProgressPoint.
            for (const TimeSeriesChart::Point &p : chart->series().value(0).points)
                out.append({p.date, int(p.value)});
            return out;
        };
        auto *chart = page->findChild<TimeSeriesChart *>(QStringLiteral("progressChart"));
        QVERIFY(chart);
        QCOMPARE(chart->series().size(), 1);
        QCOMPARE(line(chart).size(), 6);
        for (const ProgressPoint &p : line(chart))
            QCOMPARE(p.date.time(), QTime(0, 0));
        card->metricPicker()->setCurrentIndex(int(ProgressMetrics::allCases().indexOf(ProgressMetric::pace)));
        // The chart is found again after the change instead of reused, so the check reads whatever
        // chart the card now holds.
        chart = page->findChild<TimeSeriesChart *>(QStringLiteral("progressChart"));
        QCOMPARE(card->metric(), ProgressMetric::pace);
        // The drawn line must equal the pace series worked out from the page's own progress data.
        QCOMPARE(line(chart), ProgressMetrics::series(page->shown().progress, ProgressMetric::pace));
        // A reload keeps the chosen measure.
        QSignalSpy loaded(page.get(), &CoachView::loaded);
        page->reload();
        waitForLoad(loaded);
        // The chosen measure survives a reload.
        QCOMPARE(card->metric(), ProgressMetric::pace);
    }

    void practiseNowOpensTheSheet_data()
    {
        QTest::addColumn<QString>("closeBy");
        QTest::newRow("Done") << "done";
        QTest::newRow("Escape") << "escape";
        QTest::newRow("window closed") << "close";
    }
    void practiseNowOpensTheSheet()
    {
        QFETCH(QString, closeBy);
        PageRig rig;
        auto page = loadedPage(rig);
        // The empty history shows two drills with a practise button each; the first opens the 30
        // second summary.
        QList<QPushButton *> buttons = visible<QPushButton>(page.get(), QStringLiteral("practiseNow"));
        QCOMPARE(buttons.size(), 2);
        buttons.first()->click();
        // QPointer turns null once the sheet is deleted, which the test waits for after closing
        // it.
        QPointer<PracticeSheet> sheet = page->practiceSheet();
        QVERIFY(sheet);
        QCOMPARE(page->activeExercise()->id, QStringLiteral("summary30"));
        QCOMPARE(sheet->exercise().id, QStringLiteral("summary30"));
        // No practice services: the microphone cannot start, and the sheet says so.
        QTRY_VERIFY(sheet->findChild<QPushButton *>(QStringLiteral("recordButton")));
        // The page passes no practice services, so starting the recorder fails and the sheet shows
        // the microphone message.
        sheet->findChild<QPushButton *>(QStringLiteral("recordButton"))->click();
        QTRY_COMPARE(texts(sheet, QStringLiteral("failureText")), QStringList{PracticeController::microphoneMessage});

        if (closeBy == QLatin1String("done"))
            sheet->findChild<QPushButton *>(QStringLiteral("doneButton"))->click();
        else if (closeBy == QLatin1String("escape"))
            QTest::keyClick(sheet, Qt::Key_Escape);
        else
            sheet->close();
        // The page forgets the exercise as soon as the sheet closes, while the sheet itself is
        // deleted later, hence the QTRY below.
        QVERIFY(!page->activeExercise());
        QTRY_VERIFY(!sheet);
        // The same drill opens again at once, with a fresh controller.
        buttons = visible<QPushButton>(page.get(), QStringLiteral("practiseNow"));
        buttons.first()->click();
        QVERIFY(page->practiceSheet());
        // The reopened sheet starts from the ready phase, with no attempt carried over.
        QCOMPARE(page->practiceSheet()->controller()->phase(), PracticeController::Phase::ready());
    }
};

QTEST_MAIN(TestCoachView)
#include "tst_coachview.moc"
