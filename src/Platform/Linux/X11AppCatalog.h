#pragma once

#include "Platform/AppCatalog.h"
#include "Platform/Linux/DesktopEntryIndex.h"

struct _XDisplay;

/// Applications on an X11 desktop: the focused window from the window manager's
/// `_NET_ACTIVE_WINDOW` (else the X input focus), its title (`_NET_WM_NAME`, else `WM_NAME`), class
/// (`WM_CLASS`) and process (`_NET_WM_PID`), resolved to a desktop entry. Without a display every
/// answer is empty.
class X11AppCatalog : public AppCatalog
{
public:
    X11AppCatalog();
    /// With its own desktop-entry folders (tests).
    explicit X11AppCatalog(const QStringList &dataDirs);
    ~X11AppCatalog() override;

    std::optional<FrontWindow> frontWindow() override;
    QList<RunningApplication> runningApplications() override;
    AppIdentity application(const QString &bundleId) override;

    /// The application for a window's class, instance and process: a desktop entry when one
    /// matches, else the class as identifier and name, else the process name.
    AppIdentity resolve(const QString &instance, const QString &windowClass, qint64 pid);

    /// Text another program put in a window property: valid UTF-8 only (an unfinished sequence at
    /// the end, left by a bounded read, is dropped), without control characters, and at most
    /// `maxLength` UTF-16 units, cut between two characters as the user sees them.
    static QString clientText(const QByteArray &bytes, int maxLength);

private:
    bool open();
    unsigned long activeWindow();
    std::optional<QString> windowTitle(unsigned long window);
    qint64 windowPid(unsigned long window);
    bool windowClass(unsigned long window, QString *instance, QString *windowClass);
    unsigned long clientWithClass(unsigned long window);

    _XDisplay *m_display = nullptr;
    bool m_tried = false;
    DesktopEntryIndex m_index;
};
