#pragma once

#include "Platform/GlobalKeySource.h"
#include "Platform/Linux/X11KeyTable.h"

#include <QList>
#include <QSet>

#include <memory>

class QSocketNotifier;
struct _XDisplay;

/// Global keys on X11, over a connection of its own whose socket is watched on the GUI thread:
/// modifier keys through XInput2 raw key events (seen whichever window has the focus, without
/// taking the keys from anyone), combinations through passive key grabs on the root window.
class X11GlobalKeySource : public GlobalKeySource
{
    Q_OBJECT
public:
    explicit X11GlobalKeySource(QObject *parent = nullptr);
    ~X11GlobalKeySource() override;

    bool watchModifiers() override;
    int grabCombination(quint16 keyCode, quint64 modifiers) override;
    void stop() override;
    QString lastError() const override { return m_lastError; }
    std::optional<quint16> keyCodeForNativeKey(quint32 nativeVirtualKey) const override;
    quint64 modifierFlagsForNative(quint32 nativeModifiers) const override;

    /// Status of a combination whose key has no X equivalent or no key on this keyboard.
    static constexpr int noSuchKeyStatus = -1;
    /// Status when there is no X display.
    static constexpr int noDisplayStatus = -2;

private:
    bool ensureDisplay();
    bool ensureXInput(QString *why);
    void selectRawKeys(bool on);
    bool isKeyDown(int keycode) const;
    void readModifierMapping();
    void processEvents();
    void handleRawKey(int keycode, bool pressed);
    void handleGrabbedKey(int type, int keycode, unsigned long time);

    _XDisplay *m_display = nullptr;
    std::unique_ptr<QSocketNotifier> m_notifier;
    int m_xiOpcode = -1;
    X11KeyTable::ModifierMasks m_masks;
    QString m_lastError;

    bool m_watching = false;
    bool m_rawSelected = false;
    QSet<int> m_heldModifiers; // X key codes of modifier keys now down
    bool m_capsLocked = false;

    struct Grab
    {
        int keycode;
        unsigned modifiers;
    };
    QList<Grab> m_grabs;
    int m_grabKeycode = 0;
    bool m_combinationDown = false;
    bool m_grabKeyHeld = false; // grabbed while its key was down; counts again once it went up
};
