#include "App/Base/Settings.h"
#include "App/Style/ApplicationAppearance.h"
#include "App/Style/Theme.h"
#include "Main/Page/Page.h"
#include "Main/Window/MainView.h"
#include "Main/Window/MainWindowController.h"
#include "Main/Window/MainWindowState.h"
#include "Main/Window/SidebarRow.h"
#include "Main/Window/WindowPlacement.h"
#include "support/FakeDesktopAppearance.h"
#include "support/PageRig.h"

#include <QImage>
#include <QLabel>
#include <QRegularExpression>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

Q_DECLARE_METATYPE(std::optional<MainSection>)

/// The main window. Every case builds its own window over a store, settings, window frame and page
/// state of its own, so the cases hold in any order and each one alone.
class TestMainWindow : public QObject
{
    Q_OBJECT
private:
    MainWindowController &controller() { return *m_controller; }
    MainSection current() const { return m_state->section(); }
    Settings &settings() { return m_rig->settings(); }
    MainView *view() { return controller().view(); }

    // What the window draws, read back from a rendering of it: a spot of the page area away from
    // any page content, and a spot of the sidebar below its rows.
    QColor drawnCanvas()
    {
        const QImage image = view()->grab().toImage();
        return image.pixelColor(image.width() - 4, image.height() - 4);
    }
    QColor drawnSidebar()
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

    // The window's frame as the next run finds it.
    static QByteArray storedFrame()
    {
        return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quillet"),
                         QStringLiteral("QuilletWindows"))
            .value(QStringLiteral("QuilletMainWindow"))
            .toByteArray();
    }

    std::unique_ptr<QTemporaryDir> m_frames; // where the window remembers its frame
    std::unique_ptr<PageRig> m_rig;
    std::unique_ptr<MainWindowState> m_state;
    std::unique_ptr<FakeDesktopAppearance> m_desktop;
    // As the application's services apply it: to every window of the program.
    std::unique_ptr<ApplicationAppearance> m_appearance;
    std::unique_ptr<MainWindowController> m_controller;

private Q_SLOTS:
    void initTestCase()
    {
        // Two screens side by side (offscreen-screens.json): 1920x1080, then 1366x768.
        QCOMPARE(QGuiApplication::screens().size(), 2);
    }

    void init()
    {
        m_frames = std::make_unique<QTemporaryDir>();
        QVERIFY(m_frames->isValid());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_frames->path());
        m_rig = std::make_unique<PageRig>();
        m_state = std::make_unique<MainWindowState>();
        m_desktop = std::make_unique<FakeDesktopAppearance>();
        m_appearance = std::make_unique<ApplicationAppearance>(m_rig->settings(), m_desktop.get());
        m_controller = std::make_unique<MainWindowController>(m_rig->context(), *m_state, m_desktop.get());
    }

    void cleanup()
    {
        m_controller.reset();
        m_appearance.reset();
        m_desktop.reset();
        m_state.reset();
        m_rig.reset();
        m_frames.reset();
    }

    // A window placed on a screen's available area with room for the window manager's frame
    // (here a 30-pixel title bar unless the row says otherwise).
    void placement_data()
    {
        QTest::addColumn<QRect>("window");
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QMargins>("frame");
        QTest::addColumn<QRect>("expected");
        const QRect wide(0, 0, 1920, 1080);
        const QMargins title(0, 30, 0, 0);
        QTest::newRow("inside stays") << QRect(100, 100, 1360, 860) << wide << title << QRect(100, 100, 1360, 860);
        QTest::newRow("over the right and bottom edges")
            << QRect(1000, 600, 1360, 860) << wide << title << QRect(560, 220, 1360, 860);
        QTest::newRow("title bar above the top")
            << QRect(100, 10, 1360, 860) << wide << title << QRect(100, 30, 1360, 860);
        QTest::newRow("on a screen since removed")
            << QRect(3000, 2000, 1360, 860) << wide << title << QRect(560, 220, 1360, 860);
        QTest::newRow("below the minimum grows")
            << QRect(100, 100, 800, 500) << wide << title << QRect(100, 100, 1240, 700);
        // 1366x768 less a 27-pixel top panel, with a 37-pixel title bar: 860 cannot fit.
        QTest::newRow("taller than a laptop screen")
            << QRect(0, 0, 1360, 860) << QRect(0, 27, 1366, 741) << QMargins(0, 37, 0, 0) << QRect(0, 64, 1360, 704);
        QTest::newRow("screen smaller than the minimum")
            << QRect(0, 0, 1360, 860) << QRect(0, 0, 1024, 600) << title << QRect(0, 30, 1024, 570);
        QTest::newRow("on the second screen")
            << QRect(2400, 200, 1360, 860) << QRect(1920, 0, 1366, 768) << title << QRect(1926, 30, 1360, 738);
    }

    void placement()
    {
        QFETCH(QRect, window);
        QFETCH(QRect, area);
        QFETCH(QMargins, frame);
        QFETCH(QRect, expected);
        const QRect fitted = WindowPlacement::fitted(window, area, frame);
        QCOMPARE(fitted, expected);
        QVERIFY(area.contains(fitted.marginsAdded(frame)));
        // Fitting again changes nothing.
        QCOMPARE(WindowPlacement::fitted(fitted, area, frame), fitted);
    }

    // Nothing remembered: the default size, shrunk to the screen where it must, centred with its frame.
    void defaultPlacement_data()
    {
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QMargins>("frame");
        QTest::addColumn<QRect>("expected");
        QTest::newRow("wide screen") << QRect(0, 0, 1920, 1080) << QMargins(0, 30, 0, 0) << QRect(280, 125, 1360, 860);
        QTest::newRow("1366x768 with a panel")
            << QRect(0, 27, 1366, 741) << QMargins(0, 37, 0, 0) << QRect(3, 64, 1360, 704);
    }

    void defaultPlacement()
    {
        QFETCH(QRect, area);
        QFETCH(QMargins, frame);
        QFETCH(QRect, expected);
        QCOMPARE(WindowPlacement::centred(area, frame), expected);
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
        settings().setString(Settings::appearanceMode, QStringLiteral("system"));
        m_desktop->setPrefersDark(true);
        controller().show(MainSection::dashboard);
        QVERIFY(view()->isDark());
        QCOMPARE(drawnCanvas(), expectedCanvas(true));
        m_desktop->setPrefersDark(false);
        QVERIFY(!view()->isDark());
        QCOMPARE(drawnCanvas(), expectedCanvas(false));
    }

    void showOpensAtThePage_data()
    {
        QTest::addColumn<QString>("defaultPage");             // empty: never set
        QTest::addColumn<std::optional<MainSection>>("open"); // the page already shown, if any
        QTest::addColumn<std::optional<MainSection>>("given");
        QTest::addColumn<MainSection>("expected");
        const std::optional<MainSection> none;
        QTest::newRow("never set") << QString() << none << none << MainSection::dashboard;
        QTest::newRow("coach") << QStringLiteral("coach") << none << none << MainSection::coach;
        QTest::newRow("capital letter") << QStringLiteral("Coach") << none << none << MainSection::dashboard;
        QTest::newRow("nonsense") << QStringLiteral("inbox") << none << none << MainSection::dashboard;
        QTest::newRow("settings given") << QStringLiteral("history") << none << std::optional(MainSection::settings)
                                        << MainSection::settings;
        QTest::newRow("default while open elsewhere")
            << QStringLiteral("topics") << std::optional(MainSection::coach) << none << MainSection::topics;
    }

    void showOpensAtThePage()
    {
        QFETCH(QString, defaultPage);
        QFETCH(std::optional<MainSection>, open);
        QFETCH(std::optional<MainSection>, given);
        QFETCH(MainSection, expected);
        if (open) {
            controller().show(open);
            QCOMPARE(current(), *open);
        }
        if (defaultPage.isEmpty())
            settings().remove(Settings::defaultPage);
        else
            settings().setString(Settings::defaultPage, defaultPage);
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
        QSignalSpy spy(m_state.get(), &MainWindowState::sectionChanged);
        m_state->setSection(MainSection::coach);
        m_state->setSection(MainSection::coach);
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
        m_state->setSection(MainSection::history);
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
        // The topics page of an empty store is short: the canvas spot stays bare (a long page would
        // put its scroll bar there).
        controller().show(MainSection::topics);
        QTRY_VERIFY_WITH_TIMEOUT(!view()->splashShown(), MainView::splashMs + MainView::splashFadeMs + 1500);
        m_desktop->setPrefersDark(desktopDark);
        // Start from the opposite of the expected drawing, so that the switch has to redraw.
        settings().setString(Settings::appearanceMode, dark ? QStringLiteral("light") : QStringLiteral("dark"));
        QCOMPARE(drawnCanvas(), expectedCanvas(!dark));
        if (mode.isEmpty())
            settings().remove(Settings::appearanceMode);
        else
            settings().setString(Settings::appearanceMode, mode);
        QCOMPARE(view()->isDark(), dark);
        QCOMPARE(drawnCanvas(), expectedCanvas(dark));
        QCOMPARE(drawnSidebar(), expectedSidebar(dark));

        m_desktop->setPrefersDark(!desktopDark);
        const bool follows = mode == QLatin1String("system");
        const bool after = follows ? !dark : dark;
        QCOMPARE(drawnCanvas(), expectedCanvas(after));
        controller().window()->close();
        controller().show(MainSection::topics);
        QCOMPARE(drawnCanvas(), expectedCanvas(after));
        QCOMPARE(drawnSidebar(), expectedSidebar(after));
    }

    // The next run's window over a frame left on the 1366x768 screen, hanging over its corner and
    // taller than it: it opens on that screen, whole.
    void aSavedFrameComesBackInsideItsScreen()
    {
        controller().show(MainSection::dashboard);
        QWidget *window = controller().window();
        window->setGeometry(QRect(QPoint(1920 + 400, 200), QSize(1360, 860)));
        window->close(); // writes the frame
        MainWindowState state;
        MainWindowController next(m_rig->context(), state, m_desktop.get());
        next.show();
        const QRect frame = next.window()->frameGeometry();
        QVERIFY2(
            QRect(1920, 0, 1366, 768).contains(frame),
            qPrintable(
                QStringLiteral("%1,%2 %3x%4").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())));
        QCOMPARE(next.window()->screen()->name(), QStringLiteral("Small"));
        QVERIFY(next.window()->minimumHeight() <= next.window()->height());
    }

    // Moving and resizing write the frame a moment after they stop, once, so a kill or a logout
    // keeps it; not once per step of a drag.
    void movesAreWrittenOnceTheyStop()
    {
        controller().show(MainSection::dashboard);
        QWidget *window = controller().window();
        window->setGeometry(QRect(100, 100, 1360, 860));
        QTest::qWait(MainWindowController::frameSaveDelayMs * 2);
        const QByteArray before = storedFrame();
        for (int step = 1; step <= 5; ++step) {
            window->move(100 + step * 20, 120);
            QCoreApplication::processEvents();
        }
        QCOMPARE(storedFrame(), before);
        QTRY_VERIFY(storedFrame() != before);
        QCOMPARE(storedFrame(), window->saveGeometry());
    }

    void footerNamesTheVersion()
    {
        controller().show();
        auto *footer = controller().window()->findChild<QLabel *>(QStringLiteral("footer"));
        QCOMPARE(footer->text(),
                 QStringLiteral("Quillet " QUILLET_PROJECT_VERSION "\nYour words stay on your computer."));
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
