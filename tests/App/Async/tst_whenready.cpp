/*
 * Tests Async::whenReady, which hands a future's outcome to a callback on a context object's
 * thread. Each outcome must arrive once, and never during the whenReady call or a waitForFinished.
 * Nothing arrives after the context is destroyed, and callbacks are released once delivered or
 * dropped. Failures, cancellations and dropped promises must arrive as failed outcomes. The tests
 * wait with QTRY macros and qWait so posted deliveries get processed, and cleanup waits for the
 * global pool so no task outlives its test.
 */
#include "App/Async/WhenReady.h"
#include "FinishLine.h"
#include "support/PoolHold.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTest>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

using Work = std::function<QFuture<int>()>;
// Registered so that a function returning a future can serve as a QTest data column.
Q_DECLARE_METATYPE(Work)

namespace {

// Busy-waits rather than sleeping, so the thread takes no events while it waits.
void spin(int micros)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.nsecsElapsed() < micros * 1000LL) {
    }
}

class NamedFailure : public QException
{
public:
    // raise and clone let a QFuture carry this exception across threads as its own type.
    void raise() const override { throw *this; }
    NamedFailure *clone() const override { return new NamedFailure(*this); }
    const char *what() const noexcept override { return "named failure"; }
};

QString failureText(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const QUnhandledException &) {
        return QStringLiteral("still wrapped");
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
}

} // namespace

// Results of work finishing elsewhere come back to an object as events: each exactly once, never
// inside the caller, never to an object that is gone, and a failure as a value.
class TestWhenReady : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { QThreadPool::globalInstance()->waitForDone(); }

    void everyResultArrivesOnceAsAnEvent_data()
    {
        QTest::addColumn<bool>("finishLine");
        QTest::newRow("pool tasks finish while this thread is busy") << false;
        QTest::newRow("each future finishes just as it is watched") << true;
    }

    void everyResultArrivesOnceAsAnEvent()
    {
        QFETCH(bool, finishLine);
        constexpr int count = 5000;
        QObject context;
        std::vector<int> deliveries(count, 0);
        int wrongValues = 0;
        int inline_ = 0;
        bool attaching = false;
        // token is copied into every callback; its use count shows whether all of them have been
        // released.
        auto token = std::make_shared<int>(0);

        const auto deliver = [&](int i) {
            return [&, i, token](const Async::Outcome<int> &outcome) {
                // attaching is true only inside the whenReady call, so a delivery seen then ran
                // inside the caller.
                if (attaching)
                    ++inline_;
                if (!outcome.succeeded() || outcome.value() != i)
                    ++wrongValues;
                ++deliveries[i];
            };
        };
        // FinishLine finishes promise i around the moment whenReady attaches to it, the race in
        // which a continuation could run twice or inline.
        if (finishLine) {
            FinishLine line(count);
            for (int i = 0; i < count; ++i) {
                line.reach(i);
                attaching = true;
                Async::whenReady(line.future(i), &context, deliver(i));
                attaching = false;
                line.passed(i);
            }
        } else {
            for (int i = 0; i < count; ++i) {
                QFuture<int> future = QtConcurrent::run([i] {
                    spin(i % 50);
                    return i;
                });
                // The i-dependent spins spread the finish point around the attach; e.g. i = 13
                // spins 13 µs in the task and (13 * 7) % 40 = 11 µs here.
                spin((i * 7) % 40); // the GUI thread is busy and takes no event meanwhile
                attaching = true;
                Async::whenReady(future, &context, deliver(i));
                attaching = false;
            }
        }

        // Waits until every index has at least one delivery; the count below then rules out
        // repeats.
        QTRY_VERIFY_WITH_TIMEOUT(std::all_of(deliveries.begin(), deliveries.end(), [](int n) { return n > 0; }), 20000);
        // Deferred deletions are sent explicitly so watchers scheduled with deleteLater are gone
        // before the checks below.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        QCOMPARE(std::count(deliveries.begin(), deliveries.end(), 1), qsizetype(count));
        QCOMPARE(wrongValues, 0);
        QCOMPARE(inline_, 0);
        // The callbacks are freed with their watchers once delivered.
        QCOMPARE(token.use_count(), 1L);
        // No watcher is left parented to the context.
        QVERIFY(context.children().isEmpty());
    }

    void nothingReachesAContextThatIsGone_data()
    {
        QTest::addColumn<bool>("someDelivered");
        QTest::newRow("gone before any answer") << false;
        QTest::newRow("gone halfway through the answers") << true;
    }

    void nothingReachesAContextThatIsGone()
    {
        QFETCH(bool, someDelivered);
        constexpr int count = 2000;
        auto context = std::make_unique<QObject>();
        auto token = std::make_shared<int>(0);
        int delivered = 0;
        for (int i = 0; i < count; ++i) {
            Async::whenReady(QtConcurrent::run([i] {
                                 spin(i % 200);
                                 return i;
                             }),
                             context.get(), [&delivered, token](const Async::Outcome<int> &) { ++delivered; });
        }
        // In the halfway row, at least one answer must arrive before the context goes.
        if (someDelivered)
            QTRY_VERIFY(delivered > 0);
        const int beforeGoing = delivered;
        // Destroyed while tasks may still be running or queued.
        context.reset();
        // Each remaining task finishes after the context is gone, and nothing may be delivered
        // from them.
        QThreadPool::globalInstance()->waitForDone();
        QTest::qWait(50);
        QCOMPARE(delivered, beforeGoing);
        // Every callback was released, whether it was delivered or not.
        QCOMPARE(token.use_count(), 1L);
        if (someDelivered)
            QVERIFY(beforeGoing < count);
    }

    void aRequestFromAnotherThreadIsAnsweredOnTheContextsThread()
    {
        QObject context;
        QThread *answeredOn = nullptr;
        // whenReady is called on a pool thread with an already ready future, yet the answer must
        // come on the context's thread, which is this one.
        QtConcurrent::run([&context, &answeredOn] {
            Async::whenReady(QtFuture::makeReadyFuture(1), &context,
                             [&answeredOn](const Async::Outcome<int> &) { answeredOn = QThread::currentThread(); });
        }).waitForFinished();
        QTRY_VERIFY(answeredOn);
        QCOMPARE(answeredOn, QThread::currentThread());

        // A context gone before the request reached its thread answers nothing and frees the callback.
        auto going = std::make_unique<QObject>();
        auto token = std::make_shared<int>(0);
        bool answered = false;
        QtConcurrent::run([object = going.get(), token, &answered] {
            Async::whenReady(QtFuture::makeReadyFuture(1), object,
                             [token, &answered](const Async::Outcome<int> &) { answered = true; });
        }).waitForFinished();
        // Destroyed after the request was made elsewhere but before this thread processed it.
        going.reset();
        QTest::qWait(20);
        QVERIFY(!answered);
        QCOMPARE(token.use_count(), 1L);
    }

    void neverInsideTheCaller_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("finished long ago") << QStringLiteral("ready");
        QTest::newRow("run on this thread by waitForFinished") << QStringLiteral("taken over");
        QTest::newRow("finished by the pool, awaited here") << QStringLiteral("pool");
    }

    void neverInsideTheCaller()
    {
        QFETCH(QString, how);
        QObject context;
        bool delivered = false;
        const auto deliver = [&delivered](const Async::Outcome<int> &) { delivered = true; };
        if (how == QLatin1String("ready")) {
            Async::whenReady(QtFuture::makeReadyFuture(3), &context, deliver);
        } else if (how == QLatin1String("taken over")) {
            PoolHold hold; // the task waits in the queue, so waitForFinished runs it right here
            QFuture<int> future = QtConcurrent::run([] { return 3; });
            Async::whenReady(future, &context, deliver);
            // Runs the queued task here on the caller's thread; the callback still must not fire
            // inside this call.
            future.waitForFinished();
            QVERIFY(future.isFinished());
        } else {
            QFuture<int> future = QtConcurrent::run([] { return 3; });
            Async::whenReady(future, &context, deliver);
            future.waitForFinished();
        }
        // Every future is finished by now, yet nothing has run: the outcome comes only once events
        // are processed, which QTRY_VERIFY does.
        QVERIFY(!delivered);
        QTRY_VERIFY(delivered);
    }

    void aFailureReachesTheCallbackAsAValue_data()
    {
        QTest::addColumn<Work>("work");
        QTest::addColumn<QString>("failure");

        QTest::newRow("a task throws a standard exception")
            << Work([] { return QtConcurrent::run([]() -> int { throw std::runtime_error("disk on fire"); }); })
            << QStringLiteral("disk on fire");
        QTest::newRow("a task throws a QException")
            << Work([] { return QtConcurrent::run([]() -> int { throw NamedFailure(); }); })
            << QStringLiteral("named failure");
        QTest::newRow("a promise fails") << Work([] {
            QPromise<int> promise;
            promise.start();
            promise.setException(std::make_exception_ptr(std::logic_error("refused")));
            promise.finish();
            return promise.future();
        }) << QStringLiteral("refused");
        // A promise destroyed without finishing leaves its future cancelled, which arrives as the
        // failure "no result".
        QTest::newRow("a promise is dropped unkept") << Work([] {
            QPromise<int> promise;
            promise.start();
            return promise.future();
        }) << QStringLiteral("no result");
        QTest::newRow("a task is cancelled before it runs") << Work([] {
            // The hold keeps the task queued, so cancel takes effect before it can run.
            PoolHold hold;
            QFuture<int> future = QtConcurrent::run([] { return 1; });
            future.cancel();
            return future;
        }) << QStringLiteral("no result");
    }

    void aFailureReachesTheCallbackAsAValue()
    {
        QFETCH(Work, work);
        QFETCH(QString, failure);
        QObject context;
        std::optional<Async::Outcome<int>> got;
        Async::whenReady(work(), &context, [&got](const Async::Outcome<int> &outcome) { got = outcome; });
        QTRY_VERIFY(got);
        QVERIFY(!got->succeeded());
        // The failure must arrive as its own exception; a wrapped one would read "still wrapped".
        QCOMPARE(failureText(got->failure()), failure);
    }

    void voidWorkSucceedsUnlessItFailsOrIsCancelled()
    {
        QObject context;
        std::vector<std::optional<Async::Outcome<void>>> got(3);
        Async::whenReady(QtConcurrent::run([] {}), &context,
                         [&got](const Async::Outcome<void> &outcome) { got[0] = outcome; });
        Async::whenReady(QtConcurrent::run([] { throw std::runtime_error("void failed"); }), &context,
                         [&got](const Async::Outcome<void> &outcome) { got[1] = outcome; });
        QFuture<void> dropped;
        {
            // The promise goes out of scope unfinished, leaving dropped cancelled.
            QPromise<void> promise;
            promise.start();
            dropped = promise.future();
        }
        Async::whenReady(dropped, &context, [&got](const Async::Outcome<void> &outcome) { got[2] = outcome; });
        QTRY_VERIFY(got[0] && got[1] && got[2]);
        // Void work carries no value; succeeded alone says it ran to the end.
        QVERIFY(got[0]->succeeded());
        QCOMPARE(failureText(got[1]->failure()), QStringLiteral("void failed"));
        QCOMPARE(failureText(got[2]->failure()), QStringLiteral("no result"));
    }
};

QTEST_GUILESS_MAIN(TestWhenReady)
#include "tst_whenready.moc"
