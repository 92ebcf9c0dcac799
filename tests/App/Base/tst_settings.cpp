/*
 * Tests Settings backed by an INI file. It covers the value each key has when it was never
 * written, and writes read back through a second object over the same file. It also checks that
 * each write or remove emits changed with the key's name, and that the shared instance keeps its
 * file under XDG_CONFIG_HOME. The data rows pair a key constant with its expected default: a bool,
 * a string, or an invalid QVariant, which stands for an empty byte value. All files live in m_dir.
 */
#include "App/Base/Settings.h"

#include <QSignalSpy>
#include <QTest>

class TestSettings : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void defaultsWhenNeverSet_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("expected");
        // The key constant serves as both the row name and the key column. Whatever value is
        // passed decides which accessor the test uses.
        const auto row = [](const char *key, QVariant v) { QTest::newRow(key) << QString::fromLatin1(key) << v; };
        row(Settings::showMenuBar, true);
        row(Settings::cleanupEnabled, true);
        row(Settings::showCleanupFeedback, true);
        row(Settings::voiceCommands, true);
        row(Settings::playSounds, true);
        row(Settings::pauseMediaEnabled, true);
        row(Settings::saveTranscripts, true);
        row(Settings::keepAudio, true);
        row(Settings::quillDetailOpen, true);
        row(Settings::debugAudioDump, false);
        row(Settings::clipboardInsteadOfTyping, false);
        row(Settings::dictationLanguage, QStringLiteral("en-US"));
        row(Settings::cleanupStyle, QStringLiteral("standard"));
        row(Settings::insertionMode, QStringLiteral("paste"));
        row(Settings::inputDeviceUID, QStringLiteral("auto"));
        row(Settings::appearanceMode, QStringLiteral("dark"));
        row(Settings::defaultPage, QStringLiteral("dashboard"));
        // Each of these three rows gives an invalid QVariant, so the test expects dataValue to
        // return empty bytes.
        row(Settings::hotkeyBinding, QVariant());
        row(Settings::customCleanupStyles, QVariant());
        row(Settings::chooserFolders, QVariant());
    }

    void defaultsWhenNeverSet()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, expected);
        Settings s(m_dir.filePath(QStringLiteral("defaults.ini")));
        // The Latin-1 bytes are held in k so that constData stays valid for every call below.
        const QByteArray k = key.toLatin1();
        QVERIFY(!s.contains(k.constData()));
        // The type of the expected value picks the typed getter, so a default is compared only
        // through the accessor that matches it.
        if (expected.typeId() == QMetaType::Bool)
            QCOMPARE(s.boolValue(k.constData()), expected.toBool());
        else if (expected.isValid())
            QCOMPARE(s.stringValue(k.constData()), expected.toString());
        else
            QVERIFY(s.dataValue(k.constData()).isEmpty());
    }

    void writesRoundTripAndSignalTheirKey()
    {
        const QString file = m_dir.filePath(QStringLiteral("rw.ini"));
        Settings s(file);
        QSignalSpy spy(&s, &Settings::changed);
        s.setBool(Settings::saveTranscripts, false);
        s.setString(Settings::dictationLanguage, QStringLiteral("auto"));
        s.setData(Settings::hotkeyBinding, QByteArrayLiteral("{\"keyCode\":61}"));
        // One signal per write: three writes, so three emissions, in the order the writes were
        // made.
        QCOMPARE(spy.count(), 3);
        // The first argument of each emission is the key's name as text.
        QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("saveTranscripts"));
        QCOMPARE(spy.at(2).at(0).toString(), QStringLiteral("hotkeyBinding"));

        // A second object over the same file reads what the first wrote.
        Settings other(file);
        // other was opened after the writes, so it shows they reached the file rather than only s.
        QCOMPARE(other.boolValue(Settings::saveTranscripts), false);
        QCOMPARE(other.stringValue(Settings::dictationLanguage), QStringLiteral("auto"));
        QCOMPARE(other.dataValue(Settings::hotkeyBinding), QByteArrayLiteral("{\"keyCode\":61}"));

        // A remove also emits changed, which is why the count goes to four.
        s.remove(Settings::saveTranscripts);
        QCOMPARE(spy.count(), 4);
        // Once the key is gone from the file, other falls back to the default of true.
        QCOMPARE(other.boolValue(Settings::saveTranscripts), true);
    }

    void sharedInstanceLivesInTheConfigFolder()
    {
        Settings &s = Settings::shared();
        s.setBool(Settings::debugAudioDump, true);
        // The shared instance is checked only after a write, so the file is expected to exist by
        // then.
        QVERIFY(QFile::exists(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Quillet/Quillet.ini")));
        QCOMPARE(s.boolValue(Settings::debugAudioDump), true);
    }

private:
    // Lives as long as the test object, so every test's INI file stays in one temporary folder.
    QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
