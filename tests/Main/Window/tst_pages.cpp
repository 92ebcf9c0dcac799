#include "App/Base/Settings.h"
#include "Data/Store/SessionStore.h"
#include "Main/Page/Page.h"
#include "Main/Window/MainPages.h"
#include "Main/Window/MainView.h"
#include "Main/Window/MainWindowController.h"
#include "Main/Window/MainWindowState.h"
#include "support/PageRig.h"
#include "support/PoolHold.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

#include <memory>

// Pages are built over a PageContext of test objects only; the host loads them when the content
// first appears and on every saved dictation.
class TestPages : public QObject
{
    Q_OBJECT
private:
    static int reloads(const MainView &view, MainSection section) { return view.page(section)->reloadRequests(); }

private Q_SLOTS:
    void everyPageIsBuiltOverTheContext()
    {
        PageRig rig;
        const int seeded = rig.seedHistory();
        QCOMPARE(rig.store()->count(), qint64(seeded));
        QVERIFY(seeded > 150);
        QWidget host;
        for (const MainSection section : MainSections::allCases()) {
            std::unique_ptr<Page> page(MainPages::make(section, rig.context(), &host));
            QVERIFY(page);
            QCOMPARE(page->section(), section);
            QCOMPARE(page->objectName(), QStringLiteral("page-") + MainSections::rawValue(section));
            QCOMPARE(page->parentWidget(), &host);
            page->reload(); // with data
        }
        rig.closeStore();
        QCOMPARE(rig.context().store(), nullptr);
        for (const MainSection section : MainSections::allCases()) {
            std::unique_ptr<Page> page(MainPages::make(section, rig.context(), &host));
            page->reload(); // without a store
        }
        QVERIFY(rig.dialogs().requests.isEmpty());
    }

    void pagesLoadWhenTheContentAppearsAndOnEverySave()
    {
        PageRig rig;
        rig.settings().setString(Settings::appearanceMode, QStringLiteral("light"));
        MainWindowState state;
        state.setSection(MainSection::history);
        MainView view(state, rig.context(), nullptr);
        QVERIFY(!view.isDark()); // the rig's settings, not the application's
        QSignalSpy appeared(&state, &MainWindowState::contentAppeared);
        // Nothing loads before the window shows; then every page loads at once, selected or not,
        // behind the splash.
        QCOMPARE(reloads(view, MainSection::dashboard), 0);
        view.show();
        QVERIFY(view.contentShown());
        QVERIFY(view.splashShown());
        QCOMPARE(appeared.count(), 1);
        for (const MainSection section : MainSections::allCases())
            QCOMPARE(reloads(view, section), 1);

        // Switching pages loads nothing; a saved dictation reloads every page, also while the
        // window is hidden.
        state.setSection(MainSection::coach);
        view.hide();
        rig.notifications().postSessionSaved();
        for (const MainSection section : MainSections::allCases())
            QTRY_COMPARE(reloads(view, section), 2);
        view.show();
        QTest::qWait(50);
        for (const MainSection section : MainSections::allCases())
            QCOMPARE(reloads(view, section), 2);
        QCOMPARE(appeared.count(), 1);
    }

    void theDashboardsViewAllOpensTheCoach()
    {
        PageRig rig;
        MainWindowState state;
        state.setSection(MainSection::dashboard);
        MainView view(state, rig.context(), nullptr);
        auto *viewAll = view.page(MainSection::dashboard)->findChild<QAbstractButton *>(QStringLiteral("viewAll"));
        QVERIFY(viewAll);
        viewAll->click();
        QCOMPARE(state.section(), MainSection::coach);
    }

    // A window controller built over its own context and state opens at the page its settings
    // name, and leaves the application's window state alone.
    void aControllerOverItsOwnContext()
    {
        PageRig rig;
        rig.settings().setString(Settings::defaultPage, QStringLiteral("topics"));
        MainWindowState state;
        MainWindowController controller(rig.context(), state, nullptr);
        QCOMPARE(controller.defaultSection(), MainSection::topics);
        controller.show();
        QCOMPARE(state.section(), MainSection::topics);
        QCOMPARE(controller.view()->currentPage(), controller.view()->page(MainSection::topics));
        QCOMPARE(MainWindowState::shared().section(), MainSection::dashboard);
        rig.notifications().postSessionSaved();
        QTRY_COMPARE(reloads(*controller.view(), MainSection::settings), 1);
    }

    // Every page says when its reads are back, with a store and without one.
    void everyPageAnnouncesItsLoad_data()
    {
        QTest::addColumn<MainSection>("section");
        QTest::addColumn<bool>("withStore");
        for (const MainSection section : MainSections::allCases()) {
            for (const bool withStore : {true, false}) {
                const QString name = MainSections::rawValue(section) + (withStore ? " with a store" : " without");
                QTest::newRow(qPrintable(name)) << section << withStore;
            }
        }
    }

    void everyPageAnnouncesItsLoad()
    {
        QFETCH(MainSection, section);
        QFETCH(bool, withStore);
        PageRig rig;
        if (withStore)
            QVERIFY(rig.seedHistory(30) > 20);
        else
            rig.closeStore();
        QWidget host;
        std::unique_ptr<Page> page(MainPages::make(section, rig.context(), &host));
        QSignalSpy loaded(page.get(), &Page::loaded);
        page->reload();
        QVERIFY(!page->isLoaded());
        QVERIFY(loaded.wait(20000));
        QVERIFY(page->isLoaded());
        QCOMPARE(loaded.count(), 1);
    }

    // A page that goes while its reads wait for a pool thread runs them as it goes and applies
    // nothing; the store can go right after it, as at the end of a run, with no read left to use it.
    void everyPageGoesMidLoad_data()
    {
        QTest::addColumn<MainSection>("section");
        for (const MainSection section : MainSections::allCases())
            QTest::newRow(qPrintable(MainSections::rawValue(section))) << section;
    }

    void everyPageGoesMidLoad()
    {
        QFETCH(MainSection, section);
        auto rig = std::make_unique<PageRig>();
        QVERIFY(rig->seedHistory(30) > 20);
        QWidget host;
        std::unique_ptr<Page> page(MainPages::make(section, rig->context(), &host));
        QSignalSpy loaded(page.get(), &Page::loaded);
        {
            PoolHold hold;
            page->reload();
            page.reset();
            rig.reset();
        }
        QCoreApplication::processEvents();
        QCOMPARE(loaded.count(), 0);
    }
};

QTEST_MAIN(TestPages)
#include "tst_pages.moc"
