/*
 * Drives the hot key on a live X server: XTest key events go through X11GlobalKeySource into
 * HotkeyMonitor, whose press and release callbacks append P and R to m_edges, and the key cases
 * compare that string. init builds a fresh Settings, source and monitor for every case; a case
 * saves its binding and only then calls start, and cleanup destroys the monitor before the source
 * it was handed. An edge that must not appear is checked by a fixed wait and then QCOMPARE,
 * because QTRY can only wait for something to arrive. Two cases try grabs from a second X
 * connection, and one checks the key table's translations with no key events at all.
 */
#include "App/Base/Settings.h"
#include "Capture/Hotkey/HotkeyMonitor.h"
#include "Platform/Linux/X11GlobalKeySource.h"
#include "Platform/Linux/X11KeyTable.h"
#include "support/XTestKeyboard.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <X11/Xlib.h>
#include <X11/keysym.h>

// Lets Hotkey values sit in a QTest data column, as the bound column of
// lettingGoWhileHeldReleasesOnce does.
Q_DECLARE_METATYPE(Hotkey)

/// The hot key on a real X server: keys synthesized through XTest reach the monitor through the
/// X11 backend as press and release edges.
class TestX11GlobalKeys : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs an X server (run under scripts/with-test-services)");
        // Every case synthesizes its keys through this one XTest connection, so a failure to open
        // it stops the whole run here.
        QVERIFY(m_keyboard.isOpen());
    }

    void init()
    {
        // The file name is the same in each case, so every case saves its own binding before start
        // rather than relying on what an earlier case left.
        m_settings = std::make_unique<Settings>(m_dir.filePath(QStringLiteral("keys.ini")));
        m_source = std::make_unique<X11GlobalKeySource>();
        m_monitor = std::make_unique<HotkeyMonitor>(m_source.get(), m_settings.get());
        m_edges.clear();
        // The edges are recorded as text, so a whole sequence such as "PRPR" is checked in one
        // comparison and an extra or missing edge shows in the string.
        m_monitor->onPress = [this] { m_edges += QLatin1Char('P'); };
        m_monitor->onRelease = [this] { m_edges += QLatin1Char('R'); };
    }

    void cleanup()
    {
        // A failed test may leave keys down; the server ignores releases of keys that are up.
        if (QTest::currentTestFailed()) {
            // Caps Lock is not in this list; combinationFiresOnceWhileHeld toggles it on and then
            // off again itself.
            for (const quint32 key : {XK_k, XK_Shift_L, XK_Control_L, XK_Alt_L, XK_Alt_R})
                m_keyboard.release(key);
        }
        // The monitor was given the source's raw pointer in init, so it goes first, while that
        // source still exists.
        m_monitor.reset();
        m_source.reset();
    }

    void rightAltHeldAloneGivesPressAndRelease()
    {
        Hotkey::defaultBinding().save(*m_settings);
        m_monitor->start();
        // An empty lastError after start shows the grab on the server succeeded; without it the
        // later QTRY would only time out, with no reason given.
        QVERIFY2(m_source->lastError().isEmpty(), qPrintable(m_source->lastError()));
        m_keyboard.press(XK_Alt_R);
        QTRY_COMPARE(m_edges, QStringLiteral("P"));
        m_keyboard.release(XK_Alt_R);
        QTRY_COMPARE(m_edges, QStringLiteral("PR"));
        // The left Alt key is another key.
        m_keyboard.press(XK_Alt_L);
        m_keyboard.release(XK_Alt_L);
        // Nothing should arrive, so the test waits a fixed time and then compares, since QTRY
        // would pass at once on the unchanged string.
        QTest::qWait(200);
        QCOMPARE(m_edges, QStringLiteral("PR"));
    }

    void twinKeyHeldKeepsTheKeyDown()
    {
        Hotkey::defaultBinding().save(*m_settings);
        m_monitor->start();
        // With Left Alt already down, Right Alt still gives the press.
        m_keyboard.press(XK_Alt_L);
        m_keyboard.press(XK_Alt_R);
        QTRY_COMPARE(m_edges, QStringLiteral("P"));
        // Releasing Right Alt while Left Alt is held gives no release, and the monitor still
        // counts the key as down after both are up.
        m_keyboard.release(XK_Alt_R);
        m_keyboard.release(XK_Alt_L);
        QTest::qWait(200);
        QCOMPARE(m_edges, QStringLiteral("P"));
        // The press adds nothing because the key is still down in the monitor's view; only its
        // release adds the R.
        m_keyboard.press(XK_Alt_R);
        m_keyboard.release(XK_Alt_R);
        QTRY_COMPARE(m_edges, QStringLiteral("PR"));
    }

    void combinationFiresOnceWhileHeld()
    {
        // Code 40 is the one keyCodeForKeysym gives for XK_K in translationTableRoundTrips, so
        // this binding is the Control+Shift+K the keys below press.
        Hotkey{40, Hotkey::controlFlag | Hotkey::shiftFlag, false}.save(*m_settings); // Control+Shift+K
        m_monitor->start();
        QVERIFY2(m_source->lastError().isEmpty(), qPrintable(m_source->lastError()));
        m_keyboard.press(XK_Control_L);
        m_keyboard.press(XK_Shift_L);
        m_keyboard.press(XK_k);
        QTRY_COMPARE(m_edges, QStringLiteral("P"));
        // Long enough for the server's key repeat to start (660 ms by default).
        QTest::qWait(1200);
        QCOMPARE(m_edges, QStringLiteral("P"));
        m_keyboard.release(XK_k);
        QTRY_COMPARE(m_edges, QStringLiteral("PR"));
        m_keyboard.release(XK_Shift_L);
        m_keyboard.release(XK_Control_L);
        // Caps Lock on does not hide the combination.
        m_keyboard.press(XK_Caps_Lock);
        m_keyboard.release(XK_Caps_Lock);
        m_keyboard.press(XK_Control_L);
        m_keyboard.press(XK_Shift_L);
        m_keyboard.press(XK_k);
        m_keyboard.release(XK_k);
        m_keyboard.release(XK_Shift_L);
        m_keyboard.release(XK_Control_L);
        // Toggling Caps Lock a second time turns it off again, so later cases start with it off.
        m_keyboard.press(XK_Caps_Lock);
        m_keyboard.release(XK_Caps_Lock);
        QTRY_COMPARE(m_edges, QStringLiteral("PRPR"));
        // Without the modifiers the key is the user's.
        m_keyboard.press(XK_k);
        m_keyboard.release(XK_k);
        QTest::qWait(200);
        QCOMPARE(m_edges, QStringLiteral("PRPR"));
    }

    // Letting go of the keyboard while the bound key is down (the recorder pausing it, a new
    // binding) reports that key's release once, leaves the keyboard to the other windows at once,
    // and the key's real release afterwards adds nothing.
    void lettingGoWhileHeldReleasesOnce_data()
    {
        QTest::addColumn<Hotkey>("bound");
        QTest::addColumn<QList<quint32>>("keys");
        // rebind chooses how the monitor lets go of the keyboard: true saves a different binding
        // and calls start again, false calls pause.
        QTest::addColumn<bool>("rebind");
        const Hotkey ctrlShiftK{40, Hotkey::controlFlag | Hotkey::shiftFlag, false};
        const QList<quint32> ctrlShiftKKeys{XK_Control_L, XK_Shift_L, XK_k};
        QTest::newRow("Right Alt, paused") << Hotkey::defaultBinding() << QList<quint32>{XK_Alt_R} << false;
        QTest::newRow("Right Alt, rebound") << Hotkey::defaultBinding() << QList<quint32>{XK_Alt_R} << true;
        QTest::newRow("combination, paused") << ctrlShiftK << ctrlShiftKKeys << false;
        QTest::newRow("combination, rebound") << ctrlShiftK << ctrlShiftKKeys << true;
    }

    void lettingGoWhileHeldReleasesOnce()
    {
        QFETCH(Hotkey, bound);
        QFETCH(QList<quint32>, keys);
        QFETCH(bool, rebind);
        bound.save(*m_settings);
        m_monitor->start();
        for (const quint32 key : keys)
            m_keyboard.press(key);
        QTRY_COMPARE(m_edges, QStringLiteral("P"));
        if (rebind) {
            // The replacement is of the other kind from the bound key: a combination for a
            // modifier-only binding, the default binding otherwise, so the held keys match nothing
            // once it is in place.
            const Hotkey other = bound.isModifierOnly ? Hotkey{46, Hotkey::controlFlag | Hotkey::optionFlag, false}
                                                      : Hotkey::defaultBinding();
            other.save(*m_settings);
            m_monitor->start();
        } else {
            m_monitor->pause();
        }
        // QCOMPARE rather than QTRY: the release must already be reported when start or pause
        // returns, with the keys still physically held.
        QCOMPARE(m_edges, QStringLiteral("PR"));
        // Nothing of ours holds the keyboard any more: another program may take it.
        Display *other = XOpenDisplay(nullptr);
        QVERIFY(other);
        // A second connection can grab the whole keyboard only while no other client holds an
        // active keyboard grab, so GrabSuccess shows the monitor let go.
        const int grab =
            XGrabKeyboard(other, DefaultRootWindow(other), False, GrabModeAsync, GrabModeAsync, CurrentTime);
        // The grab is dropped at once and its result checked only after the connection is closed,
        // so a failed QCOMPARE never leaves the other connection holding the keyboard.
        XUngrabKeyboard(other, CurrentTime);
        XCloseDisplay(other);
        QCOMPARE(grab, GrabSuccess);

        // The original binding comes back while the keys are still down, so their real releases
        // below reach a monitor bound to them again.
        if (rebind) {
            bound.save(*m_settings);
            m_monitor->start();
        } else {
            m_monitor->resume();
        }
        // Releases go in reverse order of the presses, so k goes up before its modifiers; the
        // release was already reported, so nothing may be added.
        for (auto key = keys.crbegin(); key != keys.crend(); ++key)
            m_keyboard.release(*key);
        QTest::qWait(200);
        QCOMPARE(m_edges, QStringLiteral("PR"));
        for (const quint32 key : keys)
            m_keyboard.press(key);
        for (auto key = keys.crbegin(); key != keys.crend(); ++key)
            m_keyboard.release(*key);
        // A full press and release afterwards proves the binding works again and gives the second
        // P and R.
        QTRY_COMPARE(m_edges, QStringLiteral("PRPR"));
    }

    void combinationHeldByAnotherProgramIsRefused()
    {
        Display *other = XOpenDisplay(nullptr);
        QVERIFY(other);
        const KeyCode f5 = XKeysymToKeycode(other, XK_F5);
        // XSync makes sure the server holds this grab before grabCombination asks for its own.
        XGrabKey(other, f5, ControlMask, DefaultRootWindow(other), False, GrabModeAsync, GrabModeAsync);
        XSync(other, False);
        X11GlobalKeySource source;
        const int status = source.grabCombination(96, Hotkey::controlFlag);
        // The other connection is closed only after grabCombination, so its grab is still in place
        // during the attempt.
        XCloseDisplay(other);
        QVERIFY(status != 0);
        QVERIFY(!source.lastError().isEmpty());
    }

    void translationTableRoundTrips()
    {
        // Every named key and every modifier key maps to a keysym and back to itself.
        for (int code = 0; code < 128; ++code) {
            // Codes 54 to 62 must map even when their name begins with "Key "; every other code
            // must map only when keyName gives it a real name.
            const bool named =
                !Hotkey::keyName(quint16(code)).startsWith(QLatin1String("Key ")) || (code >= 54 && code <= 62);
            const auto keysym = X11KeyTable::keysymForKeyCode(quint16(code));
            if (named)
                QVERIFY2(keysym.has_value(), qPrintable(QString::number(code)));
            // Any code that does map must come back to itself, named or not.
            if (keysym)
                QCOMPARE(X11KeyTable::keyCodeForKeysym(*keysym), std::optional<quint16>(quint16(code)));
        }
        QCOMPARE(X11KeyTable::keysymForKeyCode(63), std::nullopt); // no Globe key here
        QCOMPARE(X11KeyTable::keyCodeForKeysym(XK_ISO_Level3_Shift), std::optional<quint16>(61));
        QCOMPARE(X11KeyTable::keyCodeForKeysym(XK_K), std::optional<quint16>(40));
        const X11KeyTable::ModifierMasks masks;
        const quint64 flags = Hotkey::controlFlag | Hotkey::optionFlag | Hotkey::shiftFlag | Hotkey::commandFlag;
        // functionFlag adds nothing to the mask: all four flags plus it give just ControlMask,
        // ShiftMask, Mod1Mask and Mod4Mask, so the way back returns the four flags without
        // functionFlag.
        const unsigned x = X11KeyTable::modifierMaskForFlags(flags | Hotkey::functionFlag, masks);
        QCOMPARE(x, unsigned(ControlMask | ShiftMask | Mod1Mask | Mod4Mask));
        QCOMPARE(X11KeyTable::flagsForModifierMask(x, masks), flags);
    }

private:
    QTemporaryDir m_dir;
    XTestKeyboard m_keyboard;
    std::unique_ptr<Settings> m_settings;
    std::unique_ptr<X11GlobalKeySource> m_source;
    std::unique_ptr<HotkeyMonitor> m_monitor;
    QString m_edges;
};

QTEST_GUILESS_MAIN(TestX11GlobalKeys)
#include "tst_x11globalkeys.moc"
