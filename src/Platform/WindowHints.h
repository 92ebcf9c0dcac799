#pragma once

#include <QtGlobal>

/// Window-manager hints Qt has no flag for. GUI thread only.
class WindowHints
{
public:
    virtual ~WindowHints() = default;

    /// Asks the window manager to show the native window `windowId` on every workspace, above
    /// full-screen windows. Harmless where there is no window manager.
    virtual void showOnAllWorkspaces(quintptr windowId) = 0;
};
