#include "App/Base/Settings.h"
#include "Capture/Dictation/DictationController.h"
#include "Capture/Hotkey/HotkeyMonitor.h"
#include "Main/SettingsPage/HotkeyRecorder.h"
#include "Main/SettingsPage/SettingsV2View.h"
#include "Platform/Linux/X11GlobalKeySource.h"
#include "support/FakeDictationEnvironment.h"
#include "support/FakeDictationRecorder.h"
#include "support/FakeDictationSpeech.h"
#include "support/FakeRefiner.h"
#include "support/PageRig.h"
#include "support/XTestKeyboard.h"

#include <QTest>

#include <X11/keysym.h>

#include <memory>

namespace {

using Keys = QList<quint32>; // keysyms, pressed in this order and released in reverse
using State = DictationController::State;

constexpr quint64 control = Hotkey::controlFlag;
constexpr quint64 alt = Hotkey::optionFlag;
constexpr quint64 shift = Hotkey::shiftFlag;
constexpr quint64 super = Hotkey::commandFlag;

} // namespace

Q_DECLARE_METATYPE(Keys)
Q_DECLARE_METATYPE(Hotkey)

/// The dictation key recorder on a real X server: keys typed through XTest into the settings
/// window become the new binding, which the global hot key then answers at once, and only then.
class TestHotkeyRecorderX11 : public QObject
{
    Q_OBJECT
private:
    XTestKeyboard m_keyboard;
    Keys m_held; // pressed and not yet released: a failed test leaves none down for the next

    /// The settings page over a real global keyboard, its hot key armed for `armed`.
    struct Rig
    {
        PageRig pages;
        X11GlobalKeySource keys;
        HotkeyMonitor monitor{&keys, &pages.settings()};
        std::unique_ptr<SettingsV2View> page;
        HotkeyRecorder *recorder = nullptr;
        QString edges;

        explicit Rig(const Hotkey &armed)
        {
            monitor.onPress = [this] { edges += u'P'; };
            monitor.onRelease = [this] { edges += u'R'; };
            armed.save(pages.settings());
            monitor.start();
            pages.context().globalKeys = &keys;
            pages.context().hotkey = &monitor;
            page = std::make_unique<SettingsV2View>(pages.context());
            page->resize(1200, 900);
            page->show();
            page->activateWindow();
            recorder = page->findChild<HotkeyRecorder *>();
        }
    };

    /// The settings page beside a dictation controller over a fake microphone, whose hot key is the
    /// real global keyboard armed for `armed`: the page's field pauses the controller's own monitor.
    struct DictationRig
    {
        PageRig pages;
        X11GlobalKeySource keys;
        FakeDictationRecorder *microphone = nullptr;
        std::unique_ptr<DictationController> controller;
        std::unique_ptr<SettingsV2View> page;
        HotkeyRecorder *recorder = nullptr;

        explicit DictationRig(const Hotkey &armed)
        {
            armed.save(pages.settings());
            DictationController::Parts parts;
            parts.hotkey = std::make_unique<HotkeyMonitor>(&keys, &pages.settings());
            auto mic = std::make_unique<FakeDictationRecorder>();
            mic->recording = std::nullopt; // "Nothing captured": each dictation ends straight in idle
            microphone = mic.get();
            parts.recorder = std::move(mic);
            parts.engine = std::make_unique<FakeDictationSpeech>();
            parts.refiner = std::make_shared<FakeRefiner>();
            parts.environment = std::make_unique<FakeDictationEnvironment>();
            controller = std::make_unique<DictationController>(std::move(parts));
            controller->activate();
            pages.context().globalKeys = &keys;
            pages.context().hotkey = &controller->hotkey();
            page = std::make_unique<SettingsV2View>(pages.context());
            page->resize(1200, 900);
            page->show();
            page->activateWindow();
            recorder = page->findChild<HotkeyRecorder *>();
        }
    };

    void press(const Keys &keys)
    {
        for (const quint32 key : keys) {
            m_keyboard.press(key);
            m_held.append(key);
        }
    }
    void release(const Keys &keys)
    {
        for (auto key = keys.crbegin(); key != keys.crend(); ++key) {
            m_keyboard.release(*key);
            m_held.removeOne(*key);
        }
    }
    void type(const Keys &keys)
    {
        press(keys);
        release(keys);
    }
    /// Lets the keys typed so far reach both the window and the global source.
    static void settle() { QTest::qWait(150); }
    /// Clicks the recorder as a person would: after the keys typed before, never ahead of them.
    void clickRecorder(HotkeyRecorder *recorder)
    {
        const bool listening = recorder->isRecording();
        const QPoint centre = recorder->mapToGlobal(recorder->rect().center());
        m_keyboard.click(centre.x(), centre.y());
        QTRY_COMPARE(recorder->isRecording(), !listening);
    }
    void clickRecorder(Rig &rig) { clickRecorder(rig.recorder); }

private Q_SLOTS:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs an X server (run under scripts/with-test-services)");
        QVERIFY(m_keyboard.isOpen());
    }

    void cleanup() { release(Keys(m_held)); }

    void recordsWhatIsTypedAndOnlyThatFires_data()
    {
        QTest::addColumn<Hotkey>("armed");
        QTest::addColumn<Keys>("armedKeys");
        QTest::addColumn<Keys>("typed");
        QTest::addColumn<Hotkey>("recorded");
        QTest::addColumn<QString>("label");
        const Hotkey ctrlAltM{46, control | alt, false};
        const Hotkey ctrlShiftK{40, control | shift, false};
        const Hotkey rightAlt = Hotkey::defaultBinding();
        const Keys ctrlAltMKeys{XK_Control_L, XK_Alt_L, XK_m};
        const Keys ctrlShiftKKeys{XK_Control_L, XK_Shift_L, XK_k};
        QTest::newRow("the armed combination again")
            << ctrlAltM << ctrlAltMKeys << ctrlAltMKeys << ctrlAltM << QStringLiteral("Ctrl+Alt+M");
        QTest::newRow("the armed combination with shift again")
            << ctrlShiftK << ctrlShiftKKeys << ctrlShiftKKeys << ctrlShiftK << QStringLiteral("Ctrl+Shift+K");
        QTest::newRow("another combination over an armed one")
            << ctrlAltM << ctrlAltMKeys << ctrlShiftKKeys << ctrlShiftK << QStringLiteral("Ctrl+Shift+K");
        QTest::newRow("a combination over an unrelated one")
            << Hotkey{40, super, false} << Keys{XK_Super_L, XK_k} << ctrlShiftKKeys << ctrlShiftK
            << QStringLiteral("Ctrl+Shift+K");
        QTest::newRow("the armed modifier again")
            << rightAlt << Keys{XK_Alt_R} << Keys{XK_Alt_R} << rightAlt << QStringLiteral("Right Alt");
        QTest::newRow("a modifier over a combination")
            << ctrlShiftK << ctrlShiftKKeys << Keys{XK_Alt_R} << rightAlt << QStringLiteral("Right Alt");
        QTest::newRow("a combination over a modifier it holds")
            << Hotkey{58, alt, true} << Keys{XK_Alt_L} << ctrlAltMKeys << ctrlAltM << QStringLiteral("Ctrl+Alt+M");
    }

    // While the recorder listens the armed key neither fires nor keeps its keys from the window;
    // afterwards the new binding fires every time, and neither the old one nor any modifier of the
    // new one alone does.
    void recordsWhatIsTypedAndOnlyThatFires()
    {
        QFETCH(Hotkey, armed);
        QFETCH(Keys, armedKeys);
        QFETCH(Keys, typed);
        QFETCH(Hotkey, recorded);
        QFETCH(QString, label);
        Rig rig(armed);
        QVERIFY(QTest::qWaitForWindowActive(rig.page.get()));

        clickRecorder(rig);
        type(typed);
        QTRY_VERIFY(!rig.recorder->isRecording());
        settle();
        QCOMPARE(rig.edges, QString());
        QCOMPARE(rig.recorder->text(), label);
        QCOMPARE(Hotkey::current(rig.pages.settings()), recorded);

        for (int i = 0; i < 3; ++i) {
            press(typed);
            QTRY_COMPARE(int(rig.edges.size()), 2 * i + 1);
            release(typed);
            QTRY_COMPARE(int(rig.edges.size()), 2 * i + 2);
        }
        QCOMPARE(rig.edges, QStringLiteral("PRPRPR"));
        for (const quint32 modifier : typed.first(typed.size() - 1))
            type({modifier});
        if (armed != recorded)
            type(armedKeys);
        settle();
        QCOMPARE(rig.edges, QStringLiteral("PRPRPR"));
    }

    // The recorded key's own auto-repeat must not read as the first press of the binding it made.
    void holdingTheRecordedKeyFiresNothing()
    {
        Rig rig(Hotkey{46, control | alt, false});
        QVERIFY(QTest::qWaitForWindowActive(rig.page.get()));
        const Keys keys{XK_Control_L, XK_Shift_L, XK_k};
        clickRecorder(rig);
        press(keys);
        QTRY_VERIFY(!rig.recorder->isRecording());
        QTest::qWait(900); // past the keyboard's repeat delay
        release(keys);
        settle();
        QCOMPARE(rig.edges, QString());
        QCOMPARE(Hotkey::current(rig.pages.settings()), (Hotkey{40, control | shift, false}));

        press(keys);
        QTRY_COMPARE(rig.edges, QStringLiteral("P"));
        QTest::qWait(900); // held to talk: repeats add nothing
        release(keys);
        QTRY_COMPARE(rig.edges, QStringLiteral("PR"));
    }

    // Escape or a second click ends listening with the old binding armed again.
    void cancellingRearmsTheOldBinding()
    {
        const Hotkey armed{46, control | alt, false};
        Rig rig(armed);
        QVERIFY(QTest::qWaitForWindowActive(rig.page.get()));
        clickRecorder(rig);
        type({XK_Escape});
        QTRY_VERIFY(!rig.recorder->isRecording());
        clickRecorder(rig);
        clickRecorder(rig);
        QCOMPARE(Hotkey::current(rig.pages.settings()), armed);
        type({XK_Control_L, XK_Alt_L, XK_m});
        QTRY_COMPARE(rig.edges, QStringLiteral("PR"));
    }

    void heldKeyEndsItsDictationWhenTheFieldListens_data()
    {
        QTest::addColumn<Hotkey>("armed");
        QTest::addColumn<Keys>("armedKeys");
        QTest::addColumn<bool>("heldThroughTheClick");
        const Hotkey ctrlAltM{46, control | alt, false};
        const Keys ctrlAltMKeys{XK_Control_L, XK_Alt_L, XK_m};
        QTest::newRow("Right Alt held") << Hotkey::defaultBinding() << Keys{XK_Alt_R} << true;
        QTest::newRow("combination held") << ctrlAltM << ctrlAltMKeys << true;
        QTest::newRow("Right Alt tapped") << Hotkey::defaultBinding() << Keys{XK_Alt_R} << false;
        QTest::newRow("combination tapped") << ctrlAltM << ctrlAltMKeys << false;
    }

    // Holding the dictation key while clicking the field lets go of the key for the field: that
    // ends the dictation as letting go of the key would, once, and the key's real release later
    // changes nothing. A tapped dictation, whose key is already up, goes on until the next press.
    void heldKeyEndsItsDictationWhenTheFieldListens()
    {
        QFETCH(Hotkey, armed);
        QFETCH(Keys, armedKeys);
        QFETCH(bool, heldThroughTheClick);
        DictationRig rig(armed);
        QVERIFY(QTest::qWaitForWindowActive(rig.page.get()));

        press(armedKeys);
        QTRY_COMPARE(rig.controller->state(), State::recording);
        if (heldThroughTheClick)
            QTest::qWait(DictationController::tapThresholdMs + 100); // a hold, not a tap
        else
            release(armedKeys);
        clickRecorder(rig.recorder);
        if (heldThroughTheClick) {
            QTRY_COMPARE(rig.controller->state(), State::idle);
            QCOMPARE(rig.microphone->stops, 1);
            release(armedKeys);
        }
        settle();
        QCOMPARE(rig.controller->state(), heldThroughTheClick ? State::idle : State::recording);
        QCOMPARE(rig.microphone->stops, heldThroughTheClick ? 1 : 0);

        const Hotkey ctrlShiftK{40, control | shift, false};
        const Keys ctrlShiftKKeys{XK_Control_L, XK_Shift_L, XK_k};
        type(ctrlShiftKKeys);
        QTRY_VERIFY(!rig.recorder->isRecording());
        QCOMPARE(Hotkey::current(rig.pages.settings()), ctrlShiftK);
        settle();
        QCOMPARE(rig.microphone->starts, 1);

        // The new key answers: it starts the next dictation, or ends the tapped one.
        type(ctrlShiftKKeys);
        if (heldThroughTheClick) {
            QTRY_COMPARE(rig.microphone->starts, 2);
            QCOMPARE(rig.controller->state(), State::recording);
        } else {
            QTRY_COMPARE(rig.microphone->stops, 1);
            QCOMPARE(rig.controller->state(), State::idle);
        }
    }
};

QTEST_MAIN(TestHotkeyRecorderX11)
#include "tst_hotkey_recorder_x11.moc"
