/*
 * Drives HotkeyMonitor through a fake global key source and turns its press and release callbacks
 * into a string of P and R edges. init builds a fresh settings file, key source and monitor for
 * each test, so a binding or grab from one test never reaches the next. A modifier binding is
 * followed through flag-change events while the source is watched, and a combination through a
 * grab. The tests check how start, stop, pause, resume and rebinding arm and disarm these,
 * including a release that is reported once when the keyboard is let go while the key is down.
 */
#include "App/Base/Log.h"
#include "App/Base/Settings.h"
#include "Capture/Hotkey/HotkeyMonitor.h"
#include "support/FakeGlobalKeySource.h"
#include "support/TestSupport.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr quint64 option = Hotkey::optionFlag;
constexpr quint64 shift = Hotkey::shiftFlag;
constexpr quint64 command = Hotkey::commandFlag;

using KeyEvents = QList<QPair<int, quint64>>;

} // namespace

class TestHotkeyMonitor : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        // The old monitor goes first, because it holds pointers to the settings and the key source
        // that are about to be replaced.
        m_monitor.reset();
        m_settings = std::make_unique<Settings>(m_dir.filePath(QStringLiteral("monitor.ini")));
        // With the stored binding removed, each test starts from Hotkey::defaultBinding unless it
        // saves one of its own.
        m_settings->remove(Settings::hotkeyBinding);
        m_keys = std::make_unique<FakeGlobalKeySource>();
        m_monitor = std::make_unique<HotkeyMonitor>(m_keys.get(), m_settings.get());
        m_edges.clear();
        m_monitor->onPress = [this] { m_edges += QLatin1Char('P'); };
        m_monitor->onRelease = [this] { m_edges += QLatin1Char('R'); };
        Log::shared().waitForIdle();
        // The log file outlives a single test, so release lines already in it are counted here and
        // subtracted later.
        m_releasesLogged = TestSupport::readText(Log::shared().fileName()).count(QLatin1String("hotkey: release"));
    }

    // Each row: a sequence of (key code, flags after the event) for the Right Alt binding, and
    // the edges reported.
    void rightOptionEdges_data()
    {
        QTest::addColumn<KeyEvents>("events");
        QTest::addColumn<QString>("edges");
        using E = KeyEvents;
        QTest::newRow("press and release") << E{{61, option}, {61, 0}} << "PR";
        // Key 58 sets the same option flag but is not the bound key, so its events are ignored.
        QTest::newRow("left option alone never counts") << E{{58, option}, {58, 0}} << "";
        // While the twin is still held, the option flag stays set, so the bound key's own events
        // never show it going up. The twin's later release carries code 58, not 61, and is
        // ignored.
        QTest::newRow("twin held through the release") << E{{58, option}, {61, option}, {61, option}, {58, 0}} << "P";
        // The bound key's event with the flag still set adds nothing while it counts as down. Only
        // its event with the flag clear gives the R.
        QTest::newRow("twin held, later release of the bound key")
            << E{{58, option}, {61, option}, {61, option}, {58, 0}, {61, option}, {61, 0}} << "PR";
        QTest::newRow("other modifiers are not looked at") << E{{56, shift}, {61, shift | option}, {61, shift}} << "PR";
        // Another modifier bit turning on while the key is down is not a second press.
        QTest::newRow("second active event while down") << E{{61, option}, {61, option | command}, {61, 0}} << "PR";
        QTest::newRow("inactive event while up") << E{{61, 0}, {61, option}} << "P";
    }

    void rightOptionEdges()
    {
        QFETCH(KeyEvents, events);
        QFETCH(QString, edges);
        m_monitor->start();
        QVERIFY(m_keys->watching);
        for (const auto &[code, flags] : events)
            m_keys->flags(quint16(code), flags);
        QCOMPARE(m_edges, edges);
    }

    void edgesAreLogged()
    {
        m_monitor->start();
        m_keys->flags(61, option);
        m_keys->flags(61, 0);
        Log::shared().waitForIdle();
        const QString log = TestSupport::readText(Log::shared().fileName());
        QVERIFY(log.contains(QLatin1String("hotkey: press")));
        QVERIFY(log.contains(QLatin1String("hotkey: release")));
    }

    // Whatever lets go of the keyboard while the key is down reports its release then, once: the
    // key's real release, seen or not afterwards, adds nothing, and the next press counts again.
    // A key already up (a tapped dictation) reports nothing more.
    void lettingGoWhileHeldReportsTheReleaseOnce_data()
    {
        QTest::addColumn<bool>("combination");
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("held");
        for (const bool combination : {false, true}) {
            const char *binding = combination ? "combination" : "modifier";
            for (const char *how : {"stop", "pause", "start", "rebind"}) {
                QTest::addRow("%s, %s while held", binding, how) << combination << QString::fromLatin1(how) << true;
                QTest::addRow("%s, %s after a tap", binding, how) << combination << QString::fromLatin1(how) << false;
            }
        }
    }

    void lettingGoWhileHeldReportsTheReleaseOnce()
    {
        QFETCH(bool, combination);
        QFETCH(QString, how);
        QFETCH(bool, held);
        // The combination binding is key 40 with command and shift. The modifier binding is the
        // default.
        const Hotkey bound = combination ? Hotkey{40, command | shift, false} : Hotkey::defaultBinding();
        bound.save(*m_settings);
        const auto key = [&](bool down) {
            if (combination)
                m_keys->combination(down);
            else
                m_keys->flags(61, down ? option : 0);
        };
        m_monitor->start();
        key(true);
        if (!held)
            key(false);
        // A held key has reported only its press, while a tap has already given both edges.
        QCOMPARE(m_edges, held ? QStringLiteral("P") : QStringLiteral("PR"));

        if (how == QLatin1String("stop")) {
            m_monitor->stop();
            m_monitor->start();
        } else if (how == QLatin1String("pause")) {
            m_monitor->pause();
            // Pause reports the pending release at once, before resume is called.
            QCOMPARE(m_edges, QStringLiteral("PR"));
            m_monitor->resume();
        } else if (how == QLatin1String("start")) {
            m_monitor->start();
        } else {
            // Rebinding calls start three times: on the current binding, on the other kind of
            // binding, and on the first binding again. The one release must come from the first
            // switch alone.
            m_monitor->start(); // the other kind of binding, then back
            (combination ? Hotkey::defaultBinding() : Hotkey{40, command | shift, false}).save(*m_settings);
            m_monitor->start();
            bound.save(*m_settings);
            m_monitor->start();
        }
        QCOMPARE(m_edges, QStringLiteral("PR"));
        QVERIFY(!m_monitor->isKeyDown());
        // The monitor was armed again while the key was still physically down, so this late
        // release must not add a second R.
        key(false); // the real release, seen once armed again
        QCOMPARE(m_edges, QStringLiteral("PR"));
        key(true);
        QCOMPARE(m_edges, QStringLiteral("PRP"));

        Log::shared().waitForIdle();
        const QString log = TestSupport::readText(Log::shared().fileName());
        // Exactly one release line is added to the log, whichever way the keyboard was let go.
        QCOMPARE(log.count(QLatin1String("hotkey: release")) - m_releasesLogged, 1);
    }

    // The monitor's owner goes with it: a key still down then is reported to nobody.
    void destroyedWhileHeldReportsNothing()
    {
        m_monitor->start();
        m_keys->flags(61, option);
        // Destroying the monitor while the key is down reports no release to the callbacks.
        m_monitor.reset();
        QCOMPARE(m_edges, QStringLiteral("P"));
    }

    void combinationReportsEdgesOnce()
    {
        Hotkey{40, 0x120000, false}.save(*m_settings);
        m_monitor->start();
        // A combination binding is grabbed with its key and modifiers rather than watched.
        QVERIFY(!m_keys->watching);
        QVERIFY(m_keys->grabbed);
        QCOMPARE(m_keys->grabbedKey, quint16(40));
        QCOMPARE(m_keys->grabbedModifiers, quint64(0x120000));
        m_keys->combination(true);
        m_keys->combination(true);
        m_keys->combination(false);
        QCOMPARE(m_edges, QStringLiteral("PR"));
    }

    void refusedCombinationIsLoggedAndSilent()
    {
        Hotkey{40, 0x100000, false}.save(*m_settings);
        // A nonzero grabStatus makes the fake refuse the grab. The monitor then reports no edges
        // and logs the status.
        m_keys->grabStatus = 10;
        m_monitor->start();
        m_keys->combination(true);
        QCOMPARE(m_edges, QString());
        Log::shared().waitForIdle();
        QVERIFY(TestSupport::readText(Log::shared().fileName())
                    .contains(QLatin1String("hotkey: could not register combination, status 10")));
    }

    void switchingBindingsLeavesNothingOfTheOld()
    {
        m_monitor->start();
        QVERIFY(m_keys->watching);
        Hotkey{40, 0x100000, false}.save(*m_settings);
        m_monitor->start();
        QVERIFY(!m_keys->watching);
        QVERIFY(m_keys->grabbed);
        // Modifier events no longer reach the monitor.
        m_keys->watching = true;
        m_keys->flags(61, option);
        QCOMPARE(m_edges, QString());
        // Back on the modifier binding, the grab is released and flag events give edges again.
        Hotkey::defaultBinding().save(*m_settings);
        m_monitor->start();
        QVERIFY(!m_keys->grabbed);
        m_keys->flags(61, option);
        QCOMPARE(m_edges, QStringLiteral("P"));
    }

    // The hot-key recorder lets go of the keyboard while it listens, so that the keys of the armed
    // binding reach it; whatever binding is stored when the last pause ends is armed.
    void pauseLetsGoUntilTheLastResume()
    {
        m_monitor->start();
        QVERIFY(m_keys->watching);
        m_keys->flags(61, option);
        m_monitor->pause();
        // Pauses are counted, so two pauses need two resumes before anything is armed again.
        m_monitor->pause();
        QVERIFY(m_monitor->isPaused());
        QVERIFY(!m_keys->watching && !m_keys->grabbed);
        QVERIFY(!m_monitor->isKeyDown()); // the press before the pause is released by it
        QCOMPARE(m_edges, QStringLiteral("PR"));
        m_edges.clear();

        const Hotkey recorded{40, command | shift, false};
        recorded.save(*m_settings);
        m_monitor->start(); // the settings page re-arms at once: only the binding is taken
        QVERIFY(!m_keys->watching && !m_keys->grabbed);
        // The first of the two resumes still leaves the monitor paused, so the new combination is
        // not grabbed yet.
        m_monitor->resume();
        QVERIFY(!m_keys->grabbed);
        m_monitor->resume();
        QVERIFY(!m_monitor->isPaused());
        QVERIFY(m_keys->grabbed);
        QCOMPARE(m_keys->grabbedKey, quint16(40));
        QCOMPARE(m_keys->grabbedModifiers, command | shift);
        m_keys->combination(true);
        m_keys->combination(false);
        QCOMPARE(m_edges, QStringLiteral("PR"));

        m_monitor->resume(); // one too many changes nothing
        QVERIFY(m_keys->grabbed);
    }

    void cancelledPauseRearmsTheSameBinding_data()
    {
        QTest::addColumn<bool>("stoppedMeanwhile");
        QTest::newRow("armed before") << false;
        QTest::newRow("stopped meanwhile") << true;
    }

    void cancelledPauseRearmsTheSameBinding()
    {
        QFETCH(bool, stoppedMeanwhile);
        m_monitor->start();
        m_monitor->pause();
        // A stop during the pause leaves resume nothing to arm, so the source is not watched and
        // the flag event gives no edge.
        if (stoppedMeanwhile)
            m_monitor->stop();
        m_monitor->resume();
        QCOMPARE(m_keys->watching, !stoppedMeanwhile);
        QCOMPARE(m_monitor->hotkey(), Hotkey::defaultBinding());
        m_keys->flags(61, option);
        QCOMPARE(m_edges, stoppedMeanwhile ? QString() : QStringLiteral("P"));
    }

    void noKeyboardMeansNoEdgesAndNoCrash()
    {
        // A null key source is accepted. start and stop then do nothing, and no key is ever
        // reported down.
        HotkeyMonitor monitor(nullptr, m_settings.get());
        monitor.start();
        monitor.stop();
        QVERIFY(!monitor.isKeyDown());
    }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<Settings> m_settings;
    std::unique_ptr<FakeGlobalKeySource> m_keys;
    std::unique_ptr<HotkeyMonitor> m_monitor;
    QString m_edges;
    qsizetype m_releasesLogged = 0;
};

QTEST_GUILESS_MAIN(TestHotkeyMonitor)
#include "tst_hotkeymonitor.moc"
