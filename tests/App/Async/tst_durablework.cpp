// Durable work: a dictation being stored never waits for a thread that a backup or a restore
// holds, however few processors there are.
#include "App/Async/DurableWork.h"

#include <QSemaphore>
#include <QTest>
#include <QThread>

#include <sched.h>

class TestDurableWork : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A process held to one processor, as on a one-processor machine; the pools size themselves
    // by the processors they may use when first used, which is below.
    void storingDoesNotWaitBehindWorkTheUserStarted()
    {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(sched_getcpu(), &one);
        QCOMPARE(::sched_setaffinity(0, sizeof one, &one), 0);
        // Backups and restores, as many as there are threads for them, each still going.
        const int held = QThread::idealThreadCount();
        QSemaphore started;
        QSemaphore release;
        QList<QFuture<void>> backups;
        for (int i = 0; i < held; ++i)
            backups << DurableWork::run(QStringLiteral("Finishing the backup\u2026"), [&] {
                started.release();
                release.acquire();
            });
        QVERIFY(started.tryAcquire(held, 10000));

        QSemaphore stored;
        DurableWork::start([&stored] { stored.release(); });
        const bool storedMeanwhile = stored.tryAcquire(1, 10000);
        QVERIFY(DurableWork::waitForStoring(0) == storedMeanwhile);
        release.release(held);
        for (QFuture<void> &backup : backups)
            backup.waitForFinished();
        DurableWork::waitForDone();
        QVERIFY2(storedMeanwhile, "the dictation waited for the backups to end");
        QCOMPARE(DurableWork::running(), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestDurableWork)
#include "tst_durablework.moc"
