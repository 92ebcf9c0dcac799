/*
 * Drives TopicsView over a real store through PageRig: seeds dictations with topics, word counts
 * and ages, reloads the page, and checks the summary stats, share texts and bars, the trend card,
 * the related-words card, selection across periods, layout of long and right-to-left names in a
 * small window, and the tagging pass against a fake model server. Results arrive through the event
 * loop, so each check first waits on the loaded, shown or relatedShown signals via caught and
 * reloadAndWait. Several tests set the model's environment variables and unset them at the end so
 * later tests start without them.
 */
#include "Data/Store/SessionStore.h"
#include "Data/Topics/TopicTagger.h"
#include "Main/Charts/TimeSeriesChart.h"
#include "Main/Topics/RelatedWordsCard.h"
#include "Main/Topics/TopicShareBar.h"
#include "Main/Topics/TopicTrendsCard.h"
#include "Main/Topics/TopicsSummaryCard.h"
#include "Main/Topics/TopicsView.h"
#include "Main/Topics/WordChips.h"
#include "Main/Widgets/Card.h"
#include "Main/Widgets/SegmentedControl.h"
#include "Main/Window/MainView.h"
#include "Main/Window/MainWindowState.h"
#include "Platform/LocalModel/OpenAICompatibleModel.h"
#include "support/Dictations.h"
#include "support/FakeModelServer.h"
#include "support/PageRig.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

/// One stored dictation: its topic ("" for none), its words, how many days before now.
struct Seed
{
    // Empty means untagged; such a dictation counts toward no topic.
    QString topic;
    // Replaces whatever word count the dictation's text would give.
    qint64 words;
    int daysAgo;
    QString text;
};

void save(PageRig &rig, const Seed &seed)
{
    // An empty text gets a default; the time is the seed's day offset minus one more minute, so a
    // seed of 0 days is never after the rig's now.
    DictationSession s = Dictations::make(seed.text.isEmpty() ? QStringLiteral("plain words here") : seed.text, {},
                                          rig.now().addDays(-seed.daysAgo).addSecs(-60));
    s.wordCount = seed.words;
    if (!seed.topic.isEmpty())
        s.topic = seed.topic;
    rig.store()->save(s);
}

QStringList texts(const QList<QLabel *> &labels)
{
    QStringList out;
    for (const QLabel *label : labels)
        out.append(label->text());
    return out;
}

/// True once `spy` has caught its signal, waiting for it if it has not yet (results come from the
/// event loop, never within the call that asked for them).
bool caught(QSignalSpy &spy)
{
    // Returns at once if the spy already holds a signal, otherwise waits up to 5 s and returns
    // false on timeout.
    return !spy.isEmpty() || spy.wait(5000);
}

/// Reloads and waits until every read is back and on the screen.
bool reloadAndWait(TopicsView &view)
{
    // The spy is attached before reload is called, so it cannot miss the signal however soon it
    // comes.
    QSignalSpy loaded(&view, &Page::loaded);
    view.reload();
    return caught(loaded);
}

} // namespace

Q_DECLARE_METATYPE(QList<Seed>)
Q_DECLARE_METATYPE(DashboardPeriod)

// The topics page over a real store, through its widgets.
class TestTopicsView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void showsThePeriodsTopics_data()
    {
        QTest::addColumn<QList<Seed>>("seeds");
        QTest::addColumn<DashboardPeriod>("period");
        // The three stats in order are the count of topics, the top topic's name and its share.
        QTest::addColumn<QStringList>("stats"); // total topics, top topic, most discussed
        QTest::addColumn<QStringList>("shares");
        QTest::addColumn<int>("trendPoints");
        QTest::addColumn<QString>("selected"); // kept from "All" while the period still has it
        QTest::addColumn<QStringList>("related");

        // Equal totals come in name order.
        // Topics differing only in case are two; untagged dictations count nowhere; a topic of
        // 0 words is listed.
        const QList<Seed> mixed{{"Work", 20, 1, "budget roadmap budget roadmap"},
                                {"Work", 9, 40, "budget hiring"},
                                {"work", 21, 2, "lunch menu"},
                                {"", 100, 1, ""},
                                {"Idle", 0, 3, ""}};
        // All time: Work is 20 + 9 = 29 and work is 21, out of 50 with the untagged 100 left out,
        // giving 58% and 42%; budget (three times) and roadmap (twice) are the related words.
        QTest::newRow("all") << mixed << DashboardPeriod::all << QStringList{"3", "Work", "58%"}
                             << QStringList{"29 words, 58%", "21 words, 42%", "0 words, 0%"} << 4 << "Work"
                             << QStringList{"budget", "roadmap"};
        // The week leaves out Work's 40-day-old 9: shares are 21 and 20 of 41, cut to 51% and 48%;
        // Work stays selected because the week still has it.
        QTest::newRow("week") << mixed << DashboardPeriod::week << QStringList{"3", "work", "51%"}
                              << QStringList{"21 words, 51%", "20 words, 48%", "0 words, 0%"} << 3 << "Work"
                              << QStringList{"budget", "roadmap"};
        QTest::newRow("one topic") << QList<Seed>{{"Travel", 1234, 0, ""}, {"", 5, 0, ""}} << DashboardPeriod::today
                                   << QStringList{"1", "Travel", "100%"} << QStringList{"1,234 words, 100%"} << 1
                                   << "Travel" << QStringList{};
        // All-zero totals give 0% everywhere, and A leads by name order.
        QTest::newRow("all topics silent")
            << QList<Seed>{{"A", 0, 0, ""}, {"B", 0, 1, ""}} << DashboardPeriod::week << QStringList{"2", "A", "0%"}
            << QStringList{"0 words, 0%", "0 words, 0%"} << 2 << "A" << QStringList{};
    }

    void showsThePeriodsTopics()
    {
        QFETCH(QList<Seed>, seeds);
        QFETCH(DashboardPeriod, period);
        QFETCH(QStringList, stats);
        QFETCH(QStringList, shares);
        QFETCH(int, trendPoints);
        QFETCH(QString, selected);
        QFETCH(QStringList, related);

        PageRig rig;
        for (const Seed &seed : seeds)
            save(rig, seed);
        TopicsView view(rig.context());
        view.resize(1200, 900);
        // A new page starts on all time, whose segment is the fifth.
        QCOMPARE(view.period(), DashboardPeriod::all);
        QVERIFY(view.periodPicker()->segment(4)->isChecked());
        QVERIFY(reloadAndWait(view));
        if (period != DashboardPeriod::all) {
            QSignalSpy shown(&view, &TopicsView::shown);
            // The segment is found by the period's position in allCases, and the click is
            // confirmed by waiting for the shown signal.
            view.periodPicker()->segment(int(DashboardPeriods::allCases().indexOf(period)))->click();
            QVERIFY(caught(shown));
        }
        QCOMPARE(view.period(), period);

        TopicsSummaryCard *summary = view.summaryCard();
        QVERIFY(!view.emptyCard()->isVisibleTo(&view));
        QVERIFY(summary->isVisibleTo(&view));
        QCOMPARE((QStringList{summary->statValue("Total topics")->text(), summary->statValue("Top topic")->text(),
                              summary->statValue("Most discussed")->text()}),
                 stats);
        QCOMPARE(texts(summary->findChildren<QLabel *>("topicShare")), shares);

        // Bars are their share of the track, but never shorter than 8.
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const QList<TopicShareBar *> bars = summary->findChildren<TopicShareBar *>();
        QCOMPARE(bars.size(), shares.size());
        // The top share's percent text, such as 58%, loses its sign and becomes 58.
        const int firstShare = stats[2].chopped(1).toInt();
        // The fill must match the share of the bar's width, floored at 8, within one percent of
        // the width plus a small rounding margin.
        QVERIFY(qAbs(bars[0]->fillLength() - std::max(8.0, bars[0]->width() * firstShare / 100.0))
                <= bars[0]->width() / 100.0 + 0.01);
        for (const TopicShareBar *bar : bars)
            QVERIFY(bar->fillLength() >= 8);

        TopicTrendsCard *trends = view.trendsCard();
        QCOMPARE(trends->points().size(), trendPoints);
        // With one point or none the chart is hidden and a message shows instead.
        QCOMPARE(trends->messageLabel()->isHidden(), trendPoints > 1);
        QCOMPARE(trends->chart()->isHidden(), trendPoints <= 1);

        RelatedWordsCard *card = view.relatedCard();
        QCOMPARE(card->picker()->currentText(), selected);
        QCOMPARE(view.selectedTopic(), selected);
        QCOMPARE(card->chips()->words(), related);
        QCOMPARE(card->emptyLabel()->isHidden(), !related.isEmpty());
        // The chips take the selected topic's colour.
        QCOMPARE(card->chips()->tint(), view.colorOf(selected));
    }

    void withoutTopicsExplains()
    {
        PageRig rig;
        // Only an untagged dictation exists, so the page shows its empty card.
        save(rig, {"", 30, 0, ""});
        TopicsView view(rig.context());
        QVERIFY(reloadAndWait(view));
        QVERIFY(view.emptyCard()->isVisibleTo(&view));
        QCOMPARE(view.emptyCard()->titleLabel()->text(), QStringLiteral("Reading your sessions"));
        QVERIFY(!view.summaryCard()->isVisibleTo(&view));
        QVERIFY(!view.findChild<QWidget *>("topicsBanner")->isVisibleTo(&view));

        // Without a store nothing loads and the page stays as it was.
        save(rig, {"Late", 3, 0, ""});
        // The tagged dictation is saved before the store closes, yet the page must neither load it
        // nor emit shown.
        rig.closeStore();
        QSignalSpy shown(&view, &TopicsView::shown);
        QSignalSpy loaded(&view, &Page::loaded);
        view.reload();
        view.setPeriod(DashboardPeriod::week);
        // Even without a store, reload and the period change still end in loaded.
        QVERIFY(caught(loaded));
        QCOMPARE(shown.count(), 0);
        QVERIFY(view.emptyCard()->isVisibleTo(&view));
    }

    void selectionFollowsThePickerAndThePeriod()
    {
        PageRig rig;
        // Big totals 90 words over 20 and 2 days ago and Small 5 words a day ago; alpha and gamma
        // appear twice each across Big's texts.
        save(rig, {"Big", 50, 20, "alpha alpha"});
        save(rig, {"Small", 5, 1, "zebra zebra quartz quartz"});
        save(rig, {"Big", 40, 2, "gamma gamma"});
        TopicsView view(rig.context());
        QVERIFY(reloadAndWait(view));
        QCOMPARE(view.selectedTopic(), QStringLiteral("Big"));
        QCOMPARE(view.relatedCard()->chips()->words(), (QStringList{"alpha", "gamma"}));

        QComboBox *picker = view.relatedCard()->picker();
        QCOMPARE(picker->count(), 2);
        QSignalSpy related(&view, &TopicsView::relatedShown);
        // setCurrentIndex alone does not emit activated, so the signal is emitted by hand to act
        // as a user's pick.
        picker->setCurrentIndex(1);
        Q_EMIT picker->activated(1);
        QVERIFY(caught(related));
        QCOMPARE(view.selectedTopic(), QStringLiteral("Small"));
        // Both words occur twice and come back as quartz, then zebra.
        QCOMPARE(view.relatedCard()->chips()->words(), (QStringList{"quartz", "zebra"}));
        QCOMPARE(view.relatedCard()->chips()->tint(), view.colorOf("Small"));
        QCOMPARE(view.relatedCard()->sentenceLabel()->text(),
                 QStringLiteral("Small leads this period and often appears with quartz, zebra."));

        // A period that still holds the chosen topic keeps it.
        QSignalSpy shown(&view, &TopicsView::shown);
        // The week holds Small's dictation from a day ago and Big's 40 words from two days ago, so
        // Big tops the week while Small stays selected.
        view.setPeriod(DashboardPeriod::week);
        QVERIFY(caught(shown));
        QCOMPARE(view.selectedTopic(), QStringLiteral("Small"));
        QCOMPARE(view.summaryCard()->statValue("Top topic")->text(), QStringLiteral("Big"));
        // One where it does not moves to that period's top topic, or to none.
        shown.clear();
        // Every seed is at least a day old, so today is empty and the selection is cleared.
        view.setPeriod(DashboardPeriod::today);
        QVERIFY(caught(shown));
        QVERIFY(view.emptyCard()->isVisibleTo(&view));
        QCOMPARE(view.selectedTopic(), QString());
        // Quick switches end on the last period chosen.
        shown.clear();
        QSignalSpy loaded(&view, &Page::loaded);
        // Two switches without waiting between them: only the second, month, may produce shown.
        view.setPeriod(DashboardPeriod::all);
        view.setPeriod(DashboardPeriod::month);
        QVERIFY(caught(loaded));
        QCOMPARE(shown.count(), 1); // the month's result only
        QCOMPARE(view.trendsCard()->trailingChip()->text(), QStringLiteral("Words per day, top 2"));
        QCOMPARE(view.selectedTopic(), QStringLiteral("Big"));
        // The month has Big (2 and 20 days ago) and Small, so two topics and top 2 in the note.
        QCOMPARE(view.summaryCard()->statValue("Total topics")->text(), QStringLiteral("2"));
    }

    // A name of over a hundred characters is cut where it is shown, whole in its tooltip, and
    // leaves the picker, the shares and the related card in reach in a small window; a
    // right-to-left name starts at the left of its column like any other, clear of its bar.
    void longAndRightToLeftNames()
    {
        const QString longName =
            QStringLiteral("Planning the quarterly roadmap review with the design team and the budget committee "
                           "before the end of March");
        QVERIFY(longName.size() > 100);
        const QString hebrew = QStringLiteral("תכנון תקציב");
        PageRig rig;
        save(rig, {longName, 60, 1, "roadmap budget roadmap budget"});
        save(rig, {longName, 30, 3, "roadmap hiring"});
        save(rig, {hebrew, 20, 2, ""});
        save(rig, {QStringLiteral("Travel"), 10, 4, ""});
        MainWindowState state;
        state.setSection(MainSection::topics);
        MainView window(state, rig.context(), nullptr);
        window.resize(1240, 700);
        auto *view = qobject_cast<TopicsView *>(window.page(MainSection::topics));
        QVERIFY(view);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The page is reloaded after the window is exposed so its labels elide at their real
        // widths.
        QVERIFY(reloadAndWait(*view));
        QApplication::processEvents();

        // Everything the user reaches lies inside the page's scroll area, which never scrolls
        // sideways.
        auto *scroll = view->findChild<QScrollArea *>();
        QVERIFY(scroll);
        QWidget *viewport = scroll->viewport();
        // Content no wider than the viewport means nothing can be reached only by scrolling
        // sideways.
        QVERIFY2(scroll->widget()->width() <= viewport->width(),
                 qPrintable(QStringLiteral("%1 > %2").arg(scroll->widget()->width()).arg(viewport->width())));
        // A widget is in reach when its rectangle, mapped into the viewport, starts at or after x
        // 0 and ends at or before the viewport's width.
        const auto inReach = [viewport](const QWidget *w) {
            const QRect r(w->mapTo(viewport, QPoint(0, 0)), w->size());
            return r.left() >= 0 && r.right() <= viewport->width();
        };
        QVERIFY(inReach(view->periodPicker()));
        QVERIFY(inReach(view->relatedCard()));
        QVERIFY(inReach(view->relatedCard()->picker()));
        const QList<QLabel *> shares = view->summaryCard()->findChildren<QLabel *>(QStringLiteral("topicShare"));
        // One share per topic: the long name, the Hebrew name and Travel.
        QCOMPARE(shares.size(), 3);
        for (const QLabel *share : shares)
            QVERIFY(inReach(share));

        // Cut where shown, whole in the tooltip.
        const auto cut = [&longName](const QLabel *label) {
            // Cut means the shown text differs from the name and ends in an ellipsis, U+2026,
            // while the tooltip holds the whole name.
            return label->text() != longName && label->text().endsWith(QChar(0x2026)) && label->toolTip() == longName;
        };
        QVERIFY(cut(view->summaryCard()->statValue("Top topic")));
        QVERIFY(cut(view->summaryCard()->findChildren<QLabel *>(QStringLiteral("topicName")).first()));
        QVERIFY(cut(view->trendsCard()->legendLabels().first()));
        // The picker shows the whole name; it is the one place the name is not cut.
        QCOMPARE(view->relatedCard()->picker()->currentText(), longName);
        QCOMPARE(view->relatedCard()->picker()->toolTip(), longName);
        // The trend points say what they are when hovered.
        const QList<TimeSeriesChart::Series> &series = view->trendsCard()->chart()->series();
        QCOMPARE(series.first().name, longName);
        for (const TimeSeriesChart::Point &p : series.first().points) {
            QVERIFY(p.toolTip.startsWith(QStringLiteral("When: ")));
            // The words line carries the point's value as a whole number between newlines.
            QVERIFY(p.toolTip.contains(QStringLiteral("\nWords: ") + QString::number(qint64(p.value)) + u'\n'));
            QVERIFY(p.toolTip.endsWith(QStringLiteral("\nTopic: ") + longName));
        }

        // The right-to-left name: its ink starts at the left of its column and stays clear of
        // the bar.
        QWidget *row = nullptr;
        for (QWidget *r : view->summaryCard()->findChildren<QWidget *>(QStringLiteral("topicRow"))) {
            if (r->accessibleName() == hebrew)
                row = r;
        }
        QVERIFY(row);
        auto *name = row->findChild<QLabel *>(QStringLiteral("topicName"));
        auto *bar = row->findChild<TopicShareBar *>();
        // Ink is whatever differs from the card behind the text, the colour most pixels have.
        const QImage ink = name->grab().toImage();
        QHash<QRgb, int> counts;
        for (int y = 0; y < ink.height(); ++y) {
            for (int x = 0; x < ink.width(); ++x)
                ++counts[ink.pixel(x, y)];
        }
        QRgb background = 0;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
            if (it.value() > counts.value(background))
                background = it.key();
        }
        // Starting from the opposite extremes means right stays -1 if no ink is found, which the
        // next check rejects.
        int left = ink.width();
        int right = -1;
        for (int y = 0; y < ink.height(); ++y) {
            for (int x = 0; x < ink.width(); ++x) {
                if (ink.pixel(x, y) != background) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
        }
        QVERIFY(right >= 0);
        // A right-to-left label would place its ink at the right by default, so ink within 3
        // pixels of the left edge shows the name is laid out from the left.
        QVERIFY2(left <= 3, qPrintable(QString::number(left)));
        // The name's rightmost ink is placed by its label's x and compared with the bar's x; at
        // least 10 pixels must lie between them.
        QVERIFY2(bar->x() - (name->x() + right) >= 10, qPrintable(QString::number(bar->x() - (name->x() + right))));
    }

    void reloadStartsATaggingPass()
    {
        // Every chat request is answered with the word planning, and the environment variables
        // point the model at this server.
        FakeModelServer server;
        server.handler = FakeModelServer::chat(
            [](const FakeModelServer::Request &) { return FakeModelServer::chatAnswer(QStringLiteral("planning")); });
        qputenv("QUILLET_MODEL_URL", server.baseUrl().toString().toUtf8());
        qputenv("QUILLET_MODEL_NAME", "test-model");
        PageRig rig;
        // The tagger gets the model and a function that hands it the rig's store.
        TopicTagger tagger(std::make_shared<OpenAICompatibleModel>(), [&rig] { return rig.store(); });
        rig.context().topicTagger = &tagger;
        save(rig, {"", 9, 0, "we planned the budget for the next quarter today"});

        TopicsView view(rig.context());
        QVERIFY(reloadAndWait(view));
        // The first reload still sees only the untagged dictation.
        QVERIFY(view.emptyCard()->isVisibleTo(&view)); // the pass has only begun
        QTRY_COMPARE_WITH_TIMEOUT(server.chatRequests().size(), 1, 10000);
        // Waits up to 10 s for one chat request, then for the store to report no untagged
        // sessions.
        QTRY_VERIFY_WITH_TIMEOUT(!rig.store()->fetchUntaggedSessions(10).size(), 10000);
        QVERIFY(reloadAndWait(view));
        // The model's lowercase answer appears as Planning, with a capital first letter.
        QCOMPARE(view.summaryCard()->statValue("Top topic")->text(), QStringLiteral("Planning"));
        QVERIFY(view.findChild<QLabel *>("topicsExplanation")->text().contains(QStringLiteral("fills itself")));
        // Unset so the tests after this one start without a model configured.
        qunsetenv("QUILLET_MODEL_URL");
        qunsetenv("QUILLET_MODEL_NAME");
    }

    // Without a model that answers the page would never fill itself: it says what topics need.
    void withoutAModelSaysWhatTopicsNeed_data()
    {
        QTest::addColumn<bool>("configured");
        QTest::newRow("none set up") << false;
        QTest::newRow("does not answer") << true;
    }

    void withoutAModelSaysWhatTopicsNeed()
    {
        QFETCH(bool, configured);
        FakeModelServer server;
        // The server never answers, so a configured model is one that does not respond.
        server.handler = [](const FakeModelServer::Request &) { return FakeModelServer::hanging(); };
        if (configured)
            qputenv("QUILLET_MODEL_URL", server.baseUrl().toString().toUtf8());
        else
            qunsetenv("QUILLET_MODEL_URL");
        PageRig rig;
        OpenAICompatibleModel::Limits limits;
        // The availability limit is 300 ms, short enough for the hanging server to be given up
        // within QTRY's default wait.
        limits.availability = std::chrono::milliseconds(300);
        TopicTagger tagger(std::make_shared<OpenAICompatibleModel>(limits), [&rig] { return rig.store(); });
        rig.context().topicTagger = &tagger;
        save(rig, {"", 9, 0, "we planned the budget for the next quarter today"});

        TopicsView view(rig.context());
        const QLabel *explanation = view.findChild<QLabel *>("topicsExplanation");
        // Before the first reload, the explanation holds the text about the page filling itself.
        QVERIFY(explanation->text().contains(QStringLiteral("fills itself"))); // nothing known yet
        QVERIFY(reloadAndWait(view));
        QTRY_COMPARE(explanation->text(),
                     QStringLiteral("Topics need a local language model, and none answers. Point Quillet at one "
                                    "with QUILLET_MODEL_URL, as the README says."));
        QVERIFY(view.emptyCard()->isVisibleTo(&view));
        // No chat request reaches the server, so tagging never starts when no model answers.
        QVERIFY(server.chatRequests().isEmpty());
        qunsetenv("QUILLET_MODEL_URL");
    }
};

QTEST_MAIN(TestTopicsView)
#include "tst_topics_view.moc"
