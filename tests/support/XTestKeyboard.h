#pragma once

#include <QtGlobal>

struct _XDisplay;

/// A keyboard for tests on a real X server: key presses and releases synthesized through XTest on a
/// connection of its own, as a person's keyboard would send them.
class XTestKeyboard
{
public:
    XTestKeyboard();
    ~XTestKeyboard();

    bool isOpen() const { return m_display != nullptr; }
    void press(quint32 keysym);
    void release(quint32 keysym);
    /// A left click at a point of the screen. Sent on the same connection as the keys, it reaches
    /// the windows after every key sent before it, as a person's click would; a click synthesized
    /// inside the test process would overtake key events still on their way to the window.
    void click(int x, int y);

    XTestKeyboard(const XTestKeyboard &) = delete;
    XTestKeyboard &operator=(const XTestKeyboard &) = delete;

private:
    void send(quint32 keysym, bool down);
    _XDisplay *m_display = nullptr;
};
