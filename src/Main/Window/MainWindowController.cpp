#include "Main/Window/MainWindowController.h"

#include "App/Base/Settings.h"
#include "App/Base/SharedSlot.h"
#include "Main/Window/MainView.h"
#include "Main/Window/MainWindowState.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QSettings>

#include <utility>

namespace {

// Where the window's frame is remembered between runs (beside the settings, not among them).
QSettings frameStore()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quillet"),
                     QStringLiteral("QuilletWindows"));
}
const QString frameKey = QStringLiteral("QuilletMainWindow");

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
    m_view->resize(1360, 860);
    m_view->setMinimumSize(1240, 700);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(0, 0), m_view->size());
        frame.moveCenter(screen->availableGeometry().center());
        m_view->move(frame.topLeft());
    }
    // A frame saved in an earlier run wins over the centred default.
    const QByteArray saved = frameStore().value(frameKey).toByteArray();
    if (!saved.isEmpty())
        m_view->restoreGeometry(saved);
    m_view->installEventFilter(this);
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        if (m_view && m_view->isVisible())
            saveFrame();
    });
}

bool MainWindowController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view && (event->type() == QEvent::Hide || event->type() == QEvent::Close))
        saveFrame();
    return QObject::eventFilter(watched, event);
}

void MainWindowController::saveFrame()
{
    QSettings store = frameStore();
    store.setValue(frameKey, m_view->saveGeometry());
}
