/*
 * Exercises the tray menu, tray icon and update check through their public objects, with no real
 * user input. Menu entries are read back through visibleTexts, which turns the menu into a flat
 * list of labels so order and visibility can be compared in one step. Several tests write to the
 * shared Settings and then check that the menu or tray changes to match, and several emit
 * aboutToShow by hand to start the loading that a real click would start. Settings persist across
 * tests in one process, so tests that depend on a value set or remove it first.
 */
#include "App/Base/Settings.h"
#include "Data/Records/RecordId.h"
#include "Data/Store/SessionStore.h"
#include "Shell/MenuContent.h"
#include "Shell/TrayItem.h"
#include "Updater/AppUpdater.h"

#include <QMenu>
#include <QSystemTrayIcon>
#include <QTest>

namespace {

// Hidden actions are skipped and every visible separator becomes "---", so a list comparison
// checks both order and grouping.
QStringList visibleTexts(const QMenu *menu)
{
    QStringList texts;
    for (const QAction *action : menu->actions()) {
        if (action->isVisible())
            texts.append(action->isSeparator() ? QStringLiteral("---") : action->text());
    }
    return texts;
}

} // namespace

class TestTrayMenu : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void entriesInOrder()
    {
        MenuContent content;
        // The second visible entry is the session count; it reads 0 here because nothing has been
        // saved yet in this process.
        QCOMPARE(visibleTexts(content.menu()),
                 (QStringList{QStringLiteral("Quillet " QUILLET_PROJECT_VERSION), QStringLiteral("0 sessions saved"),
                              QStringLiteral("---"), QStringLiteral("Language"), QStringLiteral("Clean Up Text"),
                              QStringLiteral("---"), QStringLiteral("Open Quillet"),
                              QStringLiteral("Transcribe a File\u2026"), QStringLiteral("Settings\u2026"),
                              QStringLiteral("Permissions\u2026"), QStringLiteral("Check for Updates\u2026"),
                              QStringLiteral("---"), QStringLiteral("Quit Quillet")}));
        // Any visible entry that is neither a separator nor enabled fails the check, and QVERIFY2
        // reports that entry's text.
        for (const QAction *action : content.menu()->actions())
            QVERIFY2(!action->isVisible() || action->isSeparator() || action->isEnabled(), qPrintable(action->text()));
    }

    void countIsReadAtEachShow()
    {
        MenuContent content;
        // The shared store must exist, or the save below would dereference null.
        QVERIFY(SessionStore::shared());
        SessionStore::shared()->save({RecordId::make(),
                                      QDateTime::currentDateTimeUtc(),
                                      {},
                                      {},
                                      {},
                                      QStringLiteral("hello"),
                                      QStringLiteral("Hello."),
                                      true,
                                      0.1,
                                      1000,
                                      1,
                                      60,
                                      QStringLiteral("en_US"),
                                      true,
                                      QStringLiteral("apple"),
                                      {},
                                      false});
        // Saving alone must not change the line: it still reads 0 until the menu is about to be
        // shown.
        QTRY_COMPARE(visibleTexts(content.menu()).at(1), QStringLiteral("0 sessions saved"));
        // Only this signal makes the menu count again, as a real opening would.
        Q_EMIT content.menu()->aboutToShow();
        // Counted off the GUI thread: the line follows a moment later.
        QTRY_COMPARE(visibleTexts(content.menu()).at(1), QStringLiteral("1 sessions saved"));
    }

    void cleanupSwitchFollowsAndWritesTheSetting()
    {
        MenuContent content;
        // Raw index 5 is the fifth visible entry, so exactly one hidden action sits among the
        // first five raw actions; changing the menu's layout moves these indices.
        QAction *cleanup = content.menu()->actions().at(5);
        QCOMPARE(cleanup->text(), QStringLiteral("Clean Up Text"));
        QVERIFY(cleanup->isChecked()); // never set reads as on
        // Triggering flips the check from on to off and writes false to the setting.
        cleanup->trigger();
        QCOMPARE(Settings::shared().boolValue(Settings::cleanupEnabled), false);
        // The link runs both ways: a write from anywhere else re-checks the menu entry.
        Settings::shared().setBool(Settings::cleanupEnabled, true); // e.g. the settings page
        QVERIFY(cleanup->isChecked());
    }

    void languagePlaceholderThenTheList_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("placeholder");
        // The stored id "auto" is shown as "Automatic"; a locale id is shown by its display name.
        QTest::newRow("auto") << QStringLiteral("auto") << QStringLiteral("Automatic");
        QTest::newRow("en-US") << QStringLiteral("en-US") << QStringLiteral("English (United States)");
    }

    void languagePlaceholderThenTheList()
    {
        QFETCH(QString, stored);
        QFETCH(QString, placeholder);
        // The language is written before the menu is built and opened, so the placeholder reflects
        // it.
        Settings::shared().setString(Settings::dictationLanguage, stored);
        MenuContent content;
        // Raw index 4 holds the submenu that appears as "Language" in the visible list.
        QMenu *languages = content.menu()->actions().at(4)->menu();
        QVERIFY(languages);
        Q_EMIT languages->aboutToShow();
        // Until the full list arrives, the submenu holds just one checked placeholder.
        QCOMPARE(languages->actions().size(), 1);
        QCOMPARE(languages->actions().constFirst()->text(), placeholder);
        QVERIFY(languages->actions().constFirst()->isChecked());
        // No recogniser is installed in this process, so the list that arrives holds "Automatic" at
        // most (the full list is checked against the running application). Choosing stores the id.
        QTest::qWait(200);
        QAction *first = languages->actions().constFirst();
        // An entry is checked exactly when its data equals the stored id.
        QCOMPARE(first->isChecked(), first->data().toString() == stored);
        first->trigger();
        // Triggering an entry stores its data, not its label.
        QCOMPARE(Settings::shared().stringValue(Settings::dictationLanguage), first->data().toString());
    }

    void trayItemFollowsShowMenuBar()
    {
        // With the setting removed, the default must leave the tray shown.
        Settings::shared().remove(Settings::showMenuBar);
        TrayItem tray;
        QVERIFY(tray.isShown());
        Settings::shared().setBool(Settings::showMenuBar, false);
        QVERIFY(!tray.isShown());
        Settings::shared().setBool(Settings::showMenuBar, true);
        QVERIFY(tray.isShown());
    }

    void traySymbolFollowsTheState_data()
    {
        QTest::addColumn<TrayItem::Symbol>("state");
        QTest::addColumn<QString>("symbol");
        // Each state maps to its own symbol name; recording uses the filled circle variant.
        QTest::newRow("idle") << TrayItem::Symbol::idle << QStringLiteral("waveform");
        QTest::newRow("recording") << TrayItem::Symbol::recording << QStringLiteral("waveform.circle.fill");
        QTest::newRow("processing") << TrayItem::Symbol::processing << QStringLiteral("waveform.circle");
    }

    void traySymbolFollowsTheState()
    {
        QFETCH(TrayItem::Symbol, state);
        QFETCH(QString, symbol);
        TrayItem tray;
        tray.setSymbol(state);
        QCOMPARE(tray.symbolName(), symbol);
        // A symbol that names no loadable icon would leave this null.
        QVERIFY(!tray.trayIcon()->icon().isNull());
    }

    void updateCheckReadsThePackageManager_data()
    {
        QTest::addColumn<QString>("policy");
        QTest::addColumn<QString>("message");
        // An empty policy text means no package manager entry was found.
        QTest::newRow("not packaged")
            << QString()
            << QStringLiteral(
                   "This copy of Quillet was not installed by the package manager, so it cannot check for updates.");
        // An Installed value of "(none)" gets the same message as no package at all.
        QTest::newRow("none installed") << QStringLiteral("quillet:\n  Installed: (none)\n  Candidate: 0.2.0\n")
                                        << QStringLiteral("This copy of Quillet was not installed by the package "
                                                          "manager, so it cannot check for updates.");
        // Equal Installed and Candidate versions mean up to date.
        QTest::newRow("up to date") << QStringLiteral("quillet:\n  Installed: 0.1.0-1\n  Candidate: 0.1.0-1\n")
                                    << QStringLiteral("Quillet is up to date.");
        // A different Candidate is named in the message, here 0.2.0-1.
        QTest::newRow("newer") << QStringLiteral("quillet:\n  Installed: 0.1.0-1\n  Candidate: 0.2.0-1\n")
                               << QStringLiteral("Quillet 0.2.0-1 is available. Install it with your package manager.");
    }

    void updateCheckReadsThePackageManager()
    {
        QFETCH(QString, policy);
        QFETCH(QString, message);
        // Parsing and wording are checked together, from raw policy text to the final message.
        QCOMPARE(AppUpdater::message(AppUpdater::parsePolicy(policy)), message);
    }
};

// QTEST_MAIN creates a full application object, which QMenu and the tray icon need.
QTEST_MAIN(TestTrayMenu)
#include "tst_tray_menu.moc"
