#include "Main/Window/MainWindowController.h"

#include "App/Base/Settings.h"
#include "App/Base/SharedSlot.h"
#include "Main/Window/MainView.h"
#include "Main/Window/MainWindowState.h"
#include "Main/Window/WindowPlacement.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QKeySequence>
#include <QScreen>
#include <QSettings>
#include <QStyle>

#include <utility>

namespace {

// Where the window's frame is remembered between runs (beside the settings, not among them).
QSettings frameStore()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quillet"),
                     QStringLiteral("QuilletWindows"));
}
const QString frameKey = QStringLiteral("QuilletMainWindow");

// The room the window manager's frame takes around the window; known only once the window is on
// screen, so a title bar of the style's height is allowed for until then.
QMargins frameMargins(const QWidget *window)
{
    const QRect outer = window->frameGeometry();
    const QRect inner = window->geometry();
    const QMargins margins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                           outer.bottom() - inner.bottom());
    if (!margins.isNull())
        return margins;
    return QMargins(0, window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window), 0, 0);
}

} // namespace

MainWindowController &MainWindowController::shared()
{
    return SharedSlot<MainWindowController>::require("MainWindowController");
}

MainWindowController::MainWindowController(PageContext context, MainWindowState &state, DesktopAppearance *,
                                           QObject *parent)
    : QObject(parent)
    , m_context(std::move(context))
    , m_state(state)
{
}

MainWindowController::~MainWindowController()
{
    if (!m_view)
        return;
    // The window's last hide comes while it is being torn down: too late to read its frame.
    m_view->removeEventFilter(this);
    delete std::exchange(m_view, nullptr);
}

MainSection MainWindowController::defaultSection() const
{
    const QString raw = m_context.settings.contains(Settings::defaultPage)
                            ? m_context.settings.stringValue(Settings::defaultPage)
                            : QString();
    return MainSections::fromRawValue(raw).value_or(MainSection::dashboard);
}

QWidget *MainWindowController::window() const
{
    return m_view;
}

void MainWindowController::show(std::optional<MainSection> section)
{
    m_state.setSection(section.value_or(defaultSection()));
    if (!m_view)
        create();
    m_view->show();
    // The frame may be known now; until now its title bar was a guess.
    if (frameMargins(m_view) != m_fittedFrame)
        fitOnScreen();
    if (m_view->isMinimized())
        m_view->showNormal();
    m_view->raise();
    m_view->activateWindow();
}

void MainWindowController::create()
{
    m_view = new MainView(m_state, m_context, nullptr);
    m_view->setWindowTitle(QStringLiteral("Quillet"));
    m_view->setAttribute(Qt::WA_DeleteOnClose, false);
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(QPoint(0, 0), WindowPlacement::defaultSize);
    const QMargins frame = frameMargins(m_view);
    m_view->setMinimumSize(WindowPlacement::minimumIn(area, frame));
    m_view->setGeometry(WindowPlacement::centred(area, frame));
    m_fittedFrame = frame;
    // A frame saved in an earlier run wins over the centred default, brought onto today's screen.
    const QByteArray saved = frameStore().value(frameKey).toByteArray();
    if (!saved.isEmpty() && m_view->restoreGeometry(saved))
        fitOnScreen();

    // Where no tray shows, this is the one way to quit; where one does, it is the tray menu's key.
    auto *quit = new QAction(QStringLiteral("Quit Quillet"), m_view);
    quit->setShortcut(QKeySequence(QStringLiteral("Ctrl+Q")));
    quit->setShortcutContext(Qt::WindowShortcut);
    connect(quit, &QAction::triggered, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    m_view->addAction(quit);

    m_frameSave.setSingleShot(true);
    m_frameSave.setInterval(frameSaveDelayMs);
    connect(&m_frameSave, &QTimer::timeout, this, [this] {
        if (m_view && m_view->isVisible())
            saveFrame();
    });
    m_view->installEventFilter(this);
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        if (m_view && m_view->isVisible())
            saveFrame();
    });
}

void MainWindowController::fitOnScreen()
{
    if (m_view->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return; // the window manager sizes these to the screen itself
    const QRect window = m_view->geometry();
    const QScreen *screen = QGuiApplication::screenAt(window.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen(); // a screen since removed: come back on the main one
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    m_fittedFrame = frameMargins(m_view);
    m_view->setMinimumSize(WindowPlacement::minimumIn(area, m_fittedFrame));
    const QRect fitted = WindowPlacement::fitted(window, area, m_fittedFrame);
    if (fitted != window)
        m_view->setGeometry(fitted);
}

bool MainWindowController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_view)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Close:
        saveFrame();
        // Only the user's close: a quit closes every window first, and must not be held up here.
        if (event->spontaneous() && m_trayShown && !m_trayShown()) {
            event->ignore();
            m_view->showMinimized();
            return true;
        }
        break;
    case QEvent::Hide: saveFrame(); break;
    case QEvent::Move:
    case QEvent::Resize:
        if (!m_view->isVisible())
            break;
        // The window manager's frame is known now: make room for it if the guess was short.
        if (frameMargins(m_view) != m_fittedFrame)
            fitOnScreen();
        m_frameSave.start();
        break;
    default: break;
    }
    return QObject::eventFilter(watched, event);
}

void MainWindowController::saveFrame()
{
    QSettings store = frameStore();
    store.setValue(frameKey, m_view->saveGeometry());
}
