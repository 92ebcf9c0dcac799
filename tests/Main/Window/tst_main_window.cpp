#include "App/Base/Settings.h"
#include "App/Base/SharedSlot.h"
#include "App/Style/ApplicationAppearance.h"
#include "App/Style/Theme.h"
#include "Data/Store/SessionNotifications.h"
#include "Data/Store/SessionStore.h"
#include "Main/Page/Page.h"
#include "Main/Window/MainView.h"
#include "Main/Window/MainWindowController.h"
#include "Main/Window/MainWindowState.h"
#include "Main/Window/SidebarRow.h"
#include "support/FakeDesktopAppearance.h"
#include "support/FakeDialogs.h"

#include <QImage>
#include <QLabel>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>

Q_DECLARE_METATYPE(std::optional<MainSection>)

class TestMainWindow : public QObject
{
    Q_OBJECT
private:
    static MainWindowController &controller() { return MainWindowController::shared(); }
    static MainSection current() { return MainWindowState::shared().section(); }
    static MainView *view() { return controller().view(); }

    // What the window draws, read back from a rendering of it: a spot of the page area away from
    // any page content, and a spot of the sidebar below its rows.
    static QColor drawnCanvas()
    {
        const QImage image = view()->grab().toImage();
        return image.pixelColor(image.width() - 4, image.height() - 4);
    }
    static QColor drawnSidebar()
    {
        const QImage image = view()->grab().toImage();
        return image.pixelColor(4, image.height() / 2);
    }
    // Why a label's text does not show whole in its box, or empty when it does.
    static QString cutText(const QLabel *label)
    {
        const QFontMetrics metrics(label->font());
        const int width = label->contentsRect().width();
        const QStringList pieces =
            label->wordWrap() ? label->text().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)
                              : label->text().split(QLatin1Char('\n'));
        for (const QString &piece : pieces) {
            if (metrics.horizontalAdvance(piece) > width)
                return QStringLiteral("\"%1\" is wider than %2").arg(piece).arg(width);
        }
        const int needed = label->wordWrap() ? label->heightForWidth(label->width()) : label->sizeHint().height();
        if (needed > label->height())
            return QStringLiteral("\"%1\" needs more than %2 px of height").arg(label->text()).arg(label->height());
        const QWidget *frame = label->window();
        if (!frame->rect().contains(QRect(label->mapTo(frame, QPoint(0, 0)), label->size())))
            return QStringLiteral("\"%1\" reaches outside the window").arg(label->text());
        return {};
    }

    static QColor expectedCanvas(bool dark) { return QColor(Theme::canvas().resolve(dark).rgb()); }
    static QColor expectedSidebar(bool dark) { return QColor(Theme::sidebarFill().resolve(dark).rgb()); }

    FakeDesktopAppearance m_desktop;
    FakeDialogs m_dialogs;
    // As the application's services apply it: to every window of the program.
    std::unique_ptr<ApplicationAppearance> m_appearance;
    SharedSlot<MainWindowController>::Owner m_controller;

private Q_SLOTS:
    void initTestCase()
    {
        m_appearance = std::make_unique<ApplicationAppearance>(Settings::shared(), &m_desktop);
        // The application's window, over the process's settings and state as the application builds it.
        m_controller.reset(
            std::make_unique<MainWindowController>(PageContext{
                                                       .store = [] { return SessionStore::shared(); },
                                                       .settings = Settings::shared(),
                                                       .player = nullptr,
                                                       .dialogs = m_dialogs,
                                                       .now = [] { return QDateTime::currentDateTime(); },
                                                       .notifications = SessionNotifications::shared(),
                                                       .appCatalog = nullptr,
                                                   },
                                                   MainWindowState::shared(), &m_desktop));
    }

    void sectionsRoundTrip()
    {
        QCOMPARE(MainSections::allCases().size(), 6);
        for (const MainSection section : MainSections::allCases())
            QCOMPARE(MainSections::fromRawValue(MainSections::rawValue(section)), section);
        QCOMPARE(MainSections::fromRawValue(QStringLiteral("Coach")), std::nullopt);
        QCOMPARE(MainSections::title(MainSection::dictionary), QStringLiteral("Dictionary"));
        QCOMPARE(MainSections::symbol(MainSection::topics), QStringLiteral("number"));
    }

    void beforeTheFirstShow()
    {
        QVERIFY(!controller().window());
        QCOMPARE(current(), MainSection::dashboard);
    }

    // The first show draws with the choice of that moment; under "system" the desktop's preference,
    // also when it changes later. (The splash covers the window here and draws the canvas too.)
    void firstShowTakesTheAppearance()
    {
        Settings::shared().setString(Settings::appearanceMode, QStringLiteral("system"));
        m_desktop.setPrefersDark(true);
        controller().show(MainSection::dashboard);
        QVERIFY(view()->isDark());
        QCOMPARE(drawnCanvas(), expectedCanvas(true));
        m_desktop.setPrefersDark(false);
        QVERIFY(!view()->isDark());
        QCOMPARE(drawnCanvas(), expectedCanvas(false));
    }

    void showOpensAtThePage_data()
    {
        QTest::addColumn<QString>("defaultPage"); // empty: never set
        QTest::addColumn<std::optional<MainSection>>("given");
        QTest::addColumn<MainSection>("expected");
        QTest::newRow("never set") << QString() << std::optional<MainSection>() << MainSection::dashboard;
        QTest::newRow("coach") << QStringLiteral("coach") << std::optional<MainSection>() << MainSection::coach;
        QTest::newRow("capital letter") << QStringLiteral("Coach") << std::optional<MainSection>()
                                        << MainSection::dashboard;
        QTest::newRow("nonsense") << QStringLiteral("inbox") << std::optional<MainSection>() << MainSection::dashboard;
        QTest::newRow("settings given") << QStringLiteral("history") << std::optional(MainSection::settings)
                                        << MainSection::settings;
        QTest::newRow("default while open elsewhere")
            << QStringLiteral("topics") << std::optional<MainSection>() << MainSection::topics;
    }

    void showOpensAtThePage()
    {
        QFETCH(QString, defaultPage);
        QFETCH(std::optional<MainSection>, given);
        QFETCH(MainSection, expected);
        if (defaultPage.isEmpty())
            Settings::shared().remove(Settings::defaultPage);
        else
            Settings::shared().setString(Settings::defaultPage, defaultPage);
        controller().show(given);
        QCOMPARE(current(), expected);
        QVERIFY(view()->isVisible());
        QCOMPARE(view()->currentPage(), view()->page(expected));
        QVERIFY(view()->row(expected)->isCurrent());
    }

    void oneWindowKeptForTheRun()
    {
        controller().show(MainSection::history);
        QWidget *window = controller().window();
        QCOMPARE(window->windowTitle(), QStringLiteral("Quillet"));
        window->resize(1300, 780);
        const QSize size = window->size();
        window->close();
        QVERIFY(!window->isVisible());
        controller().show(MainSection::coach);
        QCOMPARE(controller().window(), window);
        QCOMPARE(window->size(), size);
        QVERIFY(window->isVisible());
    }

    void everyAssignmentNotifies()
    {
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
        QTest::mouseClick(view(), Qt::LeftButton, {}, topics->mapTo(view(), topics->rect().center()));
        QCOMPARE(current(), MainSection::dashboard);
        QTRY_VERIFY_WITH_TIMEOUT(!view()->splashShown(), MainView::splashMs + MainView::splashFadeMs + 1500);
        QTest::mouseClick(topics, Qt::LeftButton);
        QCOMPARE(current(), MainSection::topics);
        // The current row again leaves the page as it is.
        QTest::mouseClick(topics, Qt::LeftButton);
        QCOMPARE(current(), MainSection::topics);
        // Closing and reopening shows no splash again.
        controller().window()->close();
        controller().show();
        QVERIFY(!view()->splashShown());
    }

    // Every page loads once when the content first appears (behind the splash), selected or not;
    // hiding, showing again and switching pages load nothing more.
    void pagesAppearOnceWhenTheContentFirstShows()
    {
        controller().show(MainSection::dictionary);
        QVERIFY(view()->contentShown());
        for (const MainSection section : MainSections::allCases()) {
            Page *page = view()->page(section);
            QVERIFY(page);
            QCOMPARE(page->reloadRequests(), 1);
        }
        controller().window()->hide();
        controller().show(MainSection::settings);
        MainWindowState::shared().setSection(MainSection::history);
        for (const MainSection section : MainSections::allCases())
            QCOMPARE(view()->page(section)->reloadRequests(), 1);
    }

    void layoutAtTheMinimumSize()
    {
        controller().show(MainSection::dashboard);
        QWidget *window = controller().window();
        window->resize(1240, 700);
        QTRY_COMPARE(window->size(), QSize(1240, 700));
        QCOMPARE(window->findChild<QWidget *>(QStringLiteral("sidebar"))->width(), 190);
        QCOMPARE(window->findChild<QStackedWidget *>(QStringLiteral("pages"))->size(), QSize(1050, 700));
        window->resize(800, 500);
        QCOMPARE(window->size(), QSize(1240, 700));
    }

    void sidebarTextsShowWhole_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("default") << QSize(1360, 860);
        QTest::newRow("minimum") << QSize(1240, 700);
    }

    void sidebarTextsShowWhole()
    {
        QFETCH(QSize, size);
        controller().show(MainSection::dashboard);
        QWidget *window = controller().window();
        window->resize(size);
        QTRY_COMPARE(window->size(), size);
        auto *sidebar = window->findChild<QWidget *>(QStringLiteral("sidebar"));
        const QList<QLabel *> labels = sidebar->findChildren<QLabel *>();
        QVERIFY(labels.size() >= 3);
        for (const QLabel *label : labels) {
            if (!label->text().isEmpty())
                QVERIFY2(cutText(label).isEmpty(), qPrintable(cutText(label)));
        }
        for (const MainSection section : MainSections::allCases()) {
            const SidebarRow *row = view()->row(section);
            QVERIFY2(row->sizeHint().width() <= row->width(), qPrintable(row->text()));
        }
    }

    void appearanceFollowsTheSetting_data()
    {
        QTest::addColumn<QString>("mode"); // empty: never set
        QTest::addColumn<bool>("desktopDark");
        QTest::addColumn<bool>("dark");
        QTest::newRow("light on a dark desktop") << QStringLiteral("light") << true << false;
        QTest::newRow("dark on a light desktop") << QStringLiteral("dark") << false << true;
        QTest::newRow("system, dark desktop") << QStringLiteral("system") << true << true;
        QTest::newRow("system, light desktop") << QStringLiteral("system") << false << false;
        QTest::newRow("anything else") << QStringLiteral("Light") << false << true;
        QTest::newRow("never set") << QString() << false << true;
    }

    // Switching the setting while the window is open redraws it at once; under "system" the
    // window follows the desktop when it changes, under the other choices it stays as it is, also
    // after being closed and shown again.
    void appearanceFollowsTheSetting()
    {
        QFETCH(QString, mode);
        QFETCH(bool, desktopDark);
        QFETCH(bool, dark);
        controller().show();
        QTRY_VERIFY_WITH_TIMEOUT(!view()->splashShown(), MainView::splashMs + MainView::splashFadeMs + 1500);
        m_desktop.setPrefersDark(desktopDark);
        // Start from the opposite of the expected drawing, so that the switch has to redraw.
        Settings::shared().setString(Settings::appearanceMode, dark ? QStringLiteral("light") : QStringLiteral("dark"));
        QCOMPARE(drawnCanvas(), expectedCanvas(!dark));
        if (mode.isEmpty())
            Settings::shared().remove(Settings::appearanceMode);
        else
            Settings::shared().setString(Settings::appearanceMode, mode);
        QCOMPARE(view()->isDark(), dark);
        QCOMPARE(drawnCanvas(), expectedCanvas(dark));
        QCOMPARE(drawnSidebar(), expectedSidebar(dark));

        m_desktop.setPrefersDark(!desktopDark);
        const bool follows = mode == QLatin1String("system");
        const bool after = follows ? !dark : dark;
        QCOMPARE(drawnCanvas(), expectedCanvas(after));
        controller().window()->close();
        controller().show();
        QCOMPARE(drawnCanvas(), expectedCanvas(after));
        QCOMPARE(drawnSidebar(), expectedSidebar(after));
    }

    void footerNamesTheVersion()
    {
        auto *footer = controller().window()->findChild<QLabel *>(QStringLiteral("footer"));
        QCOMPARE(footer->text(), QStringLiteral("Quillet 0.1.0\nYour words stay on your computer."));
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
