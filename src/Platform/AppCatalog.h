#pragma once

#include <QList>
#include <QString>

#include <optional>

/// What the desktop knows about one application.
struct AppIdentity
{
    /// Stable identifier: the desktop-entry id (file name without ".desktop"), else the window
    /// class. Absent for a bare executable that names neither.
    std::optional<QString> bundleId;
    /// Human name: the desktop entry's Name, else the window class, else the process name.
    std::optional<QString> name;
    /// An existing image file for the application's icon; empty when none was found.
    QString iconPath;
};

/// The application behind the focused window, with that window's title.
struct FrontWindow
{
    AppIdentity app;
    /// Title of the focused window; absent when there is no such window or it has no title property
    /// (an empty title stays empty).
    std::optional<QString> windowTitle;
};

/// A running application with at least one window.
struct RunningApplication
{
    AppIdentity app;
    qint64 pid = 0; ///< 0 when the window does not name its process
};

/// One resolver from windows to applications, shared by the front-application context, the
/// per-application rules and the application icons. GUI thread only; every call is synchronous and
/// bounded (no call waits on another program).
class AppCatalog
{
public:
    virtual ~AppCatalog() = default;

    /// The application owning the focused window, or nothing when no window has the focus.
    virtual std::optional<FrontWindow> frontWindow() = 0;
    /// Every application that has a managed window, one entry per identifier, sorted by name.
    virtual QList<RunningApplication> runningApplications() = 0;
    /// Name and icon of the application with this identifier (for stored rules). An identifier that
    /// is not well formed or names no application gives only what is known: nothing.
    virtual AppIdentity application(const QString &bundleId) = 0;
};
