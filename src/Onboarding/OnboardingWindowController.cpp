/*
 * Creates the onboarding window on demand and drives it through the one Permissions object it
 * owns. show refreshes and starts polling before it builds or raises the window. close stops
 * polling and only hides the window, so the same window and view come back next time; the view's
 * Done calls close.
 */
#include "Onboarding/OnboardingWindowController.h"

#include "App/Base/SharedSlot.h"
#include "Onboarding/OnboardingView.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

OnboardingWindowController::OnboardingWindowController(PermissionChecks &checks, Settings &settings)
    : m_permissions(checks, settings)
{
}

OnboardingWindowController::~OnboardingWindowController()
{
    // The window has no parent, so the controller deletes it here; QPointer yields null if it is
    // already gone.
    delete m_window.data();
}

OnboardingWindowController &OnboardingWindowController::shared()
{
    return SharedSlot<OnboardingWindowController>::require("OnboardingWindowController");
}

bool OnboardingWindowController::hasShared()
{
    return SharedSlot<OnboardingWindowController>::get() != nullptr;
}

void OnboardingWindowController::show()
{
    m_permissions.refresh();
    m_permissions.startPolling();
    if (!m_window) {
        // Titled and closable, neither resizable, minimisable nor maximisable; closing only hides it.
        // A dialog as well as the hints: a window manager that reads only the window type still
        // offers neither minimise nor maximise.
        auto *window = new QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                                                | Qt::WindowCloseButtonHint);
        window->setWindowTitle(QStringLiteral("Quillet"));
        window->setObjectName(QStringLiteral("OnboardingWindow"));
        auto *layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        // SetFixedSize pins the window to the view's size hint, so the view's later adjustSize
        // calls reshape it.
        layout->setSizeConstraint(QLayout::SetFixedSize);
        m_view = new OnboardingView(
            m_permissions, [this] { close(); }, window);
        layout->addWidget(m_view);
        window->adjustSize();
        // Centred once, when created, on the primary screen's available area.
        if (QScreen *screen = QGuiApplication::primaryScreen()) {
            QRect frame = window->frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            window->move(frame.topLeft());
        }
        m_window = window;
    }
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void OnboardingWindowController::showIfNeeded()
{
    m_permissions.refresh();
    // Refreshing first makes readyToFinish reflect the current state; show then refreshes again.
    if (!m_permissions.readyToFinish())
        show();
}

void OnboardingWindowController::close()
{
    m_permissions.stopPolling();
    if (m_window)
        m_window->hide();
}
