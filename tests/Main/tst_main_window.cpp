/*
 * Tests of the main window, all going through the shared controller and the shared section state.
 * Both are process-wide singletons and QtTest runs private slots in declaration order, so state
 * carries from one slot to the next. The window made by the first show is the one later slots
 * resize, close and reopen. The settings written by one slot stay for the next.
 * footerNamesTheVersion never shows the window itself and depends on one already existing.
 */
#include "App/Settings.h"
#include "Main/MainView.h"
#include "Main/MainWindowController.h"
#include "Main/MainWindowState.h"
#include "Main/PagePlaceholder.h"
#include "Main/SidebarRow.h"

#include <QLabel>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>

// QTest::addColumn and QFETCH move row values through QVariant, so std::optional<MainSection> must
// be a declared metatype before it can be a data column.
Q_DECLARE_METATYPE(std::optional<MainSection>)

class TestMainWindow : public QObject
{
    Q_OBJECT
private:
    // Each helper goes back to the singleton on every call, so a slot always sees the live
    // controller, state and view rather than a copy taken earlier.
    static MainWindowController &controller() { return MainWindowController::shared(); }
    static MainSection current() { return MainWindowState::shared().section(); }
    static MainView *view() { return controller().view(); }

private Q_SLOTS:
    void sectionsRoundTrip()
    {
        // There are six sections, and every one must survive the trip to its raw string and back.
        QCOMPARE(MainSections::allCases().size(), 6);
        for (const MainSection section : MainSections::allCases())
            QCOMPARE(MainSections::fromRawValue(MainSections::rawValue(section)), section);
        // Raw values match case-sensitively: "Coach" with a capital is no section, which is why
        // the data rows below store "coach".
        QCOMPARE(MainSections::fromRawValue(QStringLiteral("Coach")), std::nullopt);
        QCOMPARE(MainSections::title(MainSection::dictionary), QStringLiteral("Dictionary"));
        QCOMPARE(MainSections::symbol(MainSection::topics), QStringLiteral("number"));
    }

    void beforeTheFirstShow()
    {
        // This must run before any show: there is no window yet, applyAppearance has to cope with
        // that, and the section starts at dashboard.
        QVERIFY(!controller().window());
        controller().applyAppearance(); // nothing to apply to yet
        QCOMPARE(current(), MainSection::dashboard);
    }

    void showOpensAtThePage_data()
    {
        QTest::addColumn<QString>("defaultPage"); // empty: never set
        QTest::addColumn<std::optional<MainSection>>("given");
        QTest::addColumn<MainSection>("expected");
        QTest::newRow("never set") << QString() << std::optional<MainSection>() << MainSection::dashboard;
        QTest::newRow("coach") << QStringLiteral("coach") << std::optional<MainSection>() << MainSection::coach;
        // Falls back to dashboard for the same case-sensitive reason as in sectionsRoundTrip.
        QTest::newRow("capital letter") << QStringLiteral("Coach") << std::optional<MainSection>() << MainSection::dashboard;
        QTest::newRow("nonsense") << QStringLiteral("inbox") << std::optional<MainSection>() << MainSection::dashboard;
        // A section passed to show wins over the stored default page ("history" here).
        QTest::newRow("settings given") << QStringLiteral("history") << std::optional(MainSection::settings)
                                        << MainSection::settings;
        // The previous row leaves the window open at settings, yet a show with no section still
        // goes to the stored default.
        QTest::newRow("default while open elsewhere") << QStringLiteral("topics") << std::optional<MainSection>()
                                                      << MainSection::topics;
    }

    void showOpensAtThePage()
    {
        QFETCH(QString, defaultPage);
        QFETCH(std::optional<MainSection>, given);
        QFETCH(MainSection, expected);
        // An empty column means the key is removed, not stored as an empty string, so the "never
        // set" path is tested.
        if (defaultPage.isEmpty())
            Settings::shared().remove(Settings::defaultPage);
        else
            Settings::shared().setString(Settings::defaultPage, defaultPage);
        controller().show(given);
        QCOMPARE(current(), expected);
        QVERIFY(view()->isVisible());
        // The page stack and the sidebar's current row must both agree with the shared state, not
        // only the state itself.
        QCOMPARE(view()->currentPage(), view()->page(expected));
        QVERIFY(view()->row(expected)->isCurrent());
    }

    void oneWindowKeptForTheRun()
    {
        controller().show(MainSection::history);
        QWidget *window = controller().window();
        QCOMPARE(window->windowTitle(), QStringLiteral("Quillet"));
        // 1300x780 is above the 1240x700 floor checked in layoutAtTheMinimumSize, so the resize
        // really takes effect and can be compared after reopening.
        window->resize(1300, 780);
        const QSize size = window->size();
        window->close();
        QVERIFY(!window->isVisible());
        controller().show(MainSection::coach);
        // Closing only hides: the second show hands back the same widget pointer with its size
        // kept.
        QCOMPARE(controller().window(), window);
        QCOMPARE(window->size(), size);
        QVERIFY(window->isVisible());
    }

    // The dictionary show is not the first show of the run, yet every page's count is still 1.
    // After a hide, a reshow and a direct section change it must still be 1, so pages appear once
    // per run, not once per show.
    void pagesAppearOnceWhenTheContentFirstShows()
    {
        controller().show(MainSection::dictionary);
        for (const MainSection section : MainSections::allCases()) {
            auto *page = qobject_cast<PagePlaceholder *>(view()->page(section));
            QVERIFY(page);
            QCOMPARE(page->appearCount(), 1);
        }
        controller().window()->hide();
        controller().show(MainSection::settings);
        MainWindowState::shared().setSection(MainSection::history);
        for (const MainSection section : MainSections::allCases())
            QCOMPARE(qobject_cast<PagePlaceholder *>(view()->page(section))->appearCount(), 1);
    }

    void everyAssignmentNotifies()
    {
        // setSection notifies even when the value is unchanged: two equal assignments give two
        // signals.
        QSignalSpy spy(&MainWindowState::shared(), &MainWindowState::sectionChanged);
        MainWindowState::shared().setSection(MainSection::coach);
        MainWindowState::shared().setSection(MainSection::coach);
        QCOMPARE(spy.count(), 2);
    }

    void splashSwallowsClicksThenFades()
    {
        controller().show(MainSection::dashboard);
        QVERIFY(view()->splashShown());
        // During the splash a click on a sidebar row hits the splash instead.
        SidebarRow *topics = view()->row(MainSection::topics);
        // The click is sent to the view at the row's centre, mapped into view coordinates, so it
        // lands on whatever is on top there, the splash, instead of going straight to the row.
        QTest::mouseClick(view(), Qt::LeftButton, {}, topics->mapTo(view(), topics->rect().center()));
        QCOMPARE(current(), MainSection::dashboard);
        // QTRY polls until the splash is gone; the budget is the hold time plus the fade plus 1500
        // ms of slack for a slow machine.
        QTRY_VERIFY_WITH_TIMEOUT(!view()->splashShown(), MainView::splashMs + MainView::splashFadeMs + 1500);
        QTest::mouseClick(topics, Qt::LeftButton);
        QCOMPARE(current(), MainSection::topics);
        // The current row again leaves the page as it is.
        QTest::mouseClick(topics, Qt::LeftButton);
        QCOMPARE(current(), MainSection::topics);
        // Closing and reopening shows no splash again.
        controller().window()->close();
        // Called without a section, on the window closed just before.
        controller().show();
        QVERIFY(!view()->splashShown());
    }

    void layoutAtTheMinimumSize()
    {
        controller().show(MainSection::dashboard);
        QWidget *window = controller().window();
        window->resize(1240, 700);
        // QTRY_COMPARE because the window system may apply the resize after the call returns.
        QTRY_COMPARE(window->size(), QSize(1240, 700));
        QCOMPARE(window->findChild<QWidget *>(QStringLiteral("sidebar"))->width(), 190);
        // The page stack takes all that the 190-pixel sidebar leaves: 1240 - 190 = 1050 wide and
        // the full 700 high.
        QCOMPARE(window->findChild<QStackedWidget *>(QStringLiteral("pages"))->size(), QSize(1050, 700));
        window->resize(800, 500);
        // A smaller size is refused and the window stays at 1240x700, so that is its minimum.
        QCOMPARE(window->size(), QSize(1240, 700));
    }

    void appearanceFollowsTheSetting_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << QStringLiteral("light") << false;
        QTest::newRow("dark") << QStringLiteral("dark") << true;
        // Only "light" gives a light view; any other stored value, such as "sepia", gives dark.
        QTest::newRow("anything else") << QStringLiteral("sepia") << true;
    }

    void appearanceFollowsTheSetting()
    {
        QFETCH(QString, mode);
        QFETCH(bool, dark);
        Settings::shared().setString(Settings::appearanceMode, mode);
        controller().applyAppearance();
        QCOMPARE(view()->isDark(), dark);
    }

    void footerNamesTheVersion()
    {
        // Found by object name on the window built by earlier slots.
        auto *footer = controller().window()->findChild<QLabel *>(QStringLiteral("footer"));
        QCOMPARE(footer->text(), QStringLiteral("Quillet 0.1.0\nYour words stay on your Mac."));
    }
};

// QTEST_MAIN supplies main() and runs the private slots in order; the moc include is needed
// because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
