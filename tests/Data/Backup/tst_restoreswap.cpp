// An undo of a restore's swap that is itself cut short: the next launch must still end with the
// user's own data, whole, wherever the undo stopped.
#include "Data/Backup/RestoreSwap.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <stdexcept>

namespace {

void write(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

QByteArray read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

/// Thrown by the step observer where a crash would stop the undo.
struct CutShort : std::runtime_error
{
    CutShort()
        : std::runtime_error("cut short")
    {
    }
};

} // namespace

class TestRestoreSwap : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void undoCutShortKeepsTheUsersData_data()
    {
        QTest::addColumn<QString>("step");
        QTest::newRow("clearing the archive's database") << "clear quillet.sqlite";
        QTest::newRow("clearing the archive's recordings") << "clear Recordings";
        QTest::newRow("database back, recordings still aside") << "back Recordings";
        QTest::newRow("not cut short") << QString();
    }

    void undoCutShortKeepsTheUsersData()
    {
        QFETCH(QString, step);
        const QString data = QDir(TestSupport::testHome()).filePath(QString::fromUtf8(QTest::currentDataTag()));
        QDir(data).removeRecursively();
        write(QDir(data).filePath(QStringLiteral("quillet.sqlite")), "user's database");
        write(QDir(data).filePath(QStringLiteral("Recordings/a.caf")), "user's recording");

        RestoreSwap swap(data, QStringLiteral("TEST"));
        write(QDir(swap.stagedFolder()).filePath(QStringLiteral("quillet.sqlite")), "archive's database");
        write(QDir(swap.stagedFolder()).filePath(QStringLiteral("Recordings/b.caf")), "archive's recording");
        swap.run();
        QCOMPARE(read(QDir(data).filePath(QStringLiteral("quillet.sqlite"))), QByteArray("archive's database"));

        bool stopped = false;
        try {
            swap.undo([&step](const QString &at) {
                if (at == step)
                    throw CutShort();
            });
        } catch (const CutShort &) {
            stopped = true;
        }
        QCOMPARE(stopped, !step.isEmpty());
        RestoreSwap::recover(data);

        QCOMPARE(read(QDir(data).filePath(QStringLiteral("quillet.sqlite"))), QByteArray("user's database"));
        QCOMPARE(QDir(QDir(data).filePath(QStringLiteral("Recordings"))).entryList(QDir::Files),
                 QStringList{QStringLiteral("a.caf")});
        QCOMPARE(read(QDir(data).filePath(QStringLiteral("Recordings/a.caf"))), QByteArray("user's recording"));
        // Nothing of the restore's working folders is left.
        QCOMPARE(QDir(data).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
                 (QStringList{QStringLiteral("Recordings"), QStringLiteral("quillet.sqlite")}));
    }
};

QTEST_GUILESS_MAIN(TestRestoreSwap)
#include "tst_restoreswap.moc"
