#include "Onboarding/OnboardingView.h"
#include "Onboarding/OnboardingWindowController.h"
#include "support/FakePermissionChecks.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

QString trailingText(QWidget *w)
{
    if (auto *b = qobject_cast<QPushButton *>(w))
        return b->text();
    if (auto *l = qobject_cast<QLabel *>(w))
        return l->text();
    return {};
}

} // namespace

class TestOnboardingWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void freshInstallShowsBothActionsAndNoDone()
    {
        FakePermissionChecks checks;
        checks.microphone = MicrophoneAuthorization::notDetermined;
        checks.trusted = false;
        OnboardingWindowController onboarding(checks);
        onboarding.showIfNeeded();
        QVERIFY(onboarding.window() && onboarding.window()->isVisible());
        QCOMPARE(onboarding.window()->windowTitle(), QStringLiteral("Quillet"));
        QCOMPARE(onboarding.view()->width(), OnboardingView::fixedWidthPx);
        QCOMPARE(trailingText(onboarding.view()->microphoneTrailing()), QStringLiteral("Allow"));
        QCOMPARE(trailingText(onboarding.view()->accessibilityTrailing()), QStringLiteral("Open Settings"));
        QVERIFY(onboarding.view()->doneButton()->isHidden());
        QVERIFY(onboarding.permissions().isPolling());
        // Both rows draw their symbol (a picture, not a glyph that needs an emoji font).
        const auto symbols = onboarding.view()->findChildren<QLabel *>(QStringLiteral("PermissionSymbol"));
        QCOMPARE(symbols.size(), 2);
        for (const QLabel *symbol : symbols) {
            QVERIFY(symbol->text().isEmpty());
            QVERIFY(!symbol->pixmap().isNull());
        }
    }

    void bothGrantedAtLaunchOpensNothing()
    {
        FakePermissionChecks checks;
        OnboardingWindowController onboarding(checks);
        onboarding.showIfNeeded();
        QVERIFY(!onboarding.window());
        QVERIFY(!onboarding.permissions().isPolling());
    }

    void grantingWhileShownTurnsRowsAndDoneCloses()
    {
        FakePermissionChecks checks;
        checks.trusted = false;
        OnboardingWindowController onboarding(checks);
        onboarding.show();
        QVERIFY(onboarding.view()->doneButton()->isHidden());
        checks.trusted = true; // switched on in the settings
        QTRY_VERIFY_WITH_TIMEOUT(!onboarding.view()->doneButton()->isHidden(), 1500);
        QCOMPARE(trailingText(onboarding.view()->accessibilityTrailing()), QStringLiteral("✓ Granted"));
        QTest::keyClick(onboarding.view()->doneButton(), Qt::Key_Return);
        QVERIFY(!onboarding.window()->isVisible());
        QVERIFY(!onboarding.permissions().isPolling());

        // Shown again: the same window, polling again.
        QWidget *first = onboarding.window();
        onboarding.show();
        onboarding.show();
        QCOMPARE(onboarding.window(), first);
        QVERIFY(onboarding.window()->isVisible());
        QVERIFY(onboarding.permissions().isPolling());
    }

    void deniedMicrophoneOffersItsSettings()
    {
        FakePermissionChecks checks;
        checks.microphone = MicrophoneAuthorization::denied;
        OnboardingWindowController onboarding(checks);
        onboarding.show();
        auto *open = qobject_cast<QPushButton *>(onboarding.view()->microphoneTrailing());
        QVERIFY(open);
        QCOMPARE(open->text(), QStringLiteral("Open Settings"));
        QCOMPARE(open->property("buttonStyle").toString(), QStringLiteral("quiet"));
        QTest::mouseClick(open, Qt::LeftButton);
        QCOMPARE(checks.openedPanes, QStringList{QStringLiteral("Privacy_Microphone")});
    }
};

QTEST_MAIN(TestOnboardingWindow)
#include "tst_onboardingwindow.moc"
