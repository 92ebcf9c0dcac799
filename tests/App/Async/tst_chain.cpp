#include "App/Async/Chain.h"
#include "FinishLine.h"

#include <QPromise>
#include <QTest>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

QString failureText(QFuture<int> future)
{
    try {
        future.waitForFinished();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    return future.resultCount() > 0 ? QStringLiteral("succeeded") : QStringLiteral("cancelled");
}

QFuture<int> failing(const char *why)
{
    QPromise<int> promise;
    promise.start();
    promise.setException(std::make_exception_ptr(std::runtime_error(why)));
    promise.finish();
    return promise.future();
}

// What a chain's future finished with, waited for without an event loop on this thread.
int blockingResult(QFuture<int> future)
{
    return future.result();
}

} // namespace

// A future made from another future's result, for code with no object to be answered on: the step
// runs once, on the chain thread, a failure passes on, and whoever waits may block.
class TestChain : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { QThreadPool::globalInstance()->waitForDone(); }

    void aStepMakesTheNextResult()
    {
        QThread *ranOn = nullptr;
        const QFuture<int> doubled = Async::chain(QtConcurrent::run([] { return 21; }), [&ranOn](int value) {
            ranOn = QThread::currentThread();
            return value * 2;
        });
        // This thread takes no event while it waits: the step runs elsewhere.
        QCOMPARE(blockingResult(doubled), 42);
        QVERIFY(ranOn && ranOn != QThread::currentThread());
        QCOMPARE(ranOn->objectName(), QStringLiteral("quillet.chain"));

        // A step may start more work; the chain follows it to its result.
        const QFuture<int> followed = Async::chain(QtFuture::makeReadyFuture(5), [](int value) {
            return Async::chain(QtConcurrent::run([value] { return value + 1; }), [](int next) { return next * 10; });
        });
        QCOMPARE(blockingResult(followed), 60);

        // After work with no result, a step takes nothing.
        const QFuture<int> afterVoid = Async::chain(QtConcurrent::run([] {}), [] { return 7; });
        QCOMPARE(blockingResult(afterVoid), 7);
    }

    void failuresPassOn_data()
    {
        QTest::addColumn<int>("where");
        QTest::addColumn<QString>("failure");
        QTest::newRow("the work failed, the step is skipped") << 0 << QStringLiteral("work broke");
        QTest::newRow("the step throws") << 1 << QStringLiteral("step broke");
        QTest::newRow("the work the step started failed") << 2 << QStringLiteral("inner broke");
        QTest::newRow("the work was dropped unkept") << 3 << QStringLiteral("no result");
    }

    void failuresPassOn()
    {
        QFETCH(int, where);
        QFETCH(QString, failure);
        std::atomic<int> stepRuns = 0;
        QFuture<int> source = where == 0 ? failing("work broke") : QtFuture::makeReadyFuture(1);
        if (where == 3) {
            QPromise<int> unkept;
            unkept.start();
            source = unkept.future();
        }
        const QFuture<int> out = Async::chain(source, [&stepRuns, where](int value) -> QFuture<int> {
            ++stepRuns;
            if (where == 1)
                throw std::runtime_error("step broke");
            if (where == 2)
                return failing("inner broke");
            return QtFuture::makeReadyFuture(value);
        });
        QCOMPARE(failureText(out), failure);
        QCOMPARE(stepRuns.load(), where == 0 || where == 3 ? 0 : 1);
    }

    void aStepThatTakesTheOutcomeDecidesAboutAFailure()
    {
        const QFuture<int> recovered = Async::chain(failing("work broke"), [](const Async::Outcome<int> &outcome) {
            return outcome.succeeded() ? outcome.value() : -1;
        });
        QCOMPARE(blockingResult(recovered), -1);
        const QFuture<int> passed = Async::chain(
            QtFuture::makeReadyFuture(4), [](const Async::Outcome<int> &outcome) { return outcome.value() + 1; });
        QCOMPARE(blockingResult(passed), 5);
    }

    // The fault this replaces: a step attached while its future finishes ran twice and crashed.
    void everyStepRunsOnceWhileFuturesFinishAsTheyAreChained()
    {
        constexpr int count = 5000;
        auto runs = std::make_shared<std::vector<std::atomic<int>>>(count);
        std::vector<QFuture<int>> out;
        out.reserve(count);
        {
            FinishLine line(count);
            for (int i = 0; i < count; ++i) {
                line.reach(i);
                out.push_back(Async::chain(line.future(i), [runs](int value) {
                    ++(*runs)[value];
                    return value;
                }));
                line.passed(i);
            }
        }
        int wrong = 0;
        for (int i = 0; i < count; ++i) {
            if (blockingResult(out[i]) != i)
                ++wrong;
        }
        QCOMPARE(wrong, 0);
        for (int i = 0; i < count; ++i)
            QCOMPARE((*runs)[i].load(), 1);
    }
};

QTEST_GUILESS_MAIN(TestChain)
#include "tst_chain.moc"
