/*
 * Tests Deadline::within through Async::whenReady. A limited future must deliver exactly one
 * outcome: the source's result or failure, or a timeout failure naming the wait, whichever comes
 * first. A local QObject is the context for the timers and the delivery. describe turns each
 * outcome into text, the value on success and what() on failure, so rows compare as strings.
 */
#include "App/Async/Deadline.h"
#include "App/Async/WhenReady.h"

#include <QPromise>
#include <QTest>

#include <memory>
#include <optional>
#include <stdexcept>

namespace {

QString describe(const Async::Outcome<int> &outcome)
{
    if (outcome.succeeded())
        return QString::number(outcome.value());
    try {
        // Rethrowing is the only way to read the message held by an exception_ptr.
        std::rethrow_exception(outcome.failure());
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
}

} // namespace

// A wait on the dictation road with a limit: the result or the limit, whichever comes first.
class TestDeadline : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void theFirstToComeWins_data()
    {
        QTest::addColumn<int>("answerAfterMs"); // -1: answered before the wait starts
        QTest::addColumn<int>("limitMs");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("the answer comes in time") << 10 << 2000 << QStringLiteral("7");
        // A 30 ms limit against a 400 ms answer; the timeout's text is the label passed below
        // followed by " took too long".
        QTest::newRow("the limit passes first") << 400 << 30 << QStringLiteral("the probe took too long");
        // The promise finishes before within is called, so even a zero limit loses to the ready
        // result.
        QTest::newRow("an answer already there beats a limit of zero") << -1 << 0 << QStringLiteral("7");
    }

    void theFirstToComeWins()
    {
        QFETCH(int, answerAfterMs);
        QFETCH(int, limitMs);
        QFETCH(QString, outcome);
        QObject context;
        auto promise = std::make_shared<QPromise<int>>();
        promise->start();
        // The promise is shared so that the timer's copy of this lambda keeps it alive until it
        // fires.
        const auto answer = [promise] {
            promise->addResult(7);
            promise->finish();
        };
        if (answerAfterMs < 0)
            answer();
        else
            QTimer::singleShot(answerAfterMs, &context, answer);

        std::optional<Async::Outcome<int>> got;
        int answers = 0;
        // The same context owns the answer timer, the deadline and the delivery.
        Async::whenReady(Deadline::within(promise->future(), limitMs, &context, QStringLiteral("the probe")), &context,
                         [&](const Async::Outcome<int> &o) {
                             got = o;
                             ++answers;
                         });
        QTRY_VERIFY(got);
        QCOMPARE(describe(*got), outcome);
        // What comes second changes nothing.
        QTest::qWait(qMax(answerAfterMs, limitMs) + 50);
        // Exactly one delivery, although both the answer and the limit eventually come.
        QCOMPARE(answers, 1);
    }

    void aFailurePassesOnAndAGoneContextCancels()
    {
        QObject context;
        QPromise<int> failing;
        failing.start();
        // Failed before the wait starts, so the failure passes on long before the 2000 ms limit.
        failing.setException(std::make_exception_ptr(std::runtime_error("device lost")));
        failing.finish();
        std::optional<Async::Outcome<int>> got;
        Async::whenReady(Deadline::within(failing.future(), 2000, &context, QStringLiteral("x")), &context,
                         [&got](const Async::Outcome<int> &o) { got = o; });
        QTRY_VERIFY(got);
        QCOMPARE(describe(*got), QStringLiteral("device lost"));

        auto going = std::make_unique<QObject>();
        QPromise<int> never;
        never.start();
        const QFuture<int> limited = Deadline::within(never.future(), 50, going.get(), QStringLiteral("y"));
        // The context is destroyed while the source can never finish.
        going.reset();
        // The timer lets go of the wait once its time is up, without reporting the limit to no one.
        QTRY_VERIFY(limited.isFinished());
        // The limited future ends with no result, which Outcome reports as "no result" rather than
        // as a timeout.
        QCOMPARE(describe(Async::Outcome<int>::of(limited)), QStringLiteral("no result"));
    }
};

QTEST_GUILESS_MAIN(TestDeadline)
#include "tst_deadline.moc"
