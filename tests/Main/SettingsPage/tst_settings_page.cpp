/*
 * Drives the settings page through its real widgets, with each test building a PageRig for its own
 * settings, stores and dialogs, then clicking, choosing or typing, and checking both what the
 * widgets show and which settings keys were written. Helpers in the anonymous namespace find a
 * row's control by its label, list which known keys are present, pick a combo entry as a user
 * would, write a recording file and send native key events to a window. FakeLoginItem and
 * VocabularyKeys let a test set the login status by hand and type in stored key codes. Some tests
 * host the page in a MainView or use SessionStore::shared, and init clears state that outlives a
 * rig.
 */
#include "App/Base/AppPaths.h"
#include "App/Base/Settings.h"
#include "App/Style/ApplicationAppearance.h"
#include "App/Style/Theme.h"
#include "App/Style/Typography.h"
#include "Capture/Hotkey/HotkeyMonitor.h"
#include "Data/Recordings/AudioArchive.h"
#include "Data/Store/AppRuleStore.h"
#include "Data/Store/DictionaryStore.h"
#include "Data/Store/SessionStore.h"
#include "Main/SettingsPage/AcknowledgementsView.h"
#include "Main/SettingsPage/CleanupStyleEditor.h"
#include "Main/SettingsPage/HotkeyRecorder.h"
#include "Main/SettingsPage/SettingsV2View.h"
#include "Main/Widgets/AppearanceSwatch.h"
#include "Main/Widgets/SettingsRow.h"
#include "Main/Widgets/ToggleSwitch.h"
#include "Main/Window/MainView.h"
#include "Main/Window/MainWindowState.h"
#include "Platform/LoginItem.h"
#include "Refine/CleanupStyle.h"
#include "support/ContrastRatio.h"
#include "support/Dictations.h"
#include "support/FakeAudioHardware.h"
#include "support/FakeGlobalKeySource.h"
#include "support/LogCapture.h"
#include "support/PageRig.h"
#include "support/PoolHold.h"
#include "support/TestSupport.h"
#include "support/WhileTheLoopRuns.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QtConcurrent>

#include <algorithm>
#include <memory>

namespace {

/// A login item the test switches by hand; `failing` makes every change fail.
class FakeLoginItem : public LoginItem
{
public:
    // Reported by isEnabled; setEnabled changes it only while failing is false.
    bool enabled = false;
    bool failing = false;
    // Counts every setEnabled call, failed ones included, so a test can tell whether the page
    // wrote the login item at all.
    int changes = 0;

    bool isEnabled() const override { return enabled; }
    bool setEnabled(bool value) override
    {
        ++changes;
        if (failing)
            return false;
        enabled = value;
        return true;
    }
    // Gives a message only while failing is set; the page's log line for a failed change ends with
    // this text.
    QString lastError() const override { return failing ? QStringLiteral("no autostart folder") : QString(); }
};

/// A keyboard whose native keys are the stored key codes themselves, and whose native modifiers
/// are the stored flags, so a test can type in the stored vocabulary.
class VocabularyKeys : public FakeGlobalKeySource
{
public:
    // Native keys below 128 map to the same key code, so native 61 is stored code 61; a native key
    // of 128 or more has no key code and yields nullopt.
    std::optional<quint16> keyCodeForNativeKey(quint32 native) const override
    {
        return native < 128 ? std::optional<quint16>(quint16(native)) : std::nullopt;
    }
    // Moves the native flags up 16 bits: a test sends flags 0x6 and the stored flags read 0x60000,
    // which is why the test data's flags column holds the stored value shifted right by 16.
    quint64 modifierFlagsForNative(quint32 native) const override { return quint64(native) << 16; }
};

// Every settings key a page control can write. writtenKeys checks only these, so a key outside
// this list, such as the custom cleanup styles, never shows as written.
const QStringList everyKey = {
    QString::fromLatin1(Settings::dictationLanguage), QString::fromLatin1(Settings::showMenuBar),
    QString::fromLatin1(Settings::defaultPage),       QString::fromLatin1(Settings::inputDeviceUID),
    QString::fromLatin1(Settings::cleanupEnabled),    QString::fromLatin1(Settings::cleanupStyle),
    QString::fromLatin1(Settings::insertionMode),     QString::fromLatin1(Settings::showCleanupFeedback),
    QString::fromLatin1(Settings::voiceCommands),     QString::fromLatin1(Settings::playSounds),
    QString::fromLatin1(Settings::pauseMediaEnabled), QString::fromLatin1(Settings::saveTranscripts),
    QString::fromLatin1(Settings::keepAudio),         QString::fromLatin1(Settings::appearanceMode),
    QString::fromLatin1(Settings::hotkeyBinding),
};

// Returns the control of the first SettingsRow whose label text equals label exactly, or nullptr
// when no row matches, so callers verify the result or cast it with qobject_cast.
QWidget *control(QWidget &page, const QString &label)
{
    for (SettingsRow *row : page.findChildren<SettingsRow *>()) {
        if (row->label()->text() == label)
            return row->control();
    }
    return nullptr;
}

// Lists the keys of everyKey that the settings contain, in everyKey's order; an empty list means
// no control has written anything.
QStringList writtenKeys(Settings &settings)
{
    QStringList written;
    for (const QString &key : everyKey) {
        if (settings.contains(key.toLatin1().constData()))
            written.append(key);
    }
    return written;
}

// Picks the entry whose item data is value. setCurrentIndex alone does not emit activated, the
// signal of a user's pick, so it is emitted by hand to make the page react as if the entry were
// chosen with the mouse. A missing value fails the test through QVERIFY2, which returns from this
// helper before any index is set.
void choose(QComboBox *box, const QString &value)
{
    const int index = box->findData(value);
    QVERIFY2(index >= 0, qPrintable(value));
    box->setCurrentIndex(index);
    Q_EMIT box->activated(index);
}

// Writes bytes filler bytes at the archive path for id and returns that path, or an empty string
// when the file cannot be opened; callers check isEmpty. The file closes when QFile goes out of
// scope.
QString writeRecording(const QString &id, qint64 bytes)
{
    const QString path = AudioArchive::fileURL(id);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(QByteArray(bytes, 'a'));
    return path;
}

// Carries code as the native virtual key and flags as the native modifiers, with Qt::Key_unknown,
// no Qt modifiers and a zero scan code, so only the native fields describe the key. The event goes
// to the window handle, which exists only once the widget is shown; tests show the page and wait
// for exposure first.
void sendKey(QWidget *window, QEvent::Type type, quint32 code, quint32 flags = 0)
{
    QKeyEvent event(type, Qt::Key_unknown, Qt::NoModifier, 0, code, flags);
    QCoreApplication::sendEvent(window->windowHandle(), &event);
}

} // namespace

/// The settings page through its real widgets over a temporary store and settings of its own.
class TestSettingsPage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs before every test: the recordings folder and the shared custom cleanup styles outlive a
    // PageRig, so one test's files and styles would otherwise reach the next.
    void init()
    {
        QDir(AppPaths::recordingsFolder()).removeRecursively();
        Settings::shared().remove(Settings::customCleanupStyles);
    }

    void showsDefaultsAndWritesNothingUntilTheUserActs()
    {
        PageRig rig;
        auto hardware = std::make_shared<FakeAudioHardware>();
        hardware->state.devices = {{1, QStringLiteral("Desk Mic"), QStringLiteral("desk"), 1, AudioTransport::Other}};
        rig.context().audioHardware = hardware;
        // The language list comes from a QtConcurrent future, so it arrives only after a reload
        // and the page signals loaded when it has it.
        rig.context().languages = [] {
            return QtConcurrent::run([] {
                return QList<LanguageOption>{{QStringLiteral("auto"), QStringLiteral("Automatic")},
                                             {QStringLiteral("en-US"), QStringLiteral("English (United States)")}};
            });
        };
        SettingsV2View page(rig.context());
        page.resize(1100, 900);
        page.show();
        // Read before any reload, while the language list has not loaded yet.
        auto *language = qobject_cast<QComboBox *>(control(page, QStringLiteral("Dictation language")));
        QVERIFY(language);
        // Before the languages load, the current language alone.
        QCOMPARE(language->count(), 1);
        QCOMPARE(language->currentData().toString(), QStringLiteral("en-US"));
        // The first reload fills both lists: two languages, and the microphone combo offers
        // Automatic plus Desk Mic.
        QSignalSpy loaded(&page, &Page::loaded);
        page.reload();
        QVERIFY(loaded.wait(5000));
        QCOMPARE(language->count(), 2);
        auto *microphone = qobject_cast<QComboBox *>(control(page, QStringLiteral("Microphone")));
        QCOMPARE(microphone->count(), 2);
        // A second reload refills both combos; the checks below show the refill keeps the current
        // selections.
        page.reload();
        QVERIFY(loaded.wait(5000));

        QCOMPARE(language->currentData().toString(), QStringLiteral("en-US"));
        QCOMPARE(microphone->currentText(), QStringLiteral("Automatic"));
        QCOMPARE(qobject_cast<QComboBox *>(control(page, QStringLiteral("Default page")))->currentText(),
                 QStringLiteral("Dashboard"));
        QCOMPARE(qobject_cast<QComboBox *>(control(page, QStringLiteral("Insert text by")))->currentText(),
                 QStringLiteral("Paste (fast)"));
        QCOMPARE(page.findChild<QComboBox *>(QStringLiteral("stylePicker"))->currentText(), QStringLiteral("Standard"));
        // Every switch except launch at login defaults to on; a failing switch's accessible name
        // is printed.
        for (ToggleSwitch *toggle : page.findChildren<ToggleSwitch *>()) {
            if (toggle->objectName() != QStringLiteral("loginSwitch"))
                QVERIFY2(toggle->isChecked(), qPrintable(toggle->accessibleName()));
        }
        // Three appearance swatches, with dark the only one selected by default.
        const QList<AppearanceSwatch *> swatches = page.findChildren<AppearanceSwatch *>();
        QCOMPARE(swatches.size(), 3);
        for (AppearanceSwatch *swatch : swatches)
            QCOMPARE(swatch->isSelected(), swatch->mode() == AppearanceMode::dark);
        QCOMPARE(page.findChild<HotkeyRecorder *>()->text(), QStringLiteral("Right Alt"));
        // Showing, reloading and refilling wrote none of the known keys.
        QCOMPARE(writtenKeys(rig.settings()), QStringList());
    }

    // Each row names a row label, the value to pick, the key it must write and the value stored.
    // Every switch row expects false because switches default to on and one click turns them off.
    void eachControlWritesItsKey_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("value"); // a picker's value; empty: the switch is clicked
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("stored");
        auto row = [](const char *label, const char *value, const char *key, const QVariant &stored) {
            QTest::newRow(label) << QString::fromUtf8(label) << QString::fromUtf8(value) << QString::fromLatin1(key)
                                 << stored;
        };
        row("Dictation language", "auto", Settings::dictationLanguage, QStringLiteral("auto"));
        row("Show in system tray", "", Settings::showMenuBar, false);
        row("Default page", "coach", Settings::defaultPage, QStringLiteral("coach"));
        row("Microphone", "desk", Settings::inputDeviceUID, QStringLiteral("desk"));
        row("Clean up text", "", Settings::cleanupEnabled, false);
        row("Cleanup style", "email", Settings::cleanupStyle, QStringLiteral("email"));
        row("Insert text by", "type", Settings::insertionMode, QStringLiteral("type"));
        row("Show what cleanup did", "", Settings::showCleanupFeedback, false);
        row("Voice commands", "", Settings::voiceCommands, false);
        row("Start and stop sounds", "", Settings::playSounds, false);
        row("Pause music while dictating", "", Settings::pauseMediaEnabled, false);
        row("Save transcripts", "", Settings::saveTranscripts, false);
        row("Keep audio recordings", "", Settings::keepAudio, false);
    }

    void eachControlWritesItsKey()
    {
        QFETCH(QString, label);
        QFETCH(QString, value);
        QFETCH(QString, key);
        QFETCH(QVariant, stored);
        PageRig rig;
        auto hardware = std::make_shared<FakeAudioHardware>();
        hardware->state.devices = {{1, QStringLiteral("Desk Mic"), QStringLiteral("desk"), 1, AudioTransport::Other}};
        rig.context().audioHardware = hardware;
        rig.context().languages = [] {
            return QtConcurrent::run([] {
                return QList<LanguageOption>{{QStringLiteral("auto"), QStringLiteral("Automatic")}};
            });
        };
        // The page loads before acting, so the Microphone combo holds desk and the language combo
        // holds auto; choose would fail on either without the load.
        SettingsV2View page(rig.context());
        QSignalSpy loaded(&page, &Page::loaded);
        page.reload();
        QVERIFY(loaded.wait(5000));
        QCOMPARE(qobject_cast<QComboBox *>(control(page, QStringLiteral("Microphone")))->count(), 2);
        QVERIFY(qobject_cast<QComboBox *>(control(page, QStringLiteral("Dictation language")))
                    ->findData(QStringLiteral("auto"))
                >= 0);

        QWidget *widget = control(page, label);
        // The cleanup style row's control is not the picker itself, so the picker is found by its
        // object name.
        if (label == QStringLiteral("Cleanup style"))
            widget = page.findChild<QComboBox *>(QStringLiteral("stylePicker"));
        QVERIFY(widget);
        if (auto *box = qobject_cast<QComboBox *>(widget))
            choose(box, value);
        else
            QTest::mouseClick(widget, Qt::LeftButton);
        const QByteArray name = key.toLatin1();
        // Exactly one key written, the row's own: a control that also wrote another key fails
        // here.
        QCOMPARE(writtenKeys(rig.settings()), QStringList{key});
        // Switch rows store a bool and picker rows a string, so the stored column's type decides
        // how the value is read back.
        if (stored.typeId() == QMetaType::Bool)
            QCOMPARE(rig.settings().boolValue(name.constData()), stored.toBool());
        else
            QCOMPARE(rig.settings().stringValue(name.constData()), stored.toString());
    }

    // The menu-bar item is the tray item here; the row says when the desktop shows no tray.
    void trayRowSaysWhetherATrayIsShown_data()
    {
        QTest::addColumn<bool>("tray");
        QTest::addColumn<QString>("caption");
        QTest::newRow("tray") << true << "Hidden, you reopen Quillet by starting it again.";
        QTest::newRow("no tray") << false
                                 << "This desktop shows no system tray. Quillet opens its window when it starts; "
                                    "start it again to bring the window back.";
    }

    void trayRowSaysWhetherATrayIsShown()
    {
        QFETCH(bool, tray);
        QFETCH(QString, caption);
        PageRig rig;
        // Starts the other way round: a tray host that comes or goes while Quillet runs shows at the
        // page's next refresh.
        bool shown = !tray;
        // The lambda reads shown by reference, so flipping it after construction changes what the
        // page sees at its next reload.
        rig.context().trayAvailable = [&shown] { return shown; };
        SettingsV2View page(rig.context());
        shown = tray;
        // Only the reload sees the flipped value; a caption kept from construction would be the
        // other text and fail the comparison.
        page.reload();
        const QList<SettingsRow *> rows = page.findChildren<SettingsRow *>();
        const auto row = std::find_if(rows.cbegin(), rows.cend(), [](const SettingsRow *r) {
            return r->label()->text() == QStringLiteral("Show in system tray");
        });
        QVERIFY(row != rows.cend());
        // The row has a caption in both cases; only its text differs.
        QVERIFY((*row)->caption());
        QCOMPARE((*row)->caption()->text(), caption);
        // The switch still keeps the setting, for a tray that appears later.
        QVERIFY((*row)->control()->isEnabled());
        // No label anywhere on the page may still say menu bar.
        for (const QLabel *label : page.findChildren<QLabel *>())
            QVERIFY2(!label->text().contains(QStringLiteral("menu bar")), qPrintable(label->text()));
    }

    void refillingKeepsAStoredValueThatIsNoLongerOffered()
    {
        PageRig rig;
        // Stored values the page will not offer: no device with this UID and no style with this
        // id.
        rig.settings().setString(Settings::inputDeviceUID, QStringLiteral("unplugged"));
        rig.settings().setString(Settings::cleanupStyle, QStringLiteral("deleted-style"));
        auto hardware = std::make_shared<FakeAudioHardware>();
        hardware->state.devices = {{1, QStringLiteral("Desk Mic"), QStringLiteral("desk"), 1, AudioTransport::Other}};
        rig.context().audioHardware = hardware;
        SettingsV2View page(rig.context());
        page.reload();
        auto *microphone = qobject_cast<QComboBox *>(control(page, QStringLiteral("Microphone")));
        // Waits for the device list to fill with Automatic plus Desk Mic.
        QTRY_COMPARE(microphone->count(), 2);
        // An unoffered stored value leaves its combo with no current item instead of selecting
        // another entry, and the settings keep both strings, so refilling never writes over them.
        QCOMPARE(microphone->currentIndex(), -1);
        QCOMPARE(page.findChild<QComboBox *>(QStringLiteral("stylePicker"))->currentIndex(), -1);
        QCOMPARE(rig.settings().stringValue(Settings::inputDeviceUID), QStringLiteral("unplugged"));
        QCOMPARE(rig.settings().stringValue(Settings::cleanupStyle), QStringLiteral("deleted-style"));
        // Another writer (the tray menu) shows at once.
        rig.settings().setString(Settings::inputDeviceUID, QStringLiteral("desk"));
        // No reload between the write and this check: the combo follows the settings as they
        // change.
        QCOMPARE(microphone->currentText(), QStringLiteral("Desk Mic"));
    }

    void pickersFollowTheWindowIntoDark()
    {
        PageRig rig;
        QWidget window;
        // The page is a child of window, so the palette set on window reaches the picker.
        SettingsV2View page(rig.context(), &window);
        auto *picker = page.findChild<QComboBox *>(QStringLiteral("stylePicker"));
        QVERIFY(!Theme::isDark(picker->palette()));
        // Dark first, then back to light, so the picker must follow both ways: Theme::isDark on
        // its palette, a button face below lightness 128, and the primary text for that appearance
        // must all agree.
        for (const bool dark : {true, false}) {
            QPalette palette = window.palette();
            palette.setColor(QPalette::Window, Theme::canvas().resolve(dark));
            palette.setColor(QPalette::WindowText, Typography::primaryText().resolve(dark));
            window.setPalette(palette);
            QCOMPARE(Theme::isDark(picker->palette()), dark);
            QCOMPARE(picker->palette().color(QPalette::Button).lightness() < 128, dark);
            QCOMPARE(picker->palette().color(QPalette::ButtonText), Typography::primaryText().resolve(dark));
        }
        // The same inside the main window, switched by the appearance setting.
        const ApplicationAppearance appearance(rig.settings(), nullptr);
        MainWindowState state;
        MainView view(state, rig.context(), nullptr);
        auto *hosted = view.page(MainSection::settings)->findChild<QComboBox *>(QStringLiteral("stylePicker"));
        // Light, dark, light checks both directions of the switch.
        for (const char *mode : {"light", "dark", "light"}) {
            rig.settings().setString(Settings::appearanceMode, QString::fromLatin1(mode));
            const bool dark = QByteArray(mode) == "dark";
            QCOMPARE(view.isDark(), dark);
            // The face is drawn opaque: dark in a dark window.
            QCOMPARE(hosted->palette().color(QPalette::Button).lightness() < 128, dark);
            QCOMPARE(hosted->palette().color(QPalette::Button).alpha(), 255);
        }
    }

    void appearanceSwatchWritesItsMode()
    {
        PageRig rig;
        SettingsV2View page(rig.context());
        AppearanceSwatch *light = nullptr;
        // Keeps the light swatch; the default mode is dark, so it starts unselected.
        for (AppearanceSwatch *swatch : page.findChildren<AppearanceSwatch *>()) {
            if (swatch->mode() == AppearanceMode::light)
                light = swatch;
        }
        QVERIFY(light && !light->isSelected());
        // One click writes the mode, selects the swatch and gives it the filled-circle mark.
        QTest::mouseClick(light, Qt::LeftButton);
        QCOMPARE(rig.settings().stringValue(Settings::appearanceMode), QStringLiteral("light"));
        QVERIFY(light->isSelected());
        QCOMPARE(light->markSymbol(), QStringLiteral("largecircle.fill.circle"));
    }

    void loginSwitchFollowsTheLoginItem()
    {
        PageRig rig;
        FakeLoginItem login;
        login.enabled = true;
        rig.context().loginItem = &login;
        SettingsV2View page(rig.context());
        // Found before the reload; the status arrives afterwards, so QTRY waits for the switch to
        // turn on.
        auto *toggle = page.findChild<ToggleSwitch *>(QStringLiteral("loginSwitch"));
        page.reload();
        QTRY_VERIFY(toggle->isChecked());
        QCOMPARE(login.changes, 0); // the first status shown is no change

        // A click goes straight to the login item: it turns off and the switch follows.
        QTest::mouseClick(toggle, Qt::LeftButton);
        QVERIFY(!login.enabled);
        QVERIFY(!toggle->isChecked());

        // Changed outside Quillet: the fresh status counts as a change of the switch.
        login.enabled = true;
        const int before = login.changes;
        page.reload();
        QTRY_VERIFY(toggle->isChecked());
        // before + 1: the refreshed status reaches the login item as exactly one setEnabled call.
        QCOMPARE(login.changes, before + 1);

        // A failed change is logged and the switch shows the real status again.
        LogCapture log;
        // From here every setEnabled call fails, so the click that would turn the switch off
        // leaves the item on.
        login.failing = true;
        QTest::mouseClick(toggle, Qt::LeftButton);
        QVERIFY(toggle->isChecked());
        QVERIFY(log.lines().contains(QStringLiteral("settings: launch at login change failed, no autostart folder")));
        // The login status is not a setting: none of the known keys is written, even after the
        // failure.
        QCOMPARE(writtenKeys(rig.settings()), QStringList());
    }

    // Closed and reopened, the window shows the login item and the recordings as they are now,
    // whichever page it opens at; a page switch alone reads nothing.
    void reopeningTheWindowReadsTheStatusAgain()
    {
        PageRig rig;
        FakeLoginItem login;
        rig.context().loginItem = &login;
        MainWindowState state;
        // The window opens at the dashboard, yet the settings page still loads when the window
        // shows.
        state.setSection(MainSection::dashboard);
        MainView window(state, rig.context(), nullptr);
        window.show();
        auto *page = window.page(MainSection::settings);
        auto *toggle = page->findChild<ToggleSwitch *>(QStringLiteral("loginSwitch"));
        auto *size = page->findChild<QLabel *>(QStringLiteral("recordingsSize"));
        QTRY_VERIFY(page->isLoaded());
        // No recordings yet, since init emptied the folder.
        QCOMPARE(size->text(), QStringLiteral("Zero KB"));
        QVERIFY(!toggle->isChecked());

        // While hidden, the login item turns on, a 12,345-byte recording appears and the section
        // changes; the 50 ms wait gives any read time to happen.
        window.hide();
        login.enabled = true;
        QVERIFY(!writeRecording(QStringLiteral("5B1E5B58-6C0E-4C3A-9A46-0C0F8B9E4F11"), 12'345).isEmpty());
        state.setSection(MainSection::history);
        QTest::qWait(50);
        QVERIFY(!toggle->isChecked()); // nothing reads while the window is closed
        window.show();
        // Showing again reads both; 12,345 bytes shows as 12 KB, a whole number of kilobytes.
        QTRY_COMPARE(size->text(), QStringLiteral("12 KB"));
        QTRY_VERIFY(toggle->isChecked());

        // Moving between pages is no reopen.
        const int reloads = page->reloadRequests();
        // Turned off so that a reload would turn the switch off too; it stays on.
        login.enabled = false;
        state.setSection(MainSection::settings);
        state.setSection(MainSection::coach);
        QTest::qWait(50);
        QVERIFY(toggle->isChecked());
        QCOMPARE(page->reloadRequests(), reloads);
    }

    // Each row is a sequence of key events and the binding it must record. The modifier-only row
    // ends on a release; the others end on a press of a further key, and in the combined row the
    // held flags grow from 0x4 to 0x6 before that press.
    void recordedKeyIsSavedAndArmedAtOnce_data()
    {
        QTest::addColumn<QList<QList<quint32>>>("events"); // type (1 press, 0 release), code, flags>>16
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("modifierOnly");
        QTest::newRow("right alt alone") << QList<QList<quint32>>{{1, 61, 0}, {0, 61, 0x8}}
                                         << QStringLiteral("Right Alt") << true;
        QTest::newRow("ctrl+shift+k") << QList<QList<quint32>>{{1, 59, 0}, {1, 56, 0x4}, {1, 40, 0x6}}
                                      << QStringLiteral("Ctrl+Shift+K") << false;
        QTest::newRow("k alone") << QList<QList<quint32>>{{1, 40, 0}} << QStringLiteral("K") << false;
    }

    void recordedKeyIsSavedAndArmedAtOnce()
    {
        QFETCH(QList<QList<quint32>>, events);
        QFETCH(QString, label);
        QFETCH(bool, modifierOnly);
        PageRig rig;
        VocabularyKeys keys;
        // The monitor reads the rig's settings and is started before recording, so the checks at
        // the end show that saving a binding re-arms it with no further start call.
        HotkeyMonitor monitor(&keys, &rig.settings());
        monitor.start();
        rig.context().globalKeys = &keys;
        rig.context().hotkey = &monitor;
        SettingsV2View page(rig.context());
        page.show();
        // Exposure gives the page the window handle that sendKey needs.
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        auto *recorder = page.findChild<HotkeyRecorder *>();
        // A click starts recording and shows the listening prompt.
        QTest::mouseClick(recorder, Qt::LeftButton);
        QCOMPARE(recorder->text(), QStringLiteral("Press a key…"));
        // The page is hidden but kept: the recorder goes on listening.
        page.hide();
        page.show();
        // Each event's first field picks press or release; code and flags pass through
        // VocabularyKeys, so they arrive as stored key codes and flags.
        for (const QList<quint32> &e : events)
            sendKey(&page, e[0] ? QEvent::KeyPress : QEvent::KeyRelease, e[1], e[2]);
        // Recording has stopped after the last event, and the binding is both shown and saved in
        // the rig's settings.
        QVERIFY(!recorder->isRecording());
        QCOMPARE(recorder->text(), label);
        const Hotkey stored = Hotkey::current(rig.settings());
        QCOMPARE(stored.label(), label);
        QCOMPARE(stored.isModifierOnly, modifierOnly);
        // Re-armed for the new binding.
        QCOMPARE(monitor.hotkey(), stored);
        // A modifier-only binding is watched and any other is grabbed, so exactly one of the two
        // is on.
        QCOMPARE(keys.watching, modifierOnly);
        QCOMPARE(keys.grabbed, !modifierOnly);
    }

    void escapeCancelsRecording()
    {
        PageRig rig;
        VocabularyKeys keys;
        rig.context().globalKeys = &keys;
        SettingsV2View page(rig.context());
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        auto *recorder = page.findChild<HotkeyRecorder *>();
        QTest::mouseClick(recorder, Qt::LeftButton);
        // Caps Lock alone is no binding.
        sendKey(&page, QEvent::KeyPress, 57, 0);
        sendKey(&page, QEvent::KeyRelease, 57, 0x1);
        QVERIFY(recorder->isRecording());
        // The next press, code 53 with no flags, ends recording without saving: the recorder shows
        // the default binding again and hotkeyBinding is never written.
        sendKey(&page, QEvent::KeyPress, 53);
        QVERIFY(!recorder->isRecording());
        QCOMPARE(recorder->text(), QStringLiteral("Right Alt"));
        QVERIFY(!rig.settings().contains(Settings::hotkeyBinding));
    }

    // The main window opened at launch, before the application's event loop runs (no tray, or
    // after a restore's relaunch): the rules card shows its rule once, with one "Add App" and no
    // "No rules yet…" drawn over it.
    void inAWindowOpenedAtLaunchTheRulesShowOnce()
    {
        PageRig rig;
        // One rule, so the card must show one name, one Add App button and no empty-state label.
        rig.appRules()->add(QStringLiteral("code"), QStringLiteral("Code"));
        MainWindowState state;
        state.setSection(MainSection::settings);
        MainView window(state, rig.context(), nullptr);
        window.resize(1360, 860);
        window.show(); // the content appears: every page loads, here in the show itself
        auto *rules = window.page(MainSection::settings)->findChild<QWidget *>(QStringLiteral("appRules"));
        QVERIFY(rules);
        QList<qsizetype> counts;
        // counts is overwritten by each call of the callback, so the comparison sees what it last
        // stored.
        whileTheLoopRuns([&] {
            counts = {rules->findChildren<QLabel *>(QStringLiteral("ruleAppName")).size(),
                      rules->findChildren<QPushButton *>(QStringLiteral("addApp")).size(),
                      rules->findChildren<QLabel *>(QStringLiteral("noRules")).size()};
        });
        QCOMPARE(counts, (QList<qsizetype>{1, 1, 0}));
    }

    void listeningReadsInBothAppearances_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("light") << QStringLiteral("light");
        QTest::newRow("dark") << QStringLiteral("dark");
    }

    // "Press a key…" in the lime of listening, readable (4.5:1) on its field in light too.
    void listeningReadsInBothAppearances()
    {
        QFETCH(QString, mode);
        PageRig rig;
        rig.settings().setString(Settings::appearanceMode, mode);
        const ApplicationAppearance appearance(rig.settings(), nullptr);
        SettingsV2View page(rig.context());
        page.resize(1100, 900);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        auto *recorder = page.findChild<HotkeyRecorder *>();
        QTest::mouseClick(recorder, Qt::LeftButton);
        QCOMPARE(recorder->text(), QStringLiteral("Press a key…"));
        // The grab is the recorder as drawn; the field colour is sampled 8 pixels in at
        // mid-height, left of the centred text.
        const QImage image = recorder->grab().toImage();
        const QColor field = image.pixelColor(8, image.height() / 2);
        const int textWidth = recorder->fontMetrics().horizontalAdvance(recorder->text());
        // The text box is centred: an image 200 wide with text 80 wide starts at x = 60, and it
        // keeps 3 pixels off the top and bottom edges.
        const QRect text((image.width() - textWidth) / 2, 3, textWidth, image.height() - 6);
        // The strongest contrast in that box against the field must reach 4.5; the ratio is
        // printed on failure.
        const double contrast = ContrastRatio::strongestIn(image, text, field);
        QVERIFY2(contrast >= 4.5, qPrintable(QString::number(contrast)));
        // A second click ends recording, so the page is not left listening.
        QTest::mouseClick(recorder, Qt::LeftButton);
        QVERIFY(!recorder->isRecording());
    }

    void styleAddedInTheEditorIsOfferedAndSurvivesARestart()
    {
        PageRig rig;
        auto page = std::make_unique<SettingsV2View>(rig.context());
        page->resize(1200, 900);
        page->show();
        // Edit Styles opens the editor as the page's sheet.
        QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("editStyles")), Qt::LeftButton);
        auto *editor = qobject_cast<CleanupStyleEditor *>(page->openSheet());
        QVERIFY(editor);
        QPushButton *addButton = nullptr;
        QPushButton *done = nullptr;
        for (QPushButton *button : editor->findChildren<QPushButton *>()) {
            if (button->text() == QStringLiteral("Add Style"))
                addButton = button;
            if (button->text() == QStringLiteral("Done"))
                done = button;
        }
        QVERIFY(addButton && done);
        // Add Style stays disabled until both a name and an instruction are filled in.
        QVERIFY(!addButton->isEnabled());
        // The leading spaces and trailing tab are trimmed, so the style is saved as Friendly
        // Slack.
        editor->findChild<QLineEdit *>(QStringLiteral("styleName"))->setText(QStringLiteral("  Friendly Slack\t"));
        editor->findChild<QPlainTextEdit *>(QStringLiteral("styleInstruction"))
            ->setPlainText(QStringLiteral("Chatty."));
        QVERIFY(addButton->isEnabled());
        QTest::mouseClick(addButton, Qt::LeftButton);
        // The new style is saved at once, while the editor is still open.
        QCOMPARE(CleanupStyle::customs().size(), 1);
        QCOMPARE(CleanupStyle::customs().first().name, QStringLiteral("Friendly Slack"));
        QVERIFY(!addButton->isEnabled());
        auto *picker = page->findChild<QComboBox *>(QStringLiteral("stylePicker"));
        QCOMPARE(picker->count(), 4); // refreshed only when the editor closes
        QTest::mouseClick(done, Qt::LeftButton);
        QTRY_VERIFY(!page->openSheet());
        QCOMPARE(picker->count(), 5);
        QCOMPARE(picker->itemText(4), QStringLiteral("Friendly Slack"));
        // Adding a style writes none of the known keys; the cleanupStyle choice is untouched.
        QCOMPARE(writtenKeys(rig.settings()), QStringList());

        // A new page on the same context reads the saved style as a restart would, and offers it
        // fifth.
        page = std::make_unique<SettingsV2View>(rig.context());
        picker = page->findChild<QComboBox *>(QStringLiteral("stylePicker"));
        QCOMPARE(picker->itemText(4), QStringLiteral("Friendly Slack"));
        // Choosing it by id stores that id as the cleanup style.
        choose(picker, CleanupStyle::customs().first().id);
        QCOMPARE(rig.settings().stringValue(Settings::cleanupStyle), CleanupStyle::customs().first().id);
    }

    void deleteAllAsksThenRemovesDictationsAndRecordings()
    {
        PageRig rig;
        // Ten dictations, one with a recording, plus one dictionary term, so the deletion's reach
        // can be checked on each.
        rig.seedHistory(10);
        const QString id = rig.store()->fetchSessions({}, {}).first().id;
        QVERIFY(!writeRecording(id, 5000).isEmpty());
        rig.dictionary()->add(QStringLiteral("Quillet"), QString());
        SettingsV2View page(rig.context());
        QSignalSpy saved(&rig.notifications(), &SessionNotifications::quilletSessionSaved);
        QSignalSpy finished(&page, &SettingsV2View::dataActionFinished);
        auto *button = page.findChild<QPushButton *>(QStringLiteral("deleteAllData"));

        // First the confirmation is declined: one destructive confirm with a Cancel button is
        // asked, and the store keeps its dictations.
        rig.dialogs().confirmAnswer = false;
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(rig.dialogs().asked(FakeDialogs::Kind::confirm).size(), 1);
        QCOMPARE(rig.dialogs().asked(FakeDialogs::Kind::confirm).first().title,
                 QStringLiteral("Delete all dictation data?"));
        QVERIFY(rig.dialogs().asked(FakeDialogs::Kind::confirm).first().destructive);
        QCOMPARE(rig.dialogs().asked(FakeDialogs::Kind::confirm).first().cancelText, QStringLiteral("Cancel"));
        QVERIFY(rig.store()->count() > 0);

        rig.dialogs().confirmAnswer = true;
        QTest::mouseClick(button, Qt::LeftButton);
        // Busy right after confirming; the deletion finishes later and dataActionFinished fires
        // once.
        QVERIFY(page.isBusy());
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(rig.store()->count(), qint64(0));
        QVERIFY(!QFile::exists(AudioArchive::fileURL(id)));
        // One saved notification for the emptied store, while the dictionary term survives and the
        // size label returns to Zero KB.
        QCOMPARE(saved.size(), 1);
        QCOMPARE(rig.store()->fetchTerms().size(), 1);
        QCOMPARE(page.findChild<QLabel *>(QStringLiteral("recordingsSize"))->text(), QStringLiteral("Zero KB"));
    }

    // The deletion uses the store and the recordings folder, which may go right after the page: a
    // page that goes while it waits for a pool thread runs it as it goes, and shows nothing of it.
    void aPageThatGoesWaitsForItsWork()
    {
        PageRig rig;
        rig.seedHistory(10);
        const QString id = rig.store()->fetchSessions({}, {}).first().id;
        QVERIFY(!writeRecording(id, 5000).isEmpty());
        rig.dialogs().confirmAnswer = true;
        auto page = std::make_unique<SettingsV2View>(rig.context());
        QSignalSpy saved(&rig.notifications(), &SessionNotifications::quilletSessionSaved);
        {
            // While hold lives the deletion has not run, so the store still has its dictations
            // after the click.
            PoolHold hold;
            QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("deleteAllData")), Qt::LeftButton);
            QVERIFY(rig.store()->count() > 0);
            // Destroying the page runs the waiting deletion before the page goes: the store is
            // empty and the recording gone right after reset.
            page.reset();
            QCOMPARE(rig.store()->count(), qint64(0));
            QVERIFY(!QFile::exists(AudioArchive::fileURL(id)));
        }
        // With the hold released and events processed, the page that is gone sends no saved
        // notification.
        QCoreApplication::processEvents();
        QCOMPARE(saved.count(), 0);
    }

    void deleteRecordingsKeepsTheDictations()
    {
        PageRig rig;
        // Dictations without recordings of their own, so the one written below is all there is.
        const int seeded = Dictations::seedHistory(*rig.store(), rig.now(), 10);
        const QString id = rig.store()->fetchSessions({}, {}).first().id;
        writeRecording(id, 12'345);
        SettingsV2View page(rig.context());
        auto *size = page.findChild<QLabel *>(QStringLiteral("recordingsSize"));
        // 12,345 bytes shows as 12 KB once the page has measured the folder.
        QTRY_COMPARE(size->text(), QStringLiteral("12 KB"));
        QSignalSpy saved(&rig.notifications(), &SessionNotifications::quilletSessionSaved);
        QSignalSpy finished(&page, &SettingsV2View::dataActionFinished);
        // Deleting recordings asks nothing, keeps every dictation and sends no saved notification,
        // unlike deleting all data.
        QTest::mouseClick(page.findChild<QPushButton *>(QStringLiteral("deleteRecordings")), Qt::LeftButton);
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(size->text(), QStringLiteral("Zero KB"));
        QCOMPARE(rig.store()->count(), qint64(seeded));
        QCOMPARE(saved.size(), 0);
        QVERIFY(rig.dialogs().requests.isEmpty()); // no confirmation
    }

    void deleteAllWithoutADatabaseStillDeletesRecordings()
    {
        PageRig rig;
        // With the store closed, delete all still empties the recordings and still sends one saved
        // notification.
        rig.closeStore();
        writeRecording(QStringLiteral("5B1E5B58-6C0E-4C3A-9A46-0C0F8B9E4F11"), 100);
        rig.dialogs().confirmAnswer = true;
        SettingsV2View page(rig.context());
        QSignalSpy saved(&rig.notifications(), &SessionNotifications::quilletSessionSaved);
        QTest::mouseClick(page.findChild<QPushButton *>(QStringLiteral("deleteAllData")), Qt::LeftButton);
        QTRY_COMPARE(saved.size(), 1);
        QCOMPARE(AudioArchive::totalBytes(), qint64(0));
    }

    void backupDeleteAllRestoreRoundTrips()
    {
        // Works on the shared store, since the restore replaces the data behind it; context.store
        // points the page at the same store, so it backs up and deletes this data.
        SessionStore *store = SessionStore::shared();
        QVERIFY(store);
        const int seeded = Dictations::seedHistory(*store, PageRig::defaultNow(), 20);
        const QString id = store->fetchSessions({}, {}).first().id;
        QVERIFY(!writeRecording(id, 20000).isEmpty());
        PageRig rig;
        PageContext context = rig.context();
        context.store = [] { return SessionStore::shared(); };
        int relaunches = 0;
        // Counts calls and reports success, so a restore completes without restarting anything.
        context.relaunch = [&relaunches] {
            ++relaunches;
            return true;
        };
        SettingsV2View page(context);
        QSignalSpy finished(&page, &SettingsV2View::dataActionFinished);
        auto click = [&page](const char *name) {
            QTest::mouseClick(page.findChild<QPushButton *>(QString::fromLatin1(name)), Qt::LeftButton);
        };
        const QString archive = TestSupport::testHome() + QStringLiteral("/Quillet Backup.zip");
        // An archive left by an earlier run is removed, so its existence proves this backup wrote
        // it.
        QFile::remove(archive);

        rig.dialogs().saveAnswer = archive;
        click("backUp");
        QTRY_COMPARE(finished.size(), 1);
        // The chooser opens at home the first time, proposing the name there.
        QCOMPARE(rig.dialogs().asked(FakeDialogs::Kind::saveFile).first().place,
                 QDir::home().filePath(QStringLiteral("Quillet Backup.zip")));
        QVERIFY(QFile::exists(archive));

        rig.dialogs().confirmAnswer = true;
        // Delete all empties the store and removes the recording, so the restore has something to
        // bring back.
        click("deleteAllData");
        QTRY_COMPARE(finished.size(), 2);
        QCOMPARE(store->count(), qint64(0));
        QVERIFY(!QFile::exists(AudioArchive::fileURL(id)));

        // Cancelling the confirmation changes nothing.
        rig.dialogs().openAnswer = archive;
        rig.dialogs().confirmAnswer = false;
        // Cancelled at the confirmation; after the 50 ms wait finished is still 2, so no restore
        // ran.
        click("restore");
        QTest::qWait(50);
        QCOMPARE(finished.size(), 2);
        QCOMPARE(store->count(), qint64(0));

        rig.dialogs().confirmAnswer = true;
        click("restore");
        QTRY_COMPARE(finished.size(), 3);
        QCOMPARE(rig.dialogs().asked(FakeDialogs::Kind::confirm).last().title,
                 QStringLiteral("Replace all current data?"));
        // After the confirmed restore, the shared store holds the seeded count again, the
        // recording is back, relaunch ran once and no error alert appeared.
        QCOMPARE(SessionStore::shared()->count(), qint64(seeded));
        QVERIFY(QFile::exists(AudioArchive::fileURL(id)));
        QCOMPARE(relaunches, 1);
        QVERIFY(rig.dialogs().asked(FakeDialogs::Kind::inform).isEmpty());
        // Restoring has a chooser of its own, which had not chosen anywhere yet; the next backup
        // starts where the last one went.
        QCOMPARE(rig.dialogs().asked(FakeDialogs::Kind::openFile).first().place, QDir::homePath());
        // The save chooser is asked again, this time starting at the archive the first backup
        // wrote.
        rig.dialogs().saveAnswer.clear();
        click("backUp");
        QCOMPARE(rig.dialogs().asked(FakeDialogs::Kind::saveFile).last().place, archive);
    }

    void restoreOfAFileThatIsNoBackupShowsTheErrorAndKeepsTheData()
    {
        SessionStore *store = SessionStore::shared();
        QVERIFY(store);
        const qint64 before = store->count();
        PageRig rig;
        PageContext context = rig.context();
        int relaunches = 0;
        context.relaunch = [&relaunches] {
            ++relaunches;
            return true;
        };
        SettingsV2View page(context);
        QSignalSpy finished(&page, &SettingsV2View::dataActionFinished);
        // A file named .zip that holds plain text.
        const QString notZip = TestSupport::testHome() + QStringLiteral("/notes.zip");
        QFile file(notZip);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("just some text");
        file.close();
        rig.dialogs().openAnswer = notZip;
        rig.dialogs().confirmAnswer = true;
        QTest::mouseClick(page.findChild<QPushButton *>(QStringLiteral("restore")), Qt::LeftButton);
        // The restore still finishes once, with one error alert of this title and text, no
        // relaunch and the shared store's count unchanged.
        QTRY_COMPARE(finished.size(), 1);
        const QList<FakeDialogs::Request> alerts = rig.dialogs().asked(FakeDialogs::Kind::inform);
        QCOMPARE(alerts.size(), 1);
        QCOMPARE(alerts.first().title, QStringLiteral("Something went wrong"));
        QCOMPARE(alerts.first().text, QStringLiteral("The backup file could not be opened."));
        QCOMPARE(relaunches, 0);
        QCOMPARE(store->count(), before);
    }

    void acknowledgementsListWhatThisBuildShips()
    {
        PageRig rig;
        SettingsV2View page(rig.context());
        page.resize(1200, 900);
        page.show();
        QTest::mouseClick(page.findChild<QPushButton *>(QStringLiteral("viewAcknowledgements")), Qt::LeftButton);
        auto *sheet = qobject_cast<AcknowledgementsView *>(page.openSheet());
        QVERIFY(sheet);
        QStringList names;
        // Gathers the names shown; each library listed below must be among them, and a missing one
        // is printed.
        for (QLabel *label : sheet->findChildren<QLabel *>(QStringLiteral("acknowledgementName")))
            names.append(label->text());
        for (const char *name : {"Qt", "SQLite", "PocketSphinx", "ICU", "FFmpeg", "libsndfile", "libsamplerate",
                                 "SoundTouch", "Hunspell", "CLD2", "libzip", "libxdo"})
            QVERIFY2(names.contains(QString::fromLatin1(name)), name);
        // Takes the second licence label as SQLite's, so this check relies on SQLite being listed
        // second.
        const QString sqliteLine =
            sheet->findChildren<QLabel *>(QStringLiteral("acknowledgementLicence")).at(1)->text();
        QVERIFY(sqliteLine.startsWith(QStringLiteral("Public domain. ")));
        QVERIFY(sqliteLine.endsWith(u'.'));
        // Done closes the sheet, which QTRY waits for.
        for (QPushButton *button : sheet->findChildren<QPushButton *>()) {
            if (button->text() == QStringLiteral("Done"))
                QTest::mouseClick(button, Qt::LeftButton);
        }
        QTRY_VERIFY(!page.openSheet());
    }
};

// QTEST_MAIN creates the application and runs the slots in declaration order, calling init before
// each; the moc include is needed because TestSettingsPage is a Q_OBJECT declared in this source
// file.
QTEST_MAIN(TestSettingsPage)
#include "tst_settings_page.moc"
