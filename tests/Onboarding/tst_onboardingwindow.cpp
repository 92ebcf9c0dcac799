/*
 * Drives OnboardingWindowController against a FakePermissionChecks and a throwaway Settings file,
 * then reads back what its OnboardingView shows: each row's trailing control and note, the "Done"
 * button, and the window's flags and size. Each test sets the fake's microphone and trust state
 * before building the controller, opens the window with show() or showIfNeeded(), and may change
 * the fake afterwards, relying on polling or an explicit refresh() to carry the change into the
 * view. Tests spanning several launches share one FreshSettings across controllers built one after
 * another, so a clipboard choice saved by one run is read by the next. Polling is expected while
 * the window is shown and stopped once it closes.
 */
#include "App/Base/Settings.h"
#include "Onboarding/OnboardingView.h"
#include "Onboarding/OnboardingWindowController.h"
#include "support/FakePermissionChecks.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

// Needed so the enum can be a QTest data column and a QFETCH type.
Q_DECLARE_METATYPE(MicrophoneAuthorization)

namespace {

/// Settings in a file of their own, as a fresh install has them.
struct FreshSettings
{
    // Declared before the settings so it exists when they are built; members are destroyed in
    // reverse order, so the settings go before the directory is removed.
    QTemporaryDir dir;
    // The file does not exist yet, so every key reads as unset.
    Settings settings{dir.filePath(QStringLiteral("Quillet.ini"))};
};

/// What a row's right end shows: a button's or a badge's text, empty for nothing.
QString trailingText(QWidget *w)
{
    // A null widget means the row shows no control at all, which the data rows spell as an empty
    // string.
    if (!w)
        return {};
    if (auto *b = qobject_cast<QPushButton *>(w))
        return b->text();
    // Badges are recognised only by the object name of their inner label; any other widget yields
    // a marker string that matches no expected value, so the comparison fails instead of passing
    // as empty.
    if (auto *text = w->findChild<QLabel *>(QStringLiteral("StateBadgeText")))
        return text->text();
    return QStringLiteral("<unknown control>");
}

/// The note under a row's explanation, empty when it is hidden.
QString noteText(const QLabel *note)
{
    // A hidden note counts as empty even if it still holds old text, so rows expecting "" pass on
    // visibility alone.
    return note->isHidden() ? QString() : note->text();
}

/// What a launch does: the check at once and the one two seconds later.
void launch(OnboardingWindowController &onboarding)
{
    // Callers assert only after both calls, so every launch-based test also covers a repeated
    // check within one run.
    onboarding.showIfNeeded();
    onboarding.showIfNeeded();
}

/// Opens the window as a launch without typing does, then "Use Clipboard" and "Done".
void chooseTheClipboardAndFinish(OnboardingWindowController &onboarding)
{
    launch(onboarding);
    // QVERIFY returns from this helper only; the caller goes on after a failure, but the test is
    // already marked failed.
    QVERIFY(onboarding.window() && onboarding.window()->isVisible());
    // The row offers this button only while typing is not trusted, so callers must set
    // checks.trusted to false before calling.
    auto *useClipboard = qobject_cast<QPushButton *>(onboarding.view()->accessibilityTrailing());
    QVERIFY(useClipboard);
    QCOMPARE(useClipboard->text(), QStringLiteral("Use Clipboard"));
    QTest::mouseClick(useClipboard, Qt::LeftButton);
    // "Done" appears only after the clipboard is chosen, so the two clicks must come in this
    // order.
    QTest::mouseClick(onboarding.view()->doneButton(), Qt::LeftButton);
    QVERIFY(!onboarding.window()->isVisible());
}

// The accessibility note expected while typing is unavailable and no choice has been made yet.
const QString noTyping = QStringLiteral("This session does not offer it, and nothing here can switch it on. Go on "
                                        "without it, and Quillet copies each dictation to the clipboard for you to "
                                        "paste with Ctrl+V.");

} // namespace

class TestOnboardingWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A fresh install: microphone not yet asked, typing not trusted. One showIfNeeded() call is
    // enough to open the window and start polling.
    void freshInstallShowsBothActionsAndNoDone()
    {
        FakePermissionChecks checks;
        checks.microphone = MicrophoneAuthorization::notDetermined;
        checks.trusted = false;
        FreshSettings fresh;
        OnboardingWindowController onboarding(checks, fresh.settings);
        onboarding.showIfNeeded();
        QVERIFY(onboarding.window() && onboarding.window()->isVisible());
        QCOMPARE(onboarding.window()->windowTitle(), QStringLiteral("Quillet"));
        // The view keeps its fixed width instead of growing to fit the longest text.
        QCOMPARE(onboarding.view()->width(), OnboardingView::fixedWidthPx);
        QCOMPARE(trailingText(onboarding.view()->microphoneTrailing()), QStringLiteral("Allow"));
        QCOMPARE(trailingText(onboarding.view()->accessibilityTrailing()), QStringLiteral("Use Clipboard"));
        QVERIFY(onboarding.view()->doneButton()->isHidden());
        QVERIFY(onboarding.permissions().isPolling());
        // Each row says what it checks on this desktop, in its own words.
        const QStringList texts = [&] {
            QStringList all;
            for (const QLabel *label : onboarding.view()->findChildren<QLabel *>())
                all << label->text();
            return all;
        }();
        QVERIFY(texts.contains(QStringLiteral("Typing and pasting")));
        // The instruction to switch the app on in a list must be absent, while the XTEST and sound
        // server wording must be present.
        QVERIFY(!texts.join(u'\n').contains(QStringLiteral("Switch Quillet on in the list")));
        QVERIFY(texts.join(u'\n').contains(QStringLiteral("XTEST")));
        QVERIFY(texts.join(u'\n').contains(QStringLiteral("microphone on the sound server")));
        // Both rows draw their symbol (a picture, not a glyph that needs an emoji font).
        const auto symbols = onboarding.view()->findChildren<QLabel *>(QStringLiteral("PermissionSymbol"));
        // One symbol per row; each carries a pixmap and no text.
        QCOMPARE(symbols.size(), 2);
        for (const QLabel *symbol : symbols) {
            QVERIFY(symbol->text().isEmpty());
            QVERIFY(!symbol->pixmap().isNull());
        }
    }

    // Every state of the two checks: what each row offers, and what it tells the user to do when
    // there is nothing to press.
    void rowsOfferOnlyWhatWorks_data()
    {
        // One row per combination; empty strings stand for "no control" or "no note", as
        // trailingText and noteText return them.
        QTest::addColumn<MicrophoneAuthorization>("microphone");
        QTest::addColumn<bool>("soundSettingsInstalled");
        QTest::addColumn<bool>("trusted");
        QTest::addColumn<QString>("microphoneControl");
        QTest::addColumn<QString>("microphoneNote");
        QTest::addColumn<QString>("accessibilityControl");
        QTest::addColumn<QString>("accessibilityNote");
        QTest::addColumn<bool>("done");
        // Short aliases keep the rows on few lines.
        const auto authorised = MicrophoneAuthorization::authorized;
        const auto denied = MicrophoneAuthorization::denied;
        const auto restricted = MicrophoneAuthorization::restricted;
        // The only row where "Done" is offered without a choice, since both checks pass.
        QTest::newRow("all granted") << authorised << true << true << "Granted"
                                     << ""
                                     << "Granted"
                                     << "" << true;
        // Typing missing with the microphone granted: the row offers the clipboard and "Done"
        // stays hidden until it is chosen.
        QTest::newRow("no typing here") << authorised << true << false << "Granted"
                                        << ""
                                        << "Use Clipboard" << noTyping << false;
        // A denied microphone gets a button only when a sound settings panel is installed;
        // otherwise the row has no control and the note points to a mixer.
        QTest::newRow("no microphone, sound settings installed")
            << denied << true << true << "Open Sound Settings"
            << "The sound server offers no microphone. Plug one in, or switch it on in your sound settings."
            << "Granted"
            << "" << false;
        QTest::newRow("no microphone, no sound settings")
            << denied << false << true << ""
            << "The sound server offers no microphone. Plug one in, or switch it on with a sound mixer such as "
               "pavucontrol."
            << "Granted"
            << "" << false;
        // Sound settings cannot help while no server runs.
        QTest::newRow("no sound server") << restricted << true << true << ""
                                         << "No sound server answers. Start PulseAudio or PipeWire, and Quillet "
                                            "finds your microphone."
                                         << "Granted"
                                         << "" << false;
    }

    // Uses show() rather than showIfNeeded() so the window opens even for "all granted", which
    // would otherwise open nothing.
    void rowsOfferOnlyWhatWorks()
    {
        QFETCH(MicrophoneAuthorization, microphone);
        QFETCH(bool, soundSettingsInstalled);
        QFETCH(bool, trusted);
        QFETCH(QString, microphoneControl);
        QFETCH(QString, microphoneNote);
        QFETCH(QString, accessibilityControl);
        QFETCH(QString, accessibilityNote);
        QFETCH(bool, done);
        FakePermissionChecks checks;
        checks.microphone = microphone;
        checks.trusted = trusted;
        // Clearing the fake's installed panes stands for a desktop without a sound settings panel.
        if (!soundSettingsInstalled)
            checks.installedPanes.clear();
        FreshSettings fresh;
        OnboardingWindowController onboarding(checks, fresh.settings);
        onboarding.show();
        OnboardingView *view = onboarding.view();
        QCOMPARE(trailingText(view->microphoneTrailing()), microphoneControl);
        QCOMPARE(noteText(view->microphoneNote()), microphoneNote);
        QCOMPARE(trailingText(view->accessibilityTrailing()), accessibilityControl);
        QCOMPARE(noteText(view->accessibilityNote()), accessibilityNote);
        // "Done" must be visible exactly when the row's done column is true.
        QCOMPARE(!view->doneButton()->isHidden(), done);
    }

    // The fake's defaults grant both checks, so the launch check has nothing to ask.
    void bothGrantedAtLaunchOpensNothing()
    {
        FakePermissionChecks checks;
        FreshSettings fresh;
        OnboardingWindowController onboarding(checks, fresh.settings);
        onboarding.showIfNeeded();
        // The window is not merely hidden: none has been created.
        QVERIFY(!onboarding.window());
        QVERIFY(!onboarding.permissions().isPolling());
    }

    void grantingWhileShownTurnsRowsAndDoneCloses()
    {
        FakePermissionChecks checks;
        checks.microphone = MicrophoneAuthorization::denied;
        FreshSettings fresh;
        OnboardingWindowController onboarding(checks, fresh.settings);
        onboarding.show();
        QVERIFY(onboarding.view()->doneButton()->isHidden());
        // No refresh() is called here, so only the polling timer can carry this change into the
        // view.
        checks.microphone = MicrophoneAuthorization::authorized; // plugged in meanwhile
        // 1500 ms leaves room for one poll at roughly one-second intervals.
        QTRY_VERIFY_WITH_TIMEOUT(!onboarding.view()->doneButton()->isHidden(), 1500);
        QCOMPARE(trailingText(onboarding.view()->microphoneTrailing()), QStringLiteral("Granted"));
        QVERIFY(onboarding.view()->microphoneNote()->isHidden());
        QTest::mouseClick(onboarding.view()->doneButton(), Qt::LeftButton);
        // Closing through "Done" hides the window and stops polling, but keeps the window object,
        // as the next lines reuse it.
        QVERIFY(!onboarding.window()->isVisible());
        QVERIFY(!onboarding.permissions().isPolling());

        // Shown again: the same window, polling again.
        QWidget *first = onboarding.window();
        // Two calls in a row must neither create a second window nor start a second timer.
        onboarding.show();
        onboarding.show();
        QCOMPARE(onboarding.window(), first);
        QVERIFY(onboarding.window()->isVisible());
        QVERIFY(onboarding.permissions().isPolling());
    }

    // Return is the window's default action: it runs "Done" without Tab moving the focus there
    // first, and does nothing while "Done" is not offered.
    void returnRunsDoneWherever()
    {
        FakePermissionChecks checks;
        checks.trusted = false;
        FreshSettings fresh;
        OnboardingWindowController onboarding(checks, fresh.settings);
        onboarding.show();
        QWidget *window = onboarding.window();
        // The window must be active for the key click to go through the application's focus
        // handling.
        QApplication::setActiveWindow(window);
        QVERIFY(QTest::qWaitForWindowActive(window));
        // Focus is away from "Done", so any effect of Return comes from the window's default
        // action, not from the button's own key handling.
        QVERIFY(QApplication::focusWidget() != onboarding.view()->doneButton());
        // Sent while "Done" is hidden: the window must stay open.
        QTest::keyClick(window, Qt::Key_Return);
        QVERIFY(window->isVisible());

        checks.trusted = true;
        // Applies the grant at once instead of waiting for the poll.
        onboarding.permissions().refresh();
        QVERIFY(!onboarding.view()->doneButton()->isHidden());
        QVERIFY(QApplication::focusWidget() != onboarding.view()->doneButton());
        // Sends the key where a real press would land, falling back to the window when nothing has
        // focus.
        QWidget *focused = QApplication::focusWidget() ? QApplication::focusWidget() : window;
        QTest::keyClick(focused, Qt::Key_Return);
        QVERIFY(!window->isVisible());
        QVERIFY(!onboarding.permissions().isPolling());
    }

    // Without XTEST nothing can grant typing; the user may go on with the clipboard and finish.
    void goingOnWithoutTypingLetsDoneClose()
    {
        FakePermissionChecks checks;
        checks.trusted = false;
        FreshSettings fresh;
        OnboardingWindowController onboarding(checks, fresh.settings);
        onboarding.showIfNeeded();
        QVERIFY(onboarding.window()->isVisible());
        OnboardingView *view = onboarding.view();
        QVERIFY(view->doneButton()->isHidden());
        auto *useClipboard = qobject_cast<QPushButton *>(view->accessibilityTrailing());
        QVERIFY(useClipboard);
        QTest::mouseClick(useClipboard, Qt::LeftButton);
        // After the choice the control becomes a "Clipboard" badge rather than a button, and the
        // note drops the explanation that nothing can switch typing on.
        QCOMPARE(trailingText(view->accessibilityTrailing()), QStringLiteral("Clipboard"));
        QCOMPARE(noteText(view->accessibilityNote()),
                 QStringLiteral("Quillet copies each dictation to the clipboard for you to paste with Ctrl+V."));
        QVERIFY(!view->doneButton()->isHidden());
        // A poll keeps the choice.
        onboarding.permissions().refresh();
        // The choice survives a refresh that still finds typing untrusted.
        QCOMPARE(trailingText(view->accessibilityTrailing()), QStringLiteral("Clipboard"));
        QTest::mouseClick(view->doneButton(), Qt::LeftButton);
        QVERIFY(!onboarding.window()->isVisible());
        QVERIFY(!onboarding.permissions().isPolling());

        // The check two seconds after launch does not bring it back during this run.
        onboarding.showIfNeeded();
        // The window still exists but stays hidden.
        QVERIFY(!onboarding.window()->isVisible());
    }

    // The choice of the clipboard holds across launches while typing stays unavailable; it asks
    // again only where something else is missing.
    void aLaunchAfterChoosingTheClipboard_data()
    {
        // Each row describes the second launch after a first run that chose the clipboard and
        // finished.
        QTest::addColumn<MicrophoneAuthorization>("microphone");
        QTest::addColumn<bool>("trusted");
        QTest::addColumn<bool>("window");
        QTest::addColumn<QString>("accessibilityControl"); // when the window shows
        // With the microphone fine and typing still missing, the saved choice leaves nothing to
        // ask.
        QTest::newRow("still no typing") << MicrophoneAuthorization::authorized << false << false << QString();
        // The microphone is missing now, so the window opens, and the accessibility row keeps the
        // saved choice as a badge.
        QTest::newRow("still no typing, microphone gone")
            << MicrophoneAuthorization::denied << false << true << QStringLiteral("Clipboard");
        QTest::newRow("still no typing, no sound server")
            << MicrophoneAuthorization::restricted << false << true << QStringLiteral("Clipboard");
        // Typing now works, so both checks pass and no window opens.
        QTest::newRow("typing now possible") << MicrophoneAuthorization::authorized << true << false << QString();
    }

    void aLaunchAfterChoosingTheClipboard()
    {
        QFETCH(MicrophoneAuthorization, microphone);
        QFETCH(bool, trusted);
        QFETCH(bool, window);
        QFETCH(QString, accessibilityControl);
        FreshSettings fresh;
        FakePermissionChecks checks;
        checks.trusted = false;
        {
            OnboardingWindowController firstRun(checks, fresh.settings);
            chooseTheClipboardAndFinish(firstRun);
        }
        // What changed between the two launches.
        checks.microphone = microphone;
        checks.trusted = trusted;
        OnboardingWindowController nextRun(checks, fresh.settings);
        launch(nextRun);
        // window() may be null; the && avoids calling isVisible() on it.
        QCOMPARE(nextRun.window() && nextRun.window()->isVisible(), window);
        if (window)
            QCOMPARE(trailingText(nextRun.view()->accessibilityTrailing()), accessibilityControl);
        else
            QVERIFY(!nextRun.permissions().isPolling());
    }

    // Typing found at one launch and lost at a later one: the earlier choice no longer holds, so
    // the window asks again. "Permissions…" in the tray opens it whatever was chosen.
    void typingFoundThenLostAsksAgain()
    {
        FreshSettings fresh;
        FakePermissionChecks checks;
        checks.trusted = false;
        {
            OnboardingWindowController firstRun(checks, fresh.settings);
            chooseTheClipboardAndFinish(firstRun);
        }
        {
            // A launch with typing still unavailable, after the choice, opens nothing.
            OnboardingWindowController withoutTyping(checks, fresh.settings);
            launch(withoutTyping);
            QVERIFY(!withoutTyping.window());
            // The tray's "Permissions…": the window, with the choice made and "Done" offered.
            withoutTyping.show();
            QVERIFY(withoutTyping.window()->isVisible());
            // The saved choice shows as the badge, and "Done" is offered straight away.
            QCOMPARE(trailingText(withoutTyping.view()->accessibilityTrailing()), QStringLiteral("Clipboard"));
            QVERIFY(!withoutTyping.view()->doneButton()->isHidden());
        }
        // This launch finds typing available; the test below shows it also drops the saved choice.
        checks.trusted = true;
        {
            OnboardingWindowController withTyping(checks, fresh.settings);
            launch(withTyping);
            QVERIFY(!withTyping.window());
        }
        // Typing gone again: the window asks afresh with the button, and "Done" stays hidden until
        // a new choice.
        checks.trusted = false;
        OnboardingWindowController typingLost(checks, fresh.settings);
        launch(typingLost);
        QVERIFY(typingLost.window() && typingLost.window()->isVisible());
        QCOMPARE(trailingText(typingLost.view()->accessibilityTrailing()), QStringLiteral("Use Clipboard"));
        QVERIFY(typingLost.view()->doneButton()->isHidden());
    }

    // The fake's defaults include the microphone settings pane, so the row offers the button.
    void deniedMicrophoneOpensTheSoundSettings()
    {
        FakePermissionChecks checks;
        checks.microphone = MicrophoneAuthorization::denied;
        FreshSettings fresh;
        OnboardingWindowController onboarding(checks, fresh.settings);
        onboarding.show();
        auto *open = qobject_cast<QPushButton *>(onboarding.view()->microphoneTrailing());
        QVERIFY(open);
        // The button is marked for the quiet style through a dynamic property.
        QCOMPARE(open->property("buttonStyle").toString(), QStringLiteral("quiet"));
        QTest::mouseClick(open, Qt::LeftButton);
        // Exactly one pane was opened, and it was the microphone pane.
        QCOMPARE(checks.openedPanes, QList<SettingsPane>{SettingsPane::microphone});
        // Uninstalled while the window is up: the button goes at the next poll, the note stays.
        checks.installedPanes.clear();
        onboarding.permissions().refresh();
        // The control is removed, not hidden: the trailing widget is null.
        QVERIFY(!onboarding.view()->microphoneTrailing());
        QVERIFY(noteText(onboarding.view()->microphoneNote()).contains(QStringLiteral("pavucontrol")));
    }

    // Typing untrusted keeps "Done" hidden at first, so the size check below covers both layouts.
    void windowOffersNoMinimiseOrMaximise()
    {
        FakePermissionChecks checks;
        checks.trusted = false;
        FreshSettings fresh;
        OnboardingWindowController onboarding(checks, fresh.settings);
        onboarding.show();
        QWidget *window = onboarding.window();
        const Qt::WindowFlags flags = window->windowFlags();
        // Shown as a dialog, with custom hints that keep only the close button.
        QCOMPARE(window->windowType(), Qt::Dialog);
        QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
        QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
        // Fixed to its content, also once "Done" appears.
        QCOMPARE(window->minimumSize(), window->maximumSize());
        // Called directly instead of clicking, to make "Done" appear; the window must refit while
        // staying fixed.
        onboarding.permissions().useClipboardInstead();
        QCOMPARE(window->minimumSize(), window->maximumSize());
        // The window has actually taken the new fixed size, not just changed its limits.
        QCOMPARE(window->size(), window->minimumSize());
    }
};

// QTEST_MAIN creates a QApplication, which the widgets need.
QTEST_MAIN(TestOnboardingWindow)
#include "tst_onboardingwindow.moc"
