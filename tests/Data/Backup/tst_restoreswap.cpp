// An undo of a restore's swap that is itself cut short: the next launch must still end with the
// user's own data, whole, wherever the undo stopped. And the recordings holds keep for another
// history, which a finished swap carries into the restored folder, or keeps the previous one for.
#include "App/Base/AppPaths.h"
#include "App/Base/Log.h"
#include "Data/Backup/RestoreSwap.h"
#include "Data/Records/RecordId.h"
#include "Data/Store/RecordingsHold.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <stdexcept>

namespace {

// Creates any missing parent folders first, so nested paths such as Recordings/a.caf can be
// written into a fresh folder. The content replaces whatever the file held.
void write(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// Returns the marker "(missing)" when the file cannot be opened. A QCOMPARE against expected
// content then fails with a readable value instead of an empty one.
QByteArray read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// Lists plain files only, hidden ones included, sorted by name. Subfolders are left out, so the
// listing compares directly with other sorted name lists.
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

/// The hold files in `folder` itself, by name.
QStringList holdsIn(const QString &folder, const QString &databaseFile)
{
    QStringList names;
    // holdFiles can name hold files outside the folder, such as those beside the history. Only
    // files whose parent path equals the folder's own are kept.
    for (const QString &file : RecordingsHold::holdFiles(folder, databaseFile)) {
        if (QFileInfo(file).path() == QDir(folder).path())
            names << QFileInfo(file).fileName();
    }
    names.sort();
    return names;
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
    // Each row names the observer step at which the undo is cut short. The empty row matches no
    // step, so that undo runs to its end.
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
        // Each row gets its own folder named after its data tag. removeRecursively clears what an
        // earlier run left there, so neither rows nor runs see each other's files.
        const QString data = QDir(TestSupport::testHome()).filePath(QString::fromUtf8(QTest::currentDataTag()));
        QDir(data).removeRecursively();
        write(QDir(data).filePath(QStringLiteral("quillet.sqlite")), "user's database");
        write(QDir(data).filePath(QStringLiteral("Recordings/a.caf")), "user's recording");

        // The archive's files are written into stagedFolder before run() puts them in place of the
        // user's, as the next comparison proves.
        RestoreSwap swap(data, QStringLiteral("TEST"));
        write(QDir(swap.stagedFolder()).filePath(QStringLiteral("quillet.sqlite")), "archive's database");
        write(QDir(swap.stagedFolder()).filePath(QStringLiteral("Recordings/b.caf")), "archive's recording");
        swap.run();
        QCOMPARE(read(QDir(data).filePath(QStringLiteral("quillet.sqlite"))), QByteArray("archive's database"));

        bool stopped = false;
        // Only CutShort is caught, so any other exception out of the undo still fails the test.
        try {
            swap.undo([&step](const QString &at) {
                if (at == step)
                    throw CutShort();
            });
        } catch (const CutShort &) {
            stopped = true;
        }
        // For a named step this proves the undo reached it; for the empty row it proves nothing
        // was thrown.
        QCOMPARE(stopped, !step.isEmpty());
        // Called in every row, as the next launch would call it. After a cut it must finish
        // putting the user's data back; after a finished undo it must leave everything as it is.
        RestoreSwap::recover(data);

        QCOMPARE(read(QDir(data).filePath(QStringLiteral("quillet.sqlite"))), QByteArray("user's database"));
        // Only a.caf may remain: the archive's b.caf must not survive among the user's recordings.
        QCOMPARE(QDir(QDir(data).filePath(QStringLiteral("Recordings"))).entryList(QDir::Files),
                 QStringList{QStringLiteral("a.caf")});
        QCOMPARE(read(QDir(data).filePath(QStringLiteral("Recordings/a.caf"))), QByteArray("user's recording"));
        // Nothing of the restore's working folders is left.
        QCOMPARE(QDir(data).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
                 (QStringList{QStringLiteral("Recordings"), QStringLiteral("quillet.sqlite")}));
    }

    // Rows with an empty cutAt let the discard finish. The others throw at that step and then call
    // recover.
    void heldRecordingsOutliveTheSwap_data()
    {
        QTest::addColumn<QString>("hold");     // kept, earlier, waiting (beside the history), unknown, linked
        QTest::addColumn<QString>("restored"); // what the archive's recordings add: a hold alike, another, a copy
        QTest::addColumn<QString>("cutAt");    // the step the discard is cut short at, then a launch recovers
        QTest::addColumn<bool>("carried");     // else the previous recordings are kept aside whole
        QTest::newRow("held for a kept file") << "kept" << QString() << QString() << true;
        QTest::newRow("held for an earlier history") << "earlier" << QString() << QString() << true;
        QTest::newRow("hold waiting beside the history") << "waiting" << QString() << QString() << true;
        QTest::newRow("a held name restored too") << "kept"
                                                  << "copy" << QString() << true;
        QTest::newRow("the restored hold is the same") << "kept"
                                                       << "same hold" << QString() << true;
        QTest::newRow("recordings folder a link") << "linked" << QString() << QString() << true;
        QTest::newRow("which are held not known") << "unknown" << QString() << QString() << false;
        QTest::newRow("the restored hold differs") << "kept"
                                                   << "other hold" << QString() << false;
        QTest::newRow("cut short before the first carry") << "kept" << QString() << "first held" << true;
        QTest::newRow("cut short between two carries") << "kept" << QString() << "second held" << true;
        QTest::newRow("cut short before the hold is carried") << "kept" << QString() << "hold" << true;
        QTest::newRow("cut short before the removal") << "kept" << QString() << "discard" << true;
        QTest::newRow("not known, cut short before keeping aside")
            << "unknown" << QString() << "keep Recordings" << false;
        QTest::newRow("not known, cut short before the removal") << "unknown" << QString() << "discard" << false;
    }

    void heldRecordingsOutliveTheSwap()
    {
        QFETCH(QString, hold);
        QFETCH(QString, restored);
        QFETCH(QString, cutAt);
        QFETCH(bool, carried);
        // Each row works in its own data folder, plus a sibling " linked" folder outside it; both
        // are cleared first.
        const QString data = QDir(TestSupport::testHome()).filePath(QString::fromUtf8(QTest::currentDataTag()));
        const QString linked = data + QStringLiteral(" linked");
        QDir(data).removeRecursively();
        QDir(linked).removeRecursively();
        const QString database = QDir(data).filePath(QStringLiteral("quillet.sqlite"));
        const QString recordings = QDir(data).filePath(QStringLiteral("Recordings"));
        write(database, "user's database");
        // The holds written below are tied to this kept copy of the database, named by adding a
        // suffix to the database's path.
        const QString kept = database + QStringLiteral(".damaged-2026-12-13T201500Z");
        write(kept, "damaged");
        const QString own = RecordId::make() + QStringLiteral(".caf");
        // own is an unheld recording. The two held names are sorted, so held[0] is the one that
        // sorts first, the name the "first held" row cuts at.
        QStringList held{RecordId::make() + QStringLiteral(".caf"), RecordId::make() + QStringLiteral(".caf")};
        held.sort();

        using RecordingsHold::Written;
        // Here the hold is written before the Recordings folder exists, and holdFor reports it
        // written beside the history instead.
        if (hold == QLatin1String("waiting")) {
            QCOMPARE(RecordingsHold::holdFor(recordings, database, kept, held), Written::besideHistory);
        } else if (hold == QLatin1String("unknown")) {
            // Held whole while the folder could not be listed; another folder stands there now.
            QVERIFY(QFile::link(QDir(data).filePath(QStringLiteral("not mounted")), recordings));
            // Recordings is a link to a missing target, so everythingIn holds the folder whole and
            // the hold lands beside the history. The link is then removed, so the writes below
            // create a real folder.
            QCOMPARE(RecordingsHold::holdFor(recordings, database, kept, RecordingsHold::everythingIn(recordings)),
                     Written::besideHistory);
            QVERIFY(QFile::remove(recordings));
        } else if (hold == QLatin1String("linked")) {
            QVERIFY(QDir().mkpath(linked));
            QVERIFY(QFile::link(linked, recordings));
        }
        // Every file exists before the swap. own carries distinct content, so later reads tell it
        // apart from the held files.
        for (const QString &name : held + QStringList{own})
            write(QDir(recordings).filePath(name), name == own ? "user's recording" : "held recording");
        // For these rows the hold goes inside the Recordings folder, next to the files it names.
        if (hold == QLatin1String("kept") || hold == QLatin1String("linked"))
            QCOMPARE(RecordingsHold::holdFor(recordings, database, kept, held), Written::inFolder);
        // The same names are held for an earlier history, given by a point in time rather than by
        // the kept file.
        if (hold == QLatin1String("earlier"))
            QCOMPARE(RecordingsHold::holdForEarlierHistory(recordings, database,
                                                           QDateTime(QDate(2026, 3, 1), QTime(10, 0), Qt::UTC), held),
                     Written::inFolder);
        // Only the unknown row's hold leaves it unknown which names are held.
        QCOMPARE(RecordingsHold::held(recordings, database).unknown, hold == QLatin1String("unknown"));
        // Snapshots taken before the swap: hold files inside Recordings, holds waiting in the data
        // folder, and every file in Recordings. The checks at the end compare against these.
        const QStringList holds = holdsIn(recordings, database);
        const QStringList waiting = QDir(data).entryList({QStringLiteral("quillet.sqlite.recordings-of*")},
                                                         QDir::Files | QDir::Hidden, QDir::Name);
        const QStringList before = filesIn(recordings);

        RestoreSwap swap(data, QStringLiteral("TEST"));
        const QString staged = QDir(swap.stagedFolder()).filePath(QStringLiteral("Recordings"));
        const QString archives = RecordId::make() + QStringLiteral(".caf");
        write(QDir(swap.stagedFolder()).filePath(QStringLiteral("quillet.sqlite")), "archive's database");
        write(QDir(staged).filePath(archives), "archive's recording");
        // Puts a file named like held[0] into the archive with other content, so a later read
        // shows which copy survives.
        if (restored == QLatin1String("copy"))
            write(QDir(staged).filePath(held[0]), "archive's copy");
        // Writes a hold into the staged recordings. "same hold" names the same held files and ends
        // with them carried; "other hold" names only the archive's recording and ends with the
        // previous files kept aside.
        if (restored.endsWith(QLatin1String(" hold"))) {
            const QStringList names = restored == QLatin1String("same hold") ? held : QStringList{archives};
            QCOMPARE(RecordingsHold::holdFor(
                         staged, QDir(swap.stagedFolder()).filePath(QStringLiteral("quillet.sqlite")), kept, names),
                     Written::inFolder);
        }
        // Taken before run(), so it includes any hold file just written into the staged folder.
        const QStringList restoredFiles = filesIn(staged);
        swap.run();

        // Turns cutAt into the step name the observer receives. The held rows become "carry " plus
        // that held file, "hold" becomes "carry " plus the first hold file in Recordings, and
        // other values stand as they are.
        QString step = cutAt;
        if (cutAt == QLatin1String("first held") || cutAt == QLatin1String("second held"))
            step = QStringLiteral("carry ") + held[cutAt.startsWith(QLatin1String("first")) ? 0 : 1];
        if (cutAt == QLatin1String("hold"))
            step = QStringLiteral("carry ") + holds.value(0);
        QStringList steps;
        try {
            // The observer records every step it is given and throws at the chosen one.
            swap.discard([&](const QString &at) {
                steps << at;
                if (at == step)
                    throw CutShort();
            });
            // Reached only when nothing was thrown, which must happen only in rows with no step.
            QVERIFY(step.isEmpty());
        } catch (const CutShort &) {
            // After a cut, the next launch's recover must report true.
            QVERIFY(RestoreSwap::recover(data));
        }
        // On failure the message lists every step seen, so a step under another name shows at
        // once.
        QVERIFY2(step.isEmpty() || steps.contains(step), qPrintable(steps.join(QStringLiteral(", "))));

        // Unlike an undo, discard keeps the restore: the archive's database stays in place.
        QCOMPARE(read(database), QByteArray("archive's database"));
        const QStringList aside = QDir(data).entryList({QStringLiteral("Recordings.*")}, QDir::Dirs, QDir::Name);
        if (carried) {
            // Restored files, held files and hold files together. removeDuplicates drops the copy
            // row's second held[0], and sorting gives filesIn's name order.
            QStringList expected = restoredFiles + held + holds;
            expected.removeDuplicates();
            expected.sort();
            QCOMPARE(filesIn(recordings), expected);
            QCOMPARE(aside, QStringList());
            // In the copy row, the archive's file wins over the held one of the same name.
            QCOMPARE(read(QDir(recordings).filePath(held[0])),
                     restored == QLatin1String("copy") ? QByteArray("archive's copy") : QByteArray("held recording"));
            QCOMPARE(read(QDir(recordings).filePath(held[1])), QByteArray("held recording"));
            // The carried names must still read as held in the restored folder.
            const QSet<QString> now = RecordingsHold::held(recordings, database).names;
            QVERIFY(now.contains(held[0]) && now.contains(held[1]));
        } else {
            // Not carried: the restored folder holds only the archive's files, and a single
            // Recordings.* folder keeps every previous file.
            QCOMPARE(filesIn(recordings), restoredFiles);
            QCOMPARE(aside.size(), 1);
            QCOMPARE(filesIn(QDir(data).filePath(aside[0])), before);
            // Lets the log finish writing before its file is searched for the line naming that
            // folder.
            Log::shared().waitForIdle();
            QVERIFY(TestSupport::readText(AppPaths::logFile())
                        .contains(QStringLiteral("app: restore kept the previous recordings as ")
                                  + QDir(data).filePath(aside[0])));
        }
        // Where the recordings are the user's own folder elsewhere, the restore takes nothing from it.
        if (hold == QLatin1String("linked"))
            QCOMPARE(filesIn(linked), before);
        // Holds waiting beside the history are neither moved nor removed.
        QCOMPARE(QDir(data).entryList({QStringLiteral("quillet.sqlite.recordings-of*")}, QDir::Files | QDir::Hidden,
                                      QDir::Name),
                 waiting);
        // No .quillet-* entry, hidden ones included, may be left in the data folder.
        QCOMPARE(QDir(data).entryList({QStringLiteral(".quillet-*")}, QDir::AllEntries | QDir::Hidden), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestRestoreSwap)
#include "tst_restoreswap.moc"
