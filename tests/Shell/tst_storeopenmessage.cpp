// What the user is told when the launch could not use the history as it found it: the kept file
// named in the message, what was lost and where its recordings are, why a mend or an open could not
// be made and what to do, and a newer version's file told about once, not at every launch.
#include "App/Base/Settings.h"
#include "Shell/StoreOpenMessage.h"
#include "support/FakeDialogs.h"

#include <QTemporaryDir>
#include <QTest>

using Notice = HistoryOpen::Notice;

// Each test builds its own Settings file inside one shared temporary directory and a FakeDialogs
// that records every request. A test reads back only the inform requests, so it checks the title
// and text the user would see without showing a window.
class TestStoreOpenMessage : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

private Q_SLOTS:
    // A keptDamaged notice names the kept file in two ways. The title uses only the last part of
    // the path. The text quotes the full path between curly quotes, so the user can find the file
    // on disk.
    void aKeptFileIsNamed()
    {
        Settings settings(m_dir.filePath(QStringLiteral("kept.ini")));
        FakeDialogs dialogs;
        const QString kept = QStringLiteral("/home/u/.local/share/Quillet/quillet.sqlite.damaged-2026-12-13T201500Z");
        StoreOpenMessage::tellOnce(Notice(Notice::Kind::keptDamaged, kept), dialogs, settings);
        // Only inform requests are counted, and exactly one is expected, so the notice must not
        // also be shown through another kind of dialog.
        const auto told = dialogs.asked(FakeDialogs::Kind::inform);
        QCOMPARE(told.size(), 1);
        QCOMPARE(told[0].title, QStringLiteral("Damaged history kept as quillet.sqlite.damaged-2026-12-13T201500Z"));
        // QVERIFY2 prints the whole message when the check fails, so a wording change shows up in
        // the test log.
        QVERIFY2(told[0].text.contains(QStringLiteral("“") + kept + QStringLiteral("”")), qPrintable(told[0].text));
    }

    // What the message says of the new history and of the recordings is what happened.
    void whatHappenedIsSaid_data()
    {
        // The first four columns go straight into the Notice fields. said lists sentences that
        // must appear in the text, and unsaid lists sentences that must not appear in it.
        QTest::addColumn<bool>("started");
        QTest::addColumn<QString>("recordings");
        QTest::addColumn<bool>("moved");
        QTest::addColumn<bool>("held");
        QTest::addColumn<QStringList>("said");
        QTest::addColumn<QStringList>("unsaid");
        const QString folder = QStringLiteral("/home/u/.local/share/Quillet/Recordings");
        const QString again = QStringLiteral("New dictations are saved again.");
        // The reason given in whyNoNewHistory, "the disk is full", is expected in parentheses
        // inside this sentence.
        const QString notSaved = QStringLiteral("It could not start a new history in its place (the disk is full), so "
                                                "dictations are still typed, but none is saved until Quillet is "
                                                "started again.");
        // This wording is expected only when the recordings were moved, which is the row whose
        // recordings path ends in the kept file's ".damaged-x" mark.
        const QString beside = QStringLiteral("their recordings are kept beside it, in a folder marked the same way.");
        // This sentence promises that the recordings are left alone. It belongs only with
        // recordingsHeld, where the folder stays under the original name.
        const QString stay = QStringLiteral("their recordings stay in “") + folder
                             + QStringLiteral("”, where Quillet leaves them while the kept file is there.");
        const QString there = QStringLiteral("their recordings are in “") + folder + QStringLiteral("”.");
        // A new history was started and the recordings were moved. The text says saving works
        // again and that the recordings are beside the kept file, and it says none of the other
        // three things.
        QTest::newRow("a new history, recordings beside")
            << true << folder + QStringLiteral(".damaged-x") << true << false << QStringList{again, beside}
            << QStringList{notSaved, stay, there};
        // When no new history was started, the message is only the unsaved warning. The recordings
        // path is empty, and no recordings sentence may appear.
        QTest::newRow("no new history") << false << QString() << false << false << QStringList{notSaved}
                                        << QStringList{again, beside, stay, there};
        // The recordings could not be moved but are held, so the text gives the folder along with
        // the promise to leave it alone, and it does not say the recordings were moved.
        QTest::newRow("recordings that could not move")
            << true << folder << false << true << QStringList{again, stay} << QStringList{beside, there};
        // Nothing holds them: no word that Quillet leaves them alone.
        QTest::newRow("recordings neither moved nor marked")
            << true << folder << false << false << QStringList{again, there} << QStringList{beside, stay};
    }

    // The notice is filled field by field from the row, shown once, and then its text is searched
    // for each expected sentence and each forbidden one.
    void whatHappenedIsSaid()
    {
        QFETCH(bool, started);
        QFETCH(QString, recordings);
        QFETCH(bool, moved);
        QFETCH(bool, held);
        QFETCH(QStringList, said);
        QFETCH(QStringList, unsaid);
        Settings settings(m_dir.filePath(QStringLiteral("said.ini")));
        FakeDialogs dialogs;
        const QString kept = QStringLiteral("/home/u/.local/share/Quillet/quillet.sqlite.damaged-2026-12-13T201500Z");
        Notice notice(Notice::Kind::keptDamaged, kept);
        notice.newHistoryStarted = started;
        // A reason is set only when no history was started. This keeps the parenthesised reason
        // out of the rows where saving continues.
        notice.whyNoNewHistory = started ? QString() : QStringLiteral("the disk is full");
        notice.recordings = recordings;
        notice.recordingsMoved = moved;
        notice.recordingsHeld = held;
        StoreOpenMessage::tellOnce(notice, dialogs, settings);
        // value(0) gives an empty Request when nothing was shown. The text is then empty, so every
        // "said" check fails instead of the test crashing on an index.
        const QString text = dialogs.asked(FakeDialogs::Kind::inform).value(0).text;
        for (const QString &part : said)
            QVERIFY2(text.contains(part), qPrintable(text));
        for (const QString &part : unsaid)
            QVERIFY2(!text.contains(part), qPrintable(text));
    }

    // The other things a launch may have to tell: title and text as the user reads them.
    void theMendsOutcomesAreSaid_data()
    {
        // The kind is stored as an int and cast back in the test. This means the enum does not
        // need to be registered as a metatype for the test column.
        QTest::addColumn<int>("kind");
        QTest::addColumn<qint64>("dictations"); // historyMissing, historyNotFound: the earlier recordings
        QTest::addColumn<qint64>("entries");
        QTest::addColumn<bool>("held");
        // notMended, notOpened: "full", "quota", "lock" or an error; historyNotFound: "unreadable" or none
        QTest::addColumn<QString>("why");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("said");
        QTest::addColumn<QStringList>("unsaid");
        const QString data = QStringLiteral("/home/u/.local/share/Quillet/");
        const QString kept = QStringLiteral("“") + data + QStringLiteral("quillet.sqlite.damaged-2026-12-13T201500Z”");
        const QString recordings = QStringLiteral("“") + data + QStringLiteral("Recordings”");
        const QString leaves = QStringLiteral("where Quillet leaves them while the kept file is there");
        const int lost = int(Notice::Kind::rowsLost);
        const int notMended = int(Notice::Kind::notMended);
        const int missing = int(Notice::Kind::historyMissing);
        // With one lost dictation, the title and text use the singular. Because held is true, the
        // recordings sentence includes the promise to leave them.
        QTest::newRow("one dictation lost")
            << lost << qint64(1) << qint64(0) << true << QString() << QStringLiteral("1 dictation could not be read")
            << QStringList{QStringLiteral("mended it, but 1 dictation could not be read"),
                           QStringLiteral("kept, unchanged, as ") + kept,
                           QStringLiteral("The recordings of those dictations, if they had any, stay in ") + recordings
                               + QStringLiteral(", ") + leaves}
            << QStringList{};
        // When both counts are nonzero they are joined with "and" in the title. Without held, the
        // text only says where the recordings are and leaves out the promise.
        QTest::newRow("dictations and entries lost, recordings not marked")
            << lost << qint64(3) << qint64(2) << false << QString()
            << QStringLiteral("3 dictations and 2 dictionary entries could not be read")
            << QStringList{QStringLiteral("are in ") + recordings + QLatin1Char('.')} << QStringList{leaves};
        // roomNeeded is about 119.2 MiB here and is shown rounded as "about 120 MB". The "none is
        // saved" sentence says that saving stops.
        QTest::newRow("full disk") << notMended << qint64(0) << qint64(0) << false << QStringLiteral("full")
                                   << QStringLiteral("The dictation history could not be mended")
                                   << QStringList{QStringLiteral(
                                                      "could not mend it: the disk is full. The file is left "
                                                      "as it is."),
                                                  QStringLiteral("Free about 120 MB on the disk that holds it"),
                                                  QStringLiteral("none is saved")}
                                   << QStringList{};
        // A lock gives advice to close the other program. It mentions no size, because roomNeeded
        // is 0 when diskFull is false.
        QTest::newRow("locked") << notMended << qint64(0) << qint64(0) << false << QStringLiteral("lock")
                                << QStringLiteral("The dictation history could not be mended")
                                << QStringList{QStringLiteral("another program is using it"),
                                               QStringLiteral("Close the program that is using it")}
                                << QStringList{QStringLiteral("MB")};
        const int notOpened = int(Notice::Kind::notOpened);
        const QString history = QStringLiteral("“") + data + QStringLiteral("quillet.sqlite”");
        // For notOpened, the file named is the history itself. 4 MiB of room is shown as "about 4
        // MB". The words "damaged" and "mend" must not appear, since nothing was mended.
        QTest::newRow("not opened, full disk")
            << notOpened << qint64(0) << qint64(0) << false << QStringLiteral("full")
            << QStringLiteral("The dictation history could not be opened")
            << QStringList{QStringLiteral("could not open its dictation history ") + history
                               + QStringLiteral(": the disk is full. The file is left as it is."),
                           QStringLiteral("Free about 4 MB on the disk that holds it, then start Quillet again."),
                           QStringLiteral("none is saved")}
            << QStringList{QStringLiteral("damaged"), QStringLiteral("mend")};
        // A full quota also sets diskFull, so a size is still given. The wording, however, speaks
        // of the quota and not of a full disk.
        QTest::newRow("not opened, a full quota")
            << notOpened << qint64(0) << qint64(0) << false << QStringLiteral("quota")
            << QStringLiteral("The dictation history could not be opened")
            << QStringList{QStringLiteral(": your disk quota is used up. The file is left as it is."),
                           QStringLiteral("Free about 4 MB of your disk quota, or ask for a larger one, then start "
                                          "Quillet again.")}
            << QStringList{QStringLiteral("disk is full"), QStringLiteral("on the disk that holds it")};
        // An unrecognised reason is quoted exactly as given and followed by retry advice. It
        // carries no size.
        QTest::newRow("not opened, an error")
            << notOpened << qint64(0) << qint64(0) << false << QStringLiteral("SQLite error 8: attempt to write")
            << QStringLiteral("The dictation history could not be opened")
            << QStringList{QStringLiteral(": SQLite error 8: attempt to write. The file is left as it is."),
                           QStringLiteral("Start Quillet again to try once more.")}
            << QStringList{QStringLiteral("MB")};
        // historyMissing with earlierRecordings at 0 gives a sentence with no count. The text
        // points to the damaged copy as the only history that was found.
        QTest::newRow("history missing, recordings held")
            << missing << qint64(0) << qint64(0) << true << QString() << QStringLiteral("Dictation history not found")
            << QStringList{QStringLiteral("only the damaged one it kept as ") + kept,
                           QStringLiteral("The recordings already in ") + recordings
                               + QStringLiteral(" are left where they are.")}
            << QStringList{};
        // A positive earlierRecordings count is written into the same sentence, here as 50.
        QTest::newRow("history missing, 50 recordings held")
            << missing << qint64(50) << qint64(0) << true << QString() << QStringLiteral("Dictation history not found")
            << QStringList{QStringLiteral("The 50 recordings already in ") + recordings
                           + QStringLiteral(" are left where they are.")}
            << QStringList{};
        const int notFound = int(Notice::Kind::historyNotFound);
        // historyNotFound explains that a new history was started in the same place. It says the
        // earlier recordings are kept even though no page lists them, and it never calls anything
        // damaged.
        QTest::newRow("history not found, 50 recordings held")
            << notFound << qint64(50) << qint64(0) << true << QString() << QStringLiteral("Dictation history not found")
            << QStringList{QStringLiteral("Quillet found no dictation history at ") + history
                               + QStringLiteral(", so it started a new one."),
                           QStringLiteral("The 50 recordings of earlier dictations in ") + recordings
                               + QStringLiteral(" are kept where they are, though no page shows them.")}
            << QStringList{QStringLiteral("damaged")};
        // When the history is unreadable, the title changes. A count of 1 gives the singular
        // sentence, so the plural word "recordings" must be missing from the whole text.
        QTest::newRow("history unreadable, one recording held")
            << notFound << qint64(1) << qint64(0) << true << QStringLiteral("unreadable")
            << QStringLiteral("Dictation history could not be read")
            << QStringList{QStringLiteral("Quillet could not read a dictation history in ") + history
                               + QStringLiteral(", so it started a new one there."),
                           QStringLiteral("The recording of an earlier dictation in ") + recordings
                               + QStringLiteral(" is kept where it is")}
            << QStringList{QStringLiteral("recordings")};
        // A negative count means the recordings were not counted. The sentence is then written
        // with no number, and "-1" never reaches the user.
        QTest::newRow("history not found, recordings not listed")
            << notFound << qint64(-1) << qint64(0) << true << QString() << QStringLiteral("Dictation history not found")
            << QStringList{QStringLiteral(" The recordings of earlier dictations in ") + recordings}
            << QStringList{QStringLiteral("-1")};
        // Without recordingsHeld, the text does not promise that the recordings are left where
        // they are.
        QTest::newRow("history missing, recordings not marked")
            << missing << qint64(0) << qint64(0) << false << QString() << QStringLiteral("Dictation history not found")
            << QStringList{QStringLiteral("started a new history")} << QStringList{QStringLiteral("left where")};
    }

    // The test turns the short row values into a Notice in the same way for every kind, shows it
    // once, and then checks the exact title and the searched phrases.
    void theMendsOutcomesAreSaid()
    {
        QFETCH(int, kind);
        QFETCH(qint64, dictations);
        QFETCH(qint64, entries);
        QFETCH(bool, held);
        QFETCH(QString, why);
        QFETCH(QString, title);
        QFETCH(QStringList, said);
        QFETCH(QStringList, unsaid);
        Settings settings(m_dir.filePath(QStringLiteral("outcomes.ini")));
        FakeDialogs dialogs;
        const QString data = QStringLiteral("/home/u/.local/share/Quillet/");
        const Notice::Kind noticeKind = Notice::Kind(kind);
        // For these kinds, the notice names the history file itself. The other kinds name the kept
        // damaged copy.
        const bool ofTheHistory = noticeKind == Notice::Kind::notMended || noticeKind == Notice::Kind::notOpened
                                  || noticeKind == Notice::Kind::historyNotFound;
        // For missing and not-found histories, the dictations column means recordings left from
        // earlier. It is not a count of lost dictations.
        const bool earlier = noticeKind == Notice::Kind::historyMissing || noticeKind == Notice::Kind::historyNotFound;
        Notice notice(noticeKind, data
                                      + (ofTheHistory ? QStringLiteral("quillet.sqlite")
                                                      : QStringLiteral("quillet.sqlite.damaged-2026-12-13T201500Z")));
        notice.dictationsLost = earlier ? 0 : dictations;
        notice.earlierRecordings = earlier ? dictations : 0;
        notice.unreadable = why == QLatin1String("unreadable");
        notice.dictionaryEntriesLost = entries;
        notice.recordings = data + QStringLiteral("Recordings");
        notice.recordingsHeld = held;
        notice.quotaFull = why == QLatin1String("quota");
        // quotaFull also sets diskFull, so a quota row gets a roomNeeded. The ternary below checks
        // quota first, so the reason still speaks of the quota.
        notice.diskFull = why == QLatin1String("full") || notice.quotaFull;
        notice.lockedByAnother = why == QLatin1String("lock");
        notice.why = notice.quotaFull         ? QStringLiteral("your disk quota is used up")
                     : notice.diskFull        ? QStringLiteral("the disk is full")
                     : notice.lockedByAnother ? QStringLiteral("another program is using it")
                                              : why;
        // The notMended size is 119.2 × 1024 × 1024 = 124990259 bytes after truncation. The other
        // size, 4 << 20, is 4194304 bytes. Both feed the MB figures the rows expect.
        notice.roomNeeded = !notice.diskFull                        ? 0
                            : noticeKind == Notice::Kind::notMended ? qint64(119.2 * 1024 * 1024)
                                                                    : qint64(4 << 20);
        StoreOpenMessage::tellOnce(notice, dialogs, settings);
        const auto told = dialogs.asked(FakeDialogs::Kind::inform);
        QCOMPARE(told.size(), 1);
        QCOMPARE(told[0].title, title);
        for (const QString &part : said)
            QVERIFY2(told[0].text.contains(part), qPrintable(told[0].text));
        for (const QString &part : unsaid)
            QVERIFY2(!told[0].text.contains(part), qPrintable(told[0].text));
    }

    // A newerVersion notice is shown only once for each file identity, and this record survives a
    // new Settings object over the same ini file.
    void aNewerVersionsFileIsToldOncePerFile()
    {
        Settings settings(m_dir.filePath(QStringLiteral("newer.ini")));
        FakeDialogs dialogs;
        const QString file = QStringLiteral("/home/u/.local/share/Quillet/quillet.sqlite");
        Notice notice(Notice::Kind::newerVersion, file);
        // The identity is the path plus a suffix. Changing only the suffix is what makes the
        // notice count as a different file further down.
        notice.identity = file + QStringLiteral(":1:2");

        StoreOpenMessage::tellOnce(notice, dialogs, settings);
        // A call with no notice shows nothing, so the count below stays at one.
        StoreOpenMessage::tellOnce(std::nullopt, dialogs, settings);
        QCOMPARE(dialogs.asked(FakeDialogs::Kind::inform).size(), 1);
        const FakeDialogs::Request told = dialogs.asked(FakeDialogs::Kind::inform).constFirst();
        QCOMPARE(told.title, QStringLiteral("Dictations are not being saved"));
        QVERIFY2(told.text.contains(QStringLiteral("“") + file + QStringLiteral("”"))
                     && told.text.contains(QStringLiteral("newer version of Quillet")),
                 qPrintable(told.text));

        // The next launch, over the same file (read from the settings file again): nothing.
        Settings later(m_dir.filePath(QStringLiteral("newer.ini")));
        // The fresh Settings reads newer.ini again. The notice is not shown again, which shows the
        // identity it was last shown for was written to the file.
        StoreOpenMessage::tellOnce(notice, dialogs, later);
        QCOMPARE(dialogs.asked(FakeDialogs::Kind::inform).size(), 1);

        // Another newer file in its place (a restore, say) is told about again.
        notice.identity = file + QStringLiteral(":1:3");
        // The same path with a different identity counts as a new file, so the notice is shown a
        // second time.
        StoreOpenMessage::tellOnce(notice, dialogs, later);
        QCOMPARE(dialogs.asked(FakeDialogs::Kind::inform).size(), 2);
    }
};

// Without a GUI application the dialogs are only recorded by FakeDialogs, so the test runs without
// a display.
QTEST_GUILESS_MAIN(TestStoreOpenMessage)
#include "tst_storeopenmessage.moc"
