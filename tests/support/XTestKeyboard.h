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

    XTestKeyboard(const XTestKeyboard &) = delete;
    XTestKeyboard &operator=(const XTestKeyboard &) = delete;

private:
    void send(quint32 keysym, bool down);
    _XDisplay *m_display = nullptr;
};
