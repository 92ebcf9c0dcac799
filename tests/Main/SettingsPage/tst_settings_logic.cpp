/*
 * Checks the settings page's logic without widgets: how HotkeyRecording turns a sequence of
 * key-down and flags-changed events into one binding, how ByteCountText words a byte count, and
 * what AllDataEraser removes. recordsTheNextKey replays each row's events into a fresh recording
 * and counts the reports it returns, expecting exactly one or none. The erase test seeds a
 * temporary store and writes audio files with chosen modification times, so it can check which
 * files survive.
 */
#include "App/Base/AppPaths.h"
#include "Data/Recordings/AudioArchive.h"
#include "Data/Records/RecordId.h"
#include "Data/Store/SessionStore.h"
#include "Main/SettingsPage/AllDataEraser.h"
#include "Main/SettingsPage/ByteCountText.h"
#include "Main/SettingsPage/HotkeyRecording.h"
#include "support/Dictations.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

/// One event for the recording: a key-down ('d'), a key-down of a key without a stored code ('u')
/// or a flags change ('f'), with its key and flags.
struct KeyEvent
{
    char kind;
    // Ignored for 'u' events, which reach keyDown with no key code at all.
    quint16 keyCode;
    quint64 flags;
};

// A failed QVERIFY here returns from touch only, but the test is still marked failed; the set
// modification time is what lets the erase test make a file look new or old.
void touch(const QString &path, const QDateTime &modified)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("caf");
    file.flush();
    QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
}

} // namespace

// Lets QList<KeyEvent> serve as a QTest data column.
Q_DECLARE_METATYPE(QList<KeyEvent>)

/// The settings page's logic without widgets: what a key sequence records, file sizes as text,
/// and deleting all data.
class TestSettingsLogic : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void recordsTheNextKey_data()
    {
        QTest::addColumn<QList<KeyEvent>>("events");
        QTest::addColumn<bool>("recorded");
        QTest::addColumn<quint16>("keyCode");
        QTest::addColumn<quint64>("modifiers");
        QTest::addColumn<bool>("modifierOnly");
        QTest::addColumn<bool>("listening"); // after the last event
        const quint64 option = Hotkey::optionFlag, shift = Hotkey::shiftFlag, command = Hotkey::commandFlag,
                      control = Hotkey::controlFlag;
        // A lone modifier is recorded when it is let go, with the flags it had while down and
        // modifierOnly set.
        QTest::newRow("right alt alone") << QList<KeyEvent>{{'f', 61, option}, {'f', 61, 0}} << true << quint16(61)
                                         << option << true << false;
        // A key-down while modifiers are held records that key; the extra 0x100 bit in its flags
        // is not kept, so the modifiers come out as command | shift.
        QTest::newRow("super+shift+k") << QList<KeyEvent>{{'f', 55, command},
                                                          {'f', 56, command | shift},
                                                          {'d', 40, command | shift | 0x100}}
                                       << true << quint16(40) << (command | shift) << false << false;
        QTest::newRow("k alone") << QList<KeyEvent>{{'d', 40, 0}} << true << quint16(40) << quint64(0) << false
                                 << false;
        // The caps lock flag is kept in the recorded modifiers when a key goes down.
        QTest::newRow("caps lock on stays") << QList<KeyEvent>{{'d', 40, Hotkey::capsLockFlag}} << true << quint16(40)
                                            << quint64(Hotkey::capsLockFlag) << false << false;
        // Key 54 is let go while 56 is still held, and 54 is what gets recorded, with the command
        // flag it had.
        QTest::newRow("last released while one is held")
            << QList<KeyEvent>{{'f', 54, command}, {'f', 56, command | shift}, {'f', 54, shift}, {'f', 56, 0}} << true
            << quint16(54) << command << true << false;
        // Caps lock alone is never a binding: nothing is reported and the recording keeps
        // listening.
        QTest::newRow("caps lock alone") << QList<KeyEvent>{{'f', 57, Hotkey::capsLockFlag}, {'f', 57, 0}} << false
                                         << quint16(0) << quint64(0) << false << true;
        // The flags change for key 70 leaves the flags as they were, so the hold of 61 is still
        // the one recorded.
        QTest::newRow("key outside the modifiers ignored")
            << QList<KeyEvent>{{'f', 61, option}, {'f', 70, option}, {'f', 61, 0}} << true << quint16(61) << option
            << true << false;
        // A key without a code pressed during the hold makes this a combination, so letting go of
        // the modifiers reports nothing and listening goes on.
        QTest::newRow("a combination is never its lone modifier") << QList<KeyEvent>{{'f', 59, control},
                                                                                     {'f', 58, control | option},
                                                                                     {'u', 0, control | option},
                                                                                     {'f', 58, control},
                                                                                     {'f', 59, 0}}
                                                                  << false << quint16(0) << quint64(0) << false << true;
        QTest::newRow("then a modifier alone again")
            << QList<KeyEvent>{{'f', 59, control}, {'u', 0, control}, {'f', 59, 0}, {'f', 61, option}, {'f', 61, 0}}
            << true << quint16(61) << option << true << false;
        // A code-less key-down with no modifiers is consumed but neither records nor spoils the
        // next modifier.
        QTest::newRow("a key without a code alone changes nothing")
            << QList<KeyEvent>{{'u', 0, 0}, {'f', 61, option}, {'f', 61, 0}} << true << quint16(61) << option << true
            << false;
        // In this row, key code 53 going down ends listening without a report, even while a
        // modifier is held.
        QTest::newRow("escape cancels") << QList<KeyEvent>{{'f', 61, option}, {'d', 53, option}} << false << quint16(0)
                                        << quint64(0) << false << false;
    }

    void recordsTheNextKey()
    {
        QFETCH(QList<KeyEvent>, events);
        QFETCH(bool, recorded);
        QFETCH(quint16, keyCode);
        QFETCH(quint64, modifiers);
        QFETCH(bool, modifierOnly);
        QFETCH(bool, listening);
        HotkeyRecording recording;
        QVERIFY(!recording.keyDown(40, 0).recorded); // not listening: nothing
        recording.start();
        std::optional<Hotkey> result;
        int reports = 0;
        for (const KeyEvent &e : events) {
            std::optional<Hotkey> got;
            // Both kinds of key-down go through keyDown, and every one must be consumed while
            // listening.
            if (e.kind == 'd' || e.kind == 'u') {
                const HotkeyRecording::KeyDown down =
                    recording.keyDown(e.kind == 'd' ? std::optional(e.keyCode) : std::nullopt, e.flags);
                QVERIFY(down.consumed);
                got = down.recorded;
            } else {
                got = recording.flagsChanged(e.keyCode, e.flags);
            }
            // Counting reports, not just keeping the last, catches a recording that reports twice.
            if (got) {
                result = got;
                ++reports;
            }
        }
        QCOMPARE(reports, recorded ? 1 : 0);
        QCOMPARE(recording.isListening(), listening);
        if (recorded)
            QCOMPARE(*result, (Hotkey{keyCode, modifiers, modifierOnly}));
    }

    void fileSizeText_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        // Zero is worded as "Zero KB", not "0 bytes".
        QTest::newRow("nothing") << qint64(0) << "Zero KB";
        QTest::newRow("one byte") << qint64(1) << "1 byte";
        QTest::newRow("bytes") << qint64(999) << "999 bytes";
        QTest::newRow("kilobytes") << qint64(12'345) << "12 KB";
        // 999,600 bytes would read as 1,000 KB, so it moves up a unit to 1 MB.
        QTest::newRow("rounds up a unit") << qint64(999'600) << "1 MB";
        QTest::newRow("megabytes") << qint64(1'250'000) << "1.3 MB";
        // Units are decimal: 2,147,483,648 / 10^9 = 2.147…, shown as 2.15.
        QTest::newRow("two gigabytes") << qint64(2'147'483'648) << "2.15 GB";
        QTest::newRow("grouped") << qint64(1'234'000'000'000'000) << "1,234 TB";
    }

    void fileSizeText()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(ByteCountText::fileSize(bytes), text);
    }

    // Erasing removes every stored session and its audio, and any old file without a row, but
    // keeps a fresh file whose row is not yet written and keeps the dictionary terms.
    void eraseAllKeepsADictationBeingStored()
    {
        QTemporaryDir dir;
        SessionStore store(dir.filePath(QStringLiteral("quillet.sqlite")));
        Dictations::seedHistory(store, QDateTime::currentDateTimeUtc(), 5);
        const QDateTime now = QDateTime::currentDateTimeUtc();
        QStringList stored;
        for (const DictationSession &session : store.fetchSessions({}, {})) {
            touch(AudioArchive::fileURL(session.id), now);
            stored.append(session.id);
        }
        // Written a moment ago, its row not yet stored: a dictation on its way in.
        const QString arriving = RecordId::make();
        touch(AudioArchive::fileURL(arriving), now);
        // A leftover of long ago with no row.
        const QString leftover = RecordId::make();
        touch(AudioArchive::fileURL(leftover), now.addSecs(-3600));
        // Not a dictation's: the dictionary stays.
        store.addTerm({RecordId::make(), QStringLiteral("Quillet"), {}, now, QStringLiteral("manual"), 0, {}});

        // Age is measured against `now`: the arriving file, stamped `now`, stays, while the
        // leftover, one hour older, goes.
        AllDataEraser::eraseAll(&store, now);
        QCOMPARE(store.count(), qint64(0));
        for (const QString &id : std::as_const(stored))
            QVERIFY(!QFile::exists(AudioArchive::fileURL(id)));
        QVERIFY(!QFile::exists(AudioArchive::fileURL(leftover)));
        QVERIFY(QFile::exists(AudioArchive::fileURL(arriving)));
        QCOMPARE(store.fetchTerms().size(), 1);

        // Without a store every recording goes.
        AllDataEraser::eraseAll(nullptr, now);
        QCOMPARE(AudioArchive::totalBytes(), qint64(0));
    }
};

// No widgets are built here, so no GUI application is needed.
QTEST_GUILESS_MAIN(TestSettingsLogic)
#include "tst_settings_logic.moc"
