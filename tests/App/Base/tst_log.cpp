/*
 * Tests the shared log, which writes each message to the file at AppPaths::logFile as one line: a
 * UTC stamp, a space, then the text. The test slots run in order and share that one file.
 * neverRewritesAnExistingLog needs the "app: first" line written by the first test. The thread
 * test reads the whole file, so it counts only lines carrying its own marker. Every read of the
 * file comes after waitForIdle.
 */
#include "App/Base/AppPaths.h"
#include "App/Base/Log.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>
#include <QThread>

class TestLog : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // Each run starts from an empty data folder (see quillet_add_test).
        QVERIFY(!QFile::exists(AppPaths::logFile()));
    }

    void linesAreStampedOrderedAndAppended()
    {
        Log &log = Log::shared();
        QCOMPARE(log.fileName(), AppPaths::logFile());
        log.append(QStringLiteral("app: first"));
        log.append(QString());
        log.append(QStringLiteral("dictionary: café… naïve"));
        log.waitForIdle();

        const QString text = TestSupport::readText(log.fileName());
        const QStringList lines = text.split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 4); // three lines and the final line feed
        QVERIFY(lines.last().isEmpty());
        // The stamp is 20 characters long: a four-digit year, five two-digit fields, five
        // separators and the Z. With the space after it, the message starts at index 21.
        const QRegularExpression stamp(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ "));
        for (int i = 0; i < 3; ++i)
            QVERIFY2(stamp.match(lines[i]).hasMatch(), qPrintable(lines[i]));
        // mid(21) drops exactly the 21-character prefix that the regex above has just matched.
        QCOMPARE(lines[0].mid(21), QStringLiteral("app: first"));
        QCOMPARE(lines[1].size(), 21); // an empty message leaves the stamp and one space
        QCOMPARE(lines[2].mid(21), QStringLiteral("dictionary: café… naïve"));
    }

    void neverRewritesAnExistingLog()
    {
        Log &log = Log::shared();
        const qint64 before = QFileInfo(log.fileName()).size();
        // A non-empty file here depends on the previous test having run first against the same
        // file.
        QVERIFY(before > 0);
        log.append(QStringLiteral("app: more"));
        log.waitForIdle();
        const QString text = TestSupport::readText(log.fileName());
        QVERIFY(text.contains(QStringLiteral("app: first")));
        QVERIFY(text.endsWith(QStringLiteral("app: more\n")));
    }

    void linesFromManyThreadsNeverInterleave()
    {
        Log &log = Log::shared();
        QList<QThread *> threads;
        for (int t = 0; t < 4; ++t) {
            threads.append(QThread::create([t, &log] {
                for (int i = 0; i < 200; ++i)
                    log.append(QStringLiteral("test: thread %1 line %2").arg(t).arg(i));
            }));
            threads.last()->start();
        }
        for (QThread *th : threads) {
            th->wait();
            delete th;
        }
        log.waitForIdle();
        // SkipEmptyParts drops the empty piece after the final line feed.
        const QStringList lines = TestSupport::readText(log.fileName()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // The pattern is anchored at both ends, so two appends mixed into one line, or a line cut
        // short, would fail to match.
        const QRegularExpression shape(QStringLiteral("^\\S+Z test: thread \\d line \\d+$"));
        int ours = 0;
        for (const QString &l : lines) {
            // The file also holds lines from the earlier tests, so only lines with this marker are
            // counted.
            if (l.contains(QStringLiteral(" test: "))) {
                ++ours;
                QVERIFY2(shape.match(l).hasMatch(), qPrintable(l));
            }
        }
        // Four threads each wrote 200 lines, so there should be 800 lines, none lost.
        QCOMPARE(ours, 800);
    }

    void appendReturnsAtOnceWhenTheFolderIsUnwritable()
    {
        Log &log = Log::shared();
        // Removing the file means the appends below have to create it in a folder they cannot
        // write to.
        QFile::remove(log.fileName());
        QDir dir(AppPaths::dataFolder());
        // This leaves the owner read and search rights but no write right.
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < 1000; ++i)
            log.append(QStringLiteral("app: lost"));
        // A thousand appends must take less than half a second in total, even though each write
        // fails.
        QVERIFY(timer.elapsed() < 500);
        log.waitForIdle();
        // Write permission is restored so that the next append can create the file again.
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // root ignores permission bits; only check that nothing crashed and logging goes on.
        log.append(QStringLiteral("app: after"));
        log.waitForIdle();
        QVERIFY(TestSupport::readText(log.fileName()).endsWith(QStringLiteral("app: after\n")));
    }
};

QTEST_GUILESS_MAIN(TestLog)
#include "tst_log.moc"
