#include "App/Async/LatestRequest.h"
#include "Main/Page/Page.h"
#include "support/LogCapture.h"
#include "support/PageRig.h"
#include "support/PoolHold.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPromise>
#include <QRandomGenerator>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <stdexcept>
#include <thread>

namespace {

/// A page whose reads the test starts by hand. What it applies lands in `applied`, a member of
/// the derived page: a result delivered to a page being destroyed would write to freed memory.
class ProbePage : public Page
{
public:
    explicit ProbePage(PageContext &context)
        : Page(MainSection::dashboard, context)
    {
    }

    using Page::load;
    using Page::runInBackground;

    std::function<void()> onReload;
    QList<int> applied;

protected:
    void startReload() override
    {
        if (onReload)
            onReload();
    }
};

void spin(int micros)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.nsecsElapsed() < micros * 1000LL) {
    }
}

} // namespace

// The one way a page loads: a read on the pool, its result back on the GUI thread, only the
// newest of each kind applied, every read waited for when the page goes, and `loaded` once
// nothing is out.
class TestPageLoading : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { QThreadPool::globalInstance()->waitForDone(); }

    // Three reads of one kind, all out before any is back, come back in every order.
    void onlyTheNewestIsApplied_data()
    {
        QTest::addColumn<QList<int>>("finishOrder");
        QTest::addColumn<bool>("invalidated");
        QTest::newRow("in order") << QList<int>{0, 1, 2} << false;
        QTest::newRow("newest first") << QList<int>{2, 1, 0} << false;
        QTest::newRow("newest in the middle") << QList<int>{0, 2, 1} << false;
        QTest::newRow("all made stale") << QList<int>{1, 2, 0} << true;
    }

    void onlyTheNewestIsApplied()
    {
        QFETCH(QList<int>, finishOrder);
        QFETCH(bool, invalidated);
        PageRig rig;
        ProbePage page(rig.context());
        LatestRequest latest;
        std::deque<QPromise<int>> reads(3);
        page.onReload = [&] {
            for (QPromise<int> &read : reads) {
                read.start();
                page.load(latest, read.future(), [&page](int value) { page.applied.append(value); });
            }
        };
        QSignalSpy loaded(&page, &Page::loaded);
        page.reload();
        if (invalidated)
            latest.invalidate();
        bool newestBack = false;
        for (int step = 0; step < finishOrder.size(); ++step) {
            const int which = finishOrder[step];
            reads[which].addResult(10 + which);
            reads[which].finish();
            QCoreApplication::processEvents();
            newestBack = newestBack || which == 2;
            // The newest is on the page as soon as it is back; the older ones never are.
            QCOMPARE(page.applied, newestBack && !invalidated ? QList<int>{12} : QList<int>{});
            const bool last = step == finishOrder.size() - 1;
            QCOMPARE(loaded.count(), last ? 1 : 0);
            QCOMPARE(page.isLoaded(), last);
        }
    }

    void loadedWaitsForEveryKindOfRead()
    {
        PageRig rig;
        ProbePage page(rig.context());
        LatestRequest list;
        LatestRequest trend;
        std::deque<QPromise<int>> reads;
        page.onReload = [&] {
            for (LatestRequest *kind : {&list, &trend}) {
                QPromise<int> &read = reads.emplace_back();
                read.start();
                page.load(*kind, read.future(), [&page](int value) { page.applied.append(value); });
            }
        };
        QSignalSpy loaded(&page, &Page::loaded);
        page.reload();
        reads[0].addResult(1);
        reads[0].finish();
        QCoreApplication::processEvents();
        QCOMPARE(page.applied, QList<int>{1});
        QCOMPARE(loaded.count(), 0); // the trend is still out
        QVERIFY(!page.isLoaded());
        reads[1].addResult(2);
        reads[1].finish();
        QCoreApplication::processEvents();
        QCOMPARE(page.applied, (QList<int>{1, 2}));
        QCOMPARE(loaded.count(), 1);
        QVERIFY(page.isLoaded());

        // A reload that needs no read announces it too, from the event loop, once.
        page.onReload = nullptr;
        page.reload();
        page.reload();
        QVERIFY(!page.isLoaded());
        QCOMPARE(loaded.count(), 1);
        QTRY_COMPARE(loaded.count(), 2);
        QVERIFY(page.isLoaded());
        QCoreApplication::processEvents();
        QCOMPARE(loaded.count(), 2);
    }

    // What a read throws never reaches the event loop: it is logged, the page keeps what it
    // shows, and `loaded` still comes.
    void aFailedReadIsLoggedAndTheLoadEnds_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("logged");
        QTest::newRow("a read throws") << "throw"
                                       << "dashboard: load failed, disk on fire";
        QTest::newRow("a read throws no exception") << "throw int"
                                                    << "dashboard: load failed, unknown error";
        QTest::newRow("a running read fails") << "future"
                                              << "dashboard: load failed, disk on fire";
        QTest::newRow("a running read gives nothing") << "empty"
                                                      << "dashboard: load failed, no result";
    }

    void aFailedReadIsLoggedAndTheLoadEnds()
    {
        QFETCH(QString, how);
        QFETCH(QString, logged);
        PageRig rig;
        ProbePage page(rig.context());
        LatestRequest latest;
        QSignalSpy loaded(&page, &Page::loaded);
        const auto apply = [&page](int value) { page.applied.append(value); };
        page.onReload = [&] {
            page.load(
                latest, [] { return 1; }, apply);
        };
        page.reload();
        QTRY_COMPARE(loaded.count(), 1);
        QCOMPARE(page.applied, QList<int>{1});

        LogCapture log;
        QPromise<int> running;
        page.onReload = [&] {
            if (how == QLatin1String("throw")) {
                page.load(
                    latest, []() -> int { throw std::runtime_error("disk on fire"); }, apply);
            } else if (how == QLatin1String("throw int")) {
                page.load(
                    latest, []() -> int { throw 42; }, apply);
            } else {
                running.start();
                page.load(latest, running.future(), apply);
            }
        };
        page.reload();
        if (how == QLatin1String("future"))
            running.setException(std::make_exception_ptr(std::runtime_error("disk on fire")));
        if (how != QLatin1String("throw") && how != QLatin1String("throw int"))
            running.finish();
        QTRY_COMPARE(loaded.count(), 2);
        QVERIFY(page.isLoaded());
        QCOMPARE(page.applied, QList<int>{1});
        QCOMPARE(log.lines(), QStringList{logged});
    }

    void backgroundWorkIsAlwaysAnswered()
    {
        PageRig rig;
        ProbePage page(rig.context());
        QSignalSpy loaded(&page, &Page::loaded);
        QList<std::optional<int>> answers;
        LogCapture log;
        page.runInBackground([] { return 5; }, [&answers](std::optional<int> result) { answers.append(result); });
        page.runInBackground([]() -> int { throw std::runtime_error("no space left"); },
                             [&answers](std::optional<int> result) { answers.append(result); });
        QTRY_COMPARE(answers.size(), 2);
        QVERIFY(answers.contains(std::optional<int>(5)));
        QVERIFY(answers.contains(std::optional<int>()));
        QCOMPARE(log.lines(), QStringList{"dashboard: work failed, no space left"});
        QCOMPARE(loaded.count(), 0); // work is not a load
    }

    // The page's destructor waits for what it started and applies nothing of it, whatever state
    // the read is in. The read ends before the destructor returns, so it never outlives what it
    // reads (here `ended`, which the test could free right after).
    void aPageDestroyedMidLoad_data()
    {
        QTest::addColumn<QString>("state");
        QTest::newRow("read running") << "running";
        QTest::newRow("read still queued") << "queued";
        QTest::newRow("read throws while the page goes") << "throws";
        QTest::newRow("background work running") << "work";
    }

    void aPageDestroyedMidLoad()
    {
        QFETCH(QString, state);
        PageRig rig;
        struct Shared
        {
            QSemaphore started;
            QSemaphore release;
            std::atomic<bool> ended = false;
            std::atomic<bool> pageGone = false;
            std::atomic<bool> endedAfterPageGone = false;
        };
        auto shared = std::make_shared<Shared>();
        const bool throws = state == QLatin1String("throws");
        const auto read = [shared, throws] {
            shared->started.release();
            shared->release.acquire();
            shared->endedAfterPageGone = shared->pageGone.load();
            shared->ended = true;
            if (throws)
                throw std::runtime_error("gone");
            return 3;
        };
        int answered = 0;
        LatestRequest latest;
        auto page = std::make_unique<ProbePage>(rig.context());
        QSignalSpy loaded(page.get(), &Page::loaded);
        std::unique_ptr<PoolHold> hold;
        if (state == QLatin1String("queued")) {
            hold = std::make_unique<PoolHold>();
            shared->release.release(); // it will run on this thread: nothing may block it there
        }
        if (state == QLatin1String("work")) {
            page->runInBackground(read, [&answered](std::optional<int>) { ++answered; });
        } else {
            page->load(latest, read, [&answered, p = page.get()](int value) {
                ++answered;
                p->applied.append(value);
            });
        }
        std::jthread releaser;
        if (state != QLatin1String("queued")) {
            QVERIFY(shared->started.tryAcquire(1, 10000)); // the read is running on the pool
            releaser = std::jthread([shared] {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                shared->release.release();
            });
        }
        page.reset();
        shared->pageGone = true;
        QVERIFY(shared->ended);
        if (releaser.joinable())
            releaser.join();
        hold.reset();
        QCoreApplication::processEvents();
        QTest::qWait(20);
        QVERIFY(!shared->endedAfterPageGone);
        QCOMPARE(answered, 0);
        QCOMPARE(loaded.count(), 0);
    }

    // Thousands of reads finish on pool threads while the GUI thread is busy starting more; each
    // one comes back once, and `loaded` follows the last.
    void everyResultComesBack_data()
    {
        QTest::addColumn<bool>("oneKind");
        QTest::newRow("a kind per read: every result applied") << false;
        QTest::newRow("one kind: only the newest applied") << true;
    }

    void everyResultComesBack()
    {
        QFETCH(bool, oneKind);
        constexpr int reads = 5000;
        PageRig rig;
        ProbePage page(rig.context());
        QSignalSpy loaded(&page, &Page::loaded);
        std::deque<LatestRequest> kinds(oneKind ? 1 : reads);
        QList<int> seen(reads, 0);
        page.onReload = [&] {
            for (int i = 0; i < reads; ++i) {
                page.load(
                    kinds[oneKind ? 0 : i],
                    [i] {
                        spin(i % 7);
                        return i;
                    },
                    [&seen, &page](int value) {
                        ++seen[value];
                        page.applied.append(value);
                    });
                spin(int(QRandomGenerator::global()->bounded(30)));
            }
        };
        page.reload();
        QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 1, 60000);
        if (oneKind) {
            QCOMPARE(page.applied, QList<int>{reads - 1});
        } else {
            QCOMPARE(page.applied.size(), reads);
            QCOMPARE(seen.count(1), reads);
        }
        QCoreApplication::processEvents();
        QCOMPARE(loaded.count(), 1);
    }
};

QTEST_MAIN(TestPageLoading)
#include "tst_page_loading.moc"
