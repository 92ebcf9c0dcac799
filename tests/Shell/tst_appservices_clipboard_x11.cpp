// Quitting hands the clipboard to the desktop's clipboard manager: the services over the real
// clipboard and the real hand-over on the X server, with a manager and another program of the
// test's own. What survives is what the user would have on the clipboard had Quillet gone on
// running: their own contents after a paste, restored yet or not.
#include "Capture/Desktop/IndicatorPanel.h"
#include "Capture/Desktop/IndicatorView.h"
#include "Insertion/TextInserter.h"
#include "Platform/Linux/X11ClipboardHandover.h"
#include "Platform/Qt/QtClipboard.h"
#include "Shell/AppServices.h"
#include "support/FakeAudioHardware.h"
#include "support/FakeDialogs.h"
#include "support/FakeInsertionBackends.h"
#include "support/FakePermissionChecks.h"
#include "support/TestClipboardManager.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>

#include <memory>

namespace {

std::unique_ptr<AppServices> servicesOverTheRealClipboard()
{
    AppServices::Backends backends;
    backends.clipboard = std::make_unique<QtClipboard>();
    backends.clipboardHandover = std::make_unique<X11ClipboardHandover>();
    backends.keySynthesizer = std::make_unique<FakeKeySynthesizer>();
    backends.dialogs = std::make_unique<FakeDialogs>();
    backends.audioHardware = std::make_shared<FakeAudioHardware>();
    backends.permissionChecks = std::make_unique<FakePermissionChecks>();
    return std::make_unique<AppServices>(std::move(backends));
}

/// What another program copies: plain and rich text.
QMap<QString, QByteArray> copied(const QString &text)
{
    return {{QStringLiteral("UTF8_STRING"), text.toUtf8()},
            {QStringLiteral("text/html"), QStringLiteral("<b>%1</b>").arg(text).toUtf8()}};
}

} // namespace

class TestAppServicesClipboard : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X server (run under scripts/with-test-services)");
    }

    void quitKeepsTheUsersClipboard_data()
    {
        QTest::addColumn<QString>("before");      // another program's clipboard at the start; empty: none
        QTest::addColumn<QString>("dictated");    // pasted by a dictation; empty: no dictation
        QTest::addColumn<QString>("copiedAfter"); // another program copies after the paste
        QTest::addColumn<bool>("restored");       // the quit comes after the restore, not within 0.8 s
        QTest::addColumn<QString>("kept");        // what the manager holds then; empty: it was not asked
        QTest::newRow("quit while the restore is due") << QStringLiteral("the user's own") << QStringLiteral("dictated")
                                                       << QString() << false << QStringLiteral("the user's own");
        QTest::newRow("quit after the restore") << QStringLiteral("the user's own") << QStringLiteral("dictated")
                                                << QString() << true << QStringLiteral("the user's own");
        QTest::newRow("paste onto an empty clipboard")
            << QString() << QStringLiteral("dictated") << QString() << false << QStringLiteral("dictated");
        QTest::newRow("another program's clipboard")
            << QStringLiteral("the user's own") << QString() << QString() << false << QString();
        QTest::newRow("copied elsewhere while the restore is due")
            << QStringLiteral("the user's own") << QStringLiteral("dictated") << QStringLiteral("copied later") << false
            << QString();
    }

    void quitKeepsTheUsersClipboard()
    {
        QFETCH(QString, before);
        QFETCH(QString, dictated);
        QFETCH(QString, copiedAfter);
        QFETCH(bool, restored);
        QFETCH(QString, kept);
        TestClipboardManager manager;
        QVERIFY(manager.isRunning());
        std::unique_ptr<TestClipboardOwner> other;
        if (!before.isEmpty())
            other = std::make_unique<TestClipboardOwner>(copied(before));
        std::unique_ptr<AppServices> services = servicesOverTheRealClipboard();
        if (!dictated.isEmpty()) {
            // As in a dictation, the indicator is on screen while the text is made and pasted.
            services->indicator().show(QStringLiteral("Working"), Qt::green);
            QVERIFY(QTest::qWaitForWindowExposed(services->indicator().view()));
            services->textInserter().insert(dictated);
            QVERIFY(services->textInserter().restorePending());
            QVERIFY(QGuiApplication::clipboard()->ownsClipboard());
        }
        if (!copiedAfter.isEmpty()) {
            other = std::make_unique<TestClipboardOwner>(copied(copiedAfter));
            QTRY_VERIFY(!QGuiApplication::clipboard()->ownsClipboard());
        }
        if (restored)
            QTRY_VERIFY_WITH_TIMEOUT(!services->textInserter().restorePending(), 3000);

        services.reset(); // the quit

        if (kept.isEmpty()) {
            QCOMPARE(manager.saveRequests(), 0);
            const QString stays = copiedAfter.isEmpty() ? before : copiedAfter;
            QCOMPARE(TestClipboard::read(QStringLiteral("UTF8_STRING")), stays.toUtf8());
            return;
        }
        QCOMPARE(manager.saveRequests(), 1);
        QVERIFY(manager.ownsClipboard());
        QTRY_VERIFY(!QGuiApplication::clipboard()->ownsClipboard());
        other.reset(); // nothing of the earlier owners is left
        QCOMPARE(TestClipboard::read(QStringLiteral("UTF8_STRING")), kept.toUtf8());
        if (!before.isEmpty())
            QCOMPARE(TestClipboard::read(QStringLiteral("text/html")),
                     copied(before).value(QStringLiteral("text/html")));
    }
};

QTEST_MAIN(TestAppServicesClipboard)
#include "tst_appservices_clipboard_x11.moc"
