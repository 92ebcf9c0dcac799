// A second start waiting for a running copy that does not answer, played by a socket of the test's
// own: one that never takes the connection (a stopped process, whose system still accepts it for
// it), or one that greets and then keeps quiet (a copy whose GUI thread is stuck). The wait says
// it is late once, and ends at a quit, an answer or the copy going away.
#include "App/Base/SingleInstance.h"

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

class TestSingleInstance : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void aWaitForTheRunningCopyEnds_data()
    {
        QTest::addColumn<bool>("greets");  // the running copy says who it is, then keeps quiet
        QTest::addColumn<QString>("then"); // "quit", "answer" or "go away", once the wait is late
        QTest::addColumn<bool>("atOnce");  // the quit comes before the wait is late
        QTest::addColumn<int>("outcome");
        QTest::newRow("stopped copy, quit")
            << false << QStringLiteral("quit") << false << int(SingleInstance::Outcome::Stopped);
        QTest::newRow("stopped copy, quit at once")
            << false << QStringLiteral("quit") << true << int(SingleInstance::Outcome::Stopped);
        QTest::newRow("stuck copy, quit")
            << true << QStringLiteral("quit") << false << int(SingleInstance::Outcome::Stopped);
        QTest::newRow("stuck copy, answers late")
            << true << QStringLiteral("answer") << false << int(SingleInstance::Outcome::HandedOff);
        QTest::newRow("stopped copy, goes away")
            << false << QStringLiteral("go away") << false << int(SingleInstance::Outcome::Primary);
    }

    void aWaitForTheRunningCopyEnds()
    {
        QFETCH(bool, greets);
        QFETCH(QString, then);
        QFETCH(bool, atOnce);
        QFETCH(int, outcome);
        QTemporaryDir runtime;
        QVERIFY(runtime.isValid());
        const QString path = runtime.filePath(QStringLiteral("quillet-instance"));
        QLocalServer running;
        QVERIFY(running.listen(path));
        QPointer<QLocalSocket> peer;
        if (greets) {
            connect(&running, &QLocalServer::newConnection, this, [&] {
                peer = running.nextPendingConnection();
                peer->write("{\"pid\":4242,\"executable\":\"/opt/quillet\",\"version\":\"1\"}\n");
                peer->flush();
            });
        }

        SingleInstance instance(path, QStringLiteral("/opt/quillet"), QStringLiteral("1"));
        QSignalSpy late(&instance, &SingleInstance::answerLate);
        connect(&instance, &SingleInstance::answerLate, this, [&] {
            if (then == QLatin1String("quit")) {
                instance.stopWaiting();
            } else if (then == QLatin1String("answer")) {
                QVERIFY(peer);
                peer->write("{\"ok\":true}\n");
                peer->flush();
            } else {
                running.close(); // drops the connection it never took
            }
        });
        if (atOnce)
            QTimer::singleShot(0, &instance, &SingleInstance::stopWaiting);

        QCOMPARE(int(instance.claim(false)), outcome);
        QCOMPARE(late.size(), atOnce ? 0 : 1);
        const bool primary = outcome == int(SingleInstance::Outcome::Primary);
        // Only a copy that became the running one took the name; the others left it to its owner.
        QCOMPARE(running.isListening(), !primary);
        QLocalSocket other;
        other.connectToServer(path);
        QVERIFY(other.waitForConnected(1000));
        if (primary) { // it greets the next start itself
            QTRY_VERIFY(other.canReadLine());
            QVERIFY(other.readLine().contains(QByteArray::number(QCoreApplication::applicationPid())));
        }
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
