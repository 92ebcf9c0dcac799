#pragma once

#include "Onboarding/OnboardingView.h"
#include "Onboarding/Permissions.h"

#include <QPointer>
#include <QWidget>

#include <memory>

/// Owns the onboarding window (created on the first `show()`, then reused for the whole run) and
/// the one `Permissions` object it shows. GUI thread only.
class OnboardingWindowController
{
public:
    /// `checks` and `settings` must outlive the controller.
    OnboardingWindowController(PermissionChecks &checks, Settings &settings);
    ~OnboardingWindowController();

    /// The application's live controller (owned by its composition root); fatal when none is alive.
    static OnboardingWindowController &shared();
    static bool hasShared();

    /// Refreshes the permissions, polls them once a second until `close()`, and brings the window
    /// to the front (creating it the first time).
    void show();
    /// Shows the window only when something is left to do: a permission is missing and, for
    /// accessibility, the user has not chosen the clipboard instead while typing stayed
    /// unavailable (in this run or an earlier one).
    void showIfNeeded();
    /// Stops the polling and hides the window; it stays for the next `show()`.
    void close();

    Permissions &permissions() { return m_permissions; }
    /// The window, once shown; for tests.
    QWidget *window() const { return m_window; }
    OnboardingView *view() const { return m_view; }

private:
    Permissions m_permissions;
    QPointer<QWidget> m_window;
    QPointer<OnboardingView> m_view;
};
