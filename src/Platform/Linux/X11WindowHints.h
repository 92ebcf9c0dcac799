#pragma once

#include "Platform/WindowHints.h"

struct _XDisplay;

/// EWMH hints for our own windows: every workspace (`_NET_WM_DESKTOP` 0xFFFFFFFF, sticky) and
/// above others. Set as properties before the window is mapped and sent to the window manager for a
/// window already shown. Nothing happens without an X display.
class X11WindowHints : public WindowHints
{
public:
    ~X11WindowHints() override;
    void showOnAllWorkspaces(quintptr windowId) override;

private:
    _XDisplay *m_display = nullptr;
    bool m_tried = false;
};
