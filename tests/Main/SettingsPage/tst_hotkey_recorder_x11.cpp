#include "App/Base/Settings.h"
#include "Capture/Hotkey/HotkeyMonitor.h"
#include "Main/SettingsPage/HotkeyRecorder.h"
#include "Main/SettingsPage/SettingsV2View.h"
#include "Platform/Linux/X11GlobalKeySource.h"
#include "support/PageRig.h"
#include "support/XTestKeyboard.h"

#include <QTest>

#include <X11/keysym.h>

#include <memory>

/// The dictation key recorder on a real X server: keys typed through XTest into the settings
/// window become the new binding, which the global hot key then answers at once.
class TestHotkeyRecorderX11 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs an X server (run under scripts/with-test-services)");
        QVERIFY(m_keyboard.isOpen());
    }

    void recordedKeysFireAtOnce()
    {
        PageRig rig;
        X11GlobalKeySource keys;
        HotkeyMonitor monitor(&keys, &rig.settings());
        QString edges;
        monitor.onPress = [&edges] { edges += u'P'; };
        monitor.onRelease = [&edges] { edges += u'R'; };
        Hotkey{40, Hotkey::commandFlag, false}.save(rig.settings()); // Super+K: out of the way
        monitor.start();
        rig.context().globalKeys = &keys;
        rig.context().hotkey = &monitor;
        SettingsV2View page(rig.context());
        page.resize(1200, 900);
        page.show();
        page.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&page));
        auto *recorder = page.findChild<HotkeyRecorder *>();

        // Ctrl+Shift+K.
        QTest::mouseClick(recorder, Qt::LeftButton);
        QVERIFY(recorder->isRecording());
        m_keyboard.press(XK_Control_L);
        m_keyboard.press(XK_Shift_L);
        m_keyboard.press(XK_k);
        QTRY_VERIFY(!recorder->isRecording());
        m_keyboard.release(XK_k);
        m_keyboard.release(XK_Shift_L);
        m_keyboard.release(XK_Control_L);
        QCOMPARE(recorder->text(), QStringLiteral("Ctrl+Shift+K"));
        const Hotkey combination{40, Hotkey::controlFlag | Hotkey::shiftFlag, false};
        QCOMPARE(Hotkey::current(rig.settings()), combination);
        QTest::qWait(100);
        edges.clear();
        m_keyboard.press(XK_Control_L);
        m_keyboard.press(XK_Shift_L);
        m_keyboard.press(XK_k);
        QTRY_COMPARE(edges, QStringLiteral("P"));
        m_keyboard.release(XK_k);
        m_keyboard.release(XK_Shift_L);
        m_keyboard.release(XK_Control_L);
        QTRY_COMPARE(edges, QStringLiteral("PR"));

        // Right Alt held alone.
        QTest::mouseClick(recorder, Qt::LeftButton);
        m_keyboard.press(XK_Alt_R);
        m_keyboard.release(XK_Alt_R);
        QTRY_VERIFY(!recorder->isRecording());
        QCOMPARE(recorder->text(), QStringLiteral("Right Alt"));
        QCOMPARE(Hotkey::current(rig.settings()), Hotkey::defaultBinding());
        QTest::qWait(100);
        edges.clear();
        m_keyboard.press(XK_Alt_R);
        QTRY_COMPARE(edges, QStringLiteral("P"));
        m_keyboard.release(XK_Alt_R);
        QTRY_COMPARE(edges, QStringLiteral("PR"));
        // The old combination is free again.
        m_keyboard.press(XK_Control_L);
        m_keyboard.press(XK_Shift_L);
        m_keyboard.press(XK_k);
        m_keyboard.release(XK_k);
        m_keyboard.release(XK_Shift_L);
        m_keyboard.release(XK_Control_L);
        QTest::qWait(200);
        QCOMPARE(edges, QStringLiteral("PR"));
    }

private:
    XTestKeyboard m_keyboard;
};

QTEST_MAIN(TestHotkeyRecorderX11)
#include "tst_hotkey_recorder_x11.moc"
