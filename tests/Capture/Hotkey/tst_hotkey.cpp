/*
 * Checks Hotkey as read from and written to Settings, and the label and carbonModifiers it gives.
 * Hotkey::current gets a fresh ini file for each data row, so a stored JSON binding, a legacy
 * hotkeyChoice word and the default can be mixed row by row, and the expected result shows which
 * source won. The label rows fix the order of the modifiers and the key names. A count over key
 * codes 0 to 255 pins the size of the name table, and a save followed by current must give back
 * the same value.
 */
#include "App/Base/Settings.h"
#include "Capture/Hotkey/Hotkey.h"

#include <QTemporaryDir>
#include <QTest>

class TestHotkey : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void currentFallsBackThroughLegacyToDefault_data()
    {
        QTest::addColumn<QByteArray>("binding"); // empty: not stored
        QTest::addColumn<QString>("choice");     // "-": not stored
        QTest::addColumn<int>("keyCode");
        QTest::addColumn<quint64>("modifiers");
        QTest::addColumn<bool>("modifierOnly");
        QTest::addColumn<QString>("label");

        // With neither value stored, the default comes back: key 61 with modifiers 0x80000,
        // labelled "Right Alt". Every rejected binding further down lands here too.
        QTest::newRow("nothing stored") << QByteArray() << "-" << 61 << quint64(0x80000) << true << "Right Alt";
        // Of the legacy words tested, only "rightCommand" gives something other than the default:
        // key 54, labelled "Right Super".
        QTest::newRow("legacy right command")
            << QByteArray() << "rightCommand" << 54 << quint64(0x100000) << true << "Right Super";
        QTest::newRow("other legacy word")
            << QByteArray() << "leftCommand" << 61 << quint64(0x80000) << true << "Right Alt";
        QTest::newRow("empty legacy word") << QByteArray() << "" << 61 << quint64(0x80000) << true << "Right Alt";
        // 1179648 is 0x120000, so a valid stored binding wins over the legacy word and is returned
        // as written.
        QTest::newRow("stored beats legacy")
            << QByteArray(R"({"keyCode":40,"modifiers":1179648,"isModifierOnly":false})") << "rightCommand" << 40
            << quint64(0x120000) << false << "Shift+Super+K";
        // A binding without the isModifierOnly field is dropped as a whole, and the legacy word
        // then decides.
        QTest::newRow("missing isModifierOnly") << QByteArray(R"({"keyCode":40,"modifiers":1179648})") << "rightCommand"
                                                << 54 << quint64(0x100000) << true << "Right Super";
        QTest::newRow("not JSON") << QByteArray("garbage") << "-" << 61 << quint64(0x80000) << true << "Right Alt";
        QTest::newRow("keyCode as text") << QByteArray(R"({"keyCode":"40","modifiers":0,"isModifierOnly":false})")
                                         << "-" << 61 << quint64(0x80000) << true << "Right Alt";
        // 70000 does not fit the quint16 key code, whose largest value is 65535, so the whole
        // binding is rejected.
        QTest::newRow("keyCode out of range") << QByteArray(R"({"keyCode":70000,"modifiers":0,"isModifierOnly":false})")
                                              << "-" << 61 << quint64(0x80000) << true << "Right Alt";
        QTest::newRow("negative modifiers") << QByteArray(R"({"keyCode":40,"modifiers":-1,"isModifierOnly":false})")
                                            << "-" << 61 << quint64(0x80000) << true << "Right Alt";
        // The flag must be a JSON boolean. A 1 is not accepted, and neither is a keyCode given as
        // a string in the row above.
        QTest::newRow("flag as number") << QByteArray(R"({"keyCode":40,"modifiers":0,"isModifierOnly":1})") << "-" << 61
                                        << quint64(0x80000) << true << "Right Alt";
    }

    void currentFallsBackThroughLegacyToDefault()
    {
        QFETCH(QByteArray, binding);
        QFETCH(QString, choice);
        QFETCH(int, keyCode);
        QFETCH(quint64, modifiers);
        QFETCH(bool, modifierOnly);
        QFETCH(QString, label);

        // Naming the file after the data tag gives each row an empty settings file of its own
        // inside the temporary directory.
        Settings settings(m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()) + QStringLiteral(".ini")));
        if (!binding.isEmpty())
            settings.setData(Settings::hotkeyBinding, binding);
        if (choice != QLatin1String("-"))
            settings.setString(Settings::hotkeyChoice, choice);
        const Hotkey current = Hotkey::current(settings);
        // The extra parentheses keep the commas of the braced Hotkey from splitting the QCOMPARE
        // macro arguments.
        QCOMPARE(current, (Hotkey{quint16(keyCode), modifiers, modifierOnly}));
        QCOMPARE(current.label(), label);
        // Bad data stays stored until the next save.
        if (!binding.isEmpty())
            QCOMPARE(settings.dataValue(Settings::hotkeyBinding), binding);
    }

    void labelsAndClassicModifiers_data()
    {
        QTest::addColumn<int>("keyCode");
        QTest::addColumn<quint64>("modifiers");
        QTest::addColumn<bool>("modifierOnly");
        QTest::addColumn<QString>("label");
        QTest::addColumn<uint>("carbon");

        QTest::newRow("command shift K") << 40 << quint64(0x120000) << false << "Shift+Super+K" << 0x300u;
        // The label lists the modifiers in one fixed order. Fn appears in the label, but as the
        // next row shows, it adds nothing to the classic value.
        QTest::newRow("all glyphs in order")
            << 49 << quint64(0x9E0000) << false << "Ctrl+Alt+Shift+Super+Fn+Space" << 0x1B00u;
        QTest::newRow("function has no classic bit") << 0 << quint64(0x800000) << false << "Fn+A" << 0u;
        // The caps lock bit is dropped from both the label and the classic value, which leaves
        // Ctrl with 0x1000.
        QTest::newRow("caps lock is not part of a combination")
            << 0 << quint64(0x10000 | 0x40000) << false << "Ctrl+A" << 0x1000u;
        QTest::newRow("F5 alone") << 96 << quint64(0) << false << "F5" << 0u;
        QTest::newRow("unnamed key") << 10 << quint64(0x100000) << false << "Super+Key 10" << 0x100u;
        QTest::newRow("keypad and main period") << 65 << quint64(0) << false << "." << 0u;
        QTest::newRow("key above the table") << 127 << quint64(0) << false << "Key 127" << 0u;
        QTest::newRow("arrow") << 126 << quint64(0x40000) << false << "Ctrl+↑" << 0x1000u;
        QTest::newRow("backslash") << 42 << quint64(0) << false << "\\" << 0u;
        QTest::newRow("grave accent") << 50 << quint64(0) << false << "`" << 0u;
        QTest::newRow("modifier 52") << 52 << quint64(0) << true << "Modifier" << 0u;
        QTest::newRow("globe") << 63 << quint64(0x800000) << true << "Fn" << 0u;
        QTest::newRow("left control") << 59 << quint64(0x40000) << true << "Left Ctrl" << 0x1000u;
        QTest::newRow("caps lock") << 57 << quint64(0x10000) << true << "Caps Lock" << 0u;
    }

    void labelsAndClassicModifiers()
    {
        QFETCH(int, keyCode);
        QFETCH(quint64, modifiers);
        QFETCH(bool, modifierOnly);
        QFETCH(QString, label);
        QFETCH(uint, carbon);
        const Hotkey key{quint16(keyCode), modifiers, modifierOnly};
        QCOMPARE(key.label(), label);
        QCOMPARE(key.carbonModifiers(), quint32(carbon));
    }

    void keyNameTableHasItsNinetyFiveEntries()
    {
        int named = 0;
        // A code without a name is recognised by the "Key " prefix that keyName gives it, as in
        // "Key 127" above.
        for (int code = 0; code < 256; ++code) {
            if (!Hotkey::keyName(quint16(code)).startsWith(QLatin1String("Key ")))
                ++named;
        }
        QCOMPARE(named, 95);
    }

    void saveThenCurrentGivesTheSameBinding()
    {
        Settings settings(m_dir.filePath(QStringLiteral("save.ini")));
        settings.setString(Settings::hotkeyChoice, QStringLiteral("rightCommand"));
        // numericPadFlag is ORed in to show that it survives the round trip. The stored binding
        // also has to win over the legacy word set just above.
        const Hotkey combo{40, 0x120000 | Hotkey::numericPadFlag, false};
        combo.save(settings);
        QCOMPARE(Hotkey::current(settings), combo);
        const Hotkey modifier{62, Hotkey::controlFlag, true};
        modifier.save(settings);
        QCOMPARE(Hotkey::current(settings), modifier);
        // The file keeps the three keys under their own names.
        const QByteArray json = settings.dataValue(Settings::hotkeyBinding);
        // The second save replaced the first in the file, so the JSON holds key 62, and
        // controlFlag is written as 262144, which is 0x40000.
        QVERIFY(json.contains("\"keyCode\":62"));
        QVERIFY(json.contains("\"modifiers\":262144"));
        QVERIFY(json.contains("\"isModifierOnly\":true"));
    }

private:
    QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(TestHotkey)
#include "tst_hotkey.moc"
