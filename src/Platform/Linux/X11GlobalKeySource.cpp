#include "Platform/Linux/X11GlobalKeySource.h"

#include "Platform/KeyVocabulary.h"
#include "Platform/Linux/PlatformInfo.h"
#include "Platform/Linux/X11ErrorTrap.h"

#include <QAbstractEventDispatcher>
#include <QSocketNotifier>
#include <QThread>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/keysym.h>

X11GlobalKeySource::X11GlobalKeySource(QObject *parent)
    : GlobalKeySource(parent)
{
}

X11GlobalKeySource::~X11GlobalKeySource()
{
    stop();
    m_notifier.reset();
    if (m_display)
        XCloseDisplay(m_display);
}

bool X11GlobalKeySource::ensureDisplay()
{
    if (m_display)
        return true;
    if (!PlatformInfo::hasX11Display()) {
        m_lastError = PlatformInfo::x11UnavailableReason();
        return false;
    }
    m_display = XOpenDisplay(nullptr);
    if (!m_display) {
        m_lastError = QStringLiteral("the X display could not be opened");
        return false;
    }
    readModifierMapping();
    // Keys held down repeat as presses only, without the release that plain X sends before each one.
    Bool supported = False;
    XkbSetDetectableAutoRepeat(m_display, True, &supported);

    m_notifier = std::make_unique<QSocketNotifier>(ConnectionNumber(m_display), QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &X11GlobalKeySource::processEvents);
    // Xlib reads ahead into its own queue during any request, after which the socket stays quiet:
    // drain that queue too before the event loop sleeps.
    if (auto *dispatcher = QAbstractEventDispatcher::instance(thread()))
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
            if (m_display && XEventsQueued(m_display, QueuedAlready) > 0)
                processEvents();
        });
    return true;
}

void X11GlobalKeySource::readModifierMapping()
{
    XModifierKeymap *map = XGetModifierMapping(m_display);
    if (!map)
        return;
    const KeyCode alt = XKeysymToKeycode(m_display, XK_Alt_L);
    const KeyCode super = XKeysymToKeycode(m_display, XK_Super_L);
    const KeyCode numLock = XKeysymToKeycode(m_display, XK_Num_Lock);
    for (int mod = Mod1MapIndex; mod <= Mod5MapIndex; ++mod) {
        for (int k = 0; k < map->max_keypermod; ++k) {
            const KeyCode code = map->modifiermap[mod * map->max_keypermod + k];
            if (code == 0)
                continue;
            if (code == alt)
                m_masks.alt = 1u << mod;
            if (code == super)
                m_masks.super = 1u << mod;
            if (code == numLock)
                m_masks.numLock = 1u << mod;
        }
    }
    XFreeModifiermap(map);
}

bool X11GlobalKeySource::ensureXInput(QString *why)
{
    if (m_xiOpcode >= 0)
        return true;
    int opcode = 0;
    int event = 0;
    int error = 0;
    if (!XQueryExtension(m_display, "XInputExtension", &opcode, &event, &error)) {
        *why = QStringLiteral("the X server has no XInput extension");
        return false;
    }
    int major = 2;
    int minor = 2;
    if (XIQueryVersion(m_display, &major, &minor) != Success || major < 2) {
        *why = QStringLiteral("the X server has no XInput 2");
        return false;
    }
    m_xiOpcode = opcode;
    return true;
}

void X11GlobalKeySource::selectRawKeys(bool on)
{
    if (on == m_rawSelected)
        return;
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XIEventMask mask;
    mask.deviceid = XIAllMasterDevices;
    mask.mask_len = sizeof(bits);
    mask.mask = bits;
    if (on) {
        XISetMask(bits, XI_RawKeyPress);
        XISetMask(bits, XI_RawKeyRelease);
    }
    XISelectEvents(m_display, DefaultRootWindow(m_display), &mask, 1);
    m_rawSelected = on;
}

bool X11GlobalKeySource::isKeyDown(int keycode) const
{
    char keys[32] = {};
    XQueryKeymap(m_display, keys);
    return keycode >= 0 && keycode < 256 && (keys[keycode / 8] & (1 << (keycode % 8)));
}

bool X11GlobalKeySource::watchModifiers()
{
    m_lastError.clear();
    if (!ensureDisplay() || !ensureXInput(&m_lastError))
        return false;
    selectRawKeys(true);
    // Selected before we return: a key typed right after arming must already be seen.
    XSync(m_display, False);
    m_heldModifiers.clear();
    XkbStateRec state;
    if (XkbGetState(m_display, XkbUseCoreKbd, &state) == Success)
        m_capsLocked = state.locked_mods & LockMask;
    m_watching = true;
    return true;
}

int X11GlobalKeySource::grabCombination(quint16 keyCode, quint64 modifiers)
{
    m_lastError.clear();
    if (!ensureDisplay())
        return noDisplayStatus;
    const auto keysym = X11KeyTable::keysymForKeyCode(keyCode);
    const KeyCode keycode = keysym ? XKeysymToKeycode(m_display, *keysym) : 0;
    if (keycode == 0) {
        m_lastError = QStringLiteral("no key on this keyboard for key code ") + QString::number(keyCode);
        return noSuchKeyStatus;
    }
    const unsigned mods = X11KeyTable::modifierMaskForFlags(modifiers, m_masks);
    const Window root = DefaultRootWindow(m_display);
    // The grab must match whatever Caps Lock and Num Lock happen to be.
    const unsigned variants[] = {0, LockMask, m_masks.numLock, LockMask | m_masks.numLock};
    X11ErrorTrap trap(m_display);
    for (unsigned extra : variants) {
        XGrabKey(m_display, keycode, mods | extra, root, False, GrabModeAsync, GrabModeAsync);
        m_grabs.append({keycode, mods | extra});
    }
    // A refused grab (another program holds the combination) arrives as BadAccess.
    const int status = trap.sync();
    if (status != 0) {
        m_lastError = QStringLiteral("the combination is held by another program");
        for (const Grab &g : std::as_const(m_grabs))
            XUngrabKey(m_display, g.keycode, g.modifiers, root);
        m_grabs.clear();
        XFlush(m_display);
        return status;
    }
    m_grabKeycode = keycode;
    m_combinationDown = false;
    // Armed while its key is still down (it was just recorded, or is held through a re-arm): that
    // key's auto-repeat would activate the grab and read as a press nobody made. It counts again
    // once the key has gone up, which the raw events tell whoever has the keyboard then.
    QString noXInput; // without it the key counts at once, as it always did
    if (ensureXInput(&noXInput) && isKeyDown(keycode)) {
        selectRawKeys(true);
        // Asked again after the selection: a release before it sent no raw event to clear the mark.
        m_grabKeyHeld = isKeyDown(keycode);
    }
    return 0;
}

void X11GlobalKeySource::stop()
{
    if (!m_display)
        return;
    selectRawKeys(false);
    m_watching = false;
    // A combination held down has turned its passive grab into a grab of the whole keyboard, which
    // taking the passive grab away leaves in place until the key goes up: end that too, or every
    // key typed meanwhile would still come to us and be dropped.
    if (!m_grabs.isEmpty())
        XUngrabKeyboard(m_display, CurrentTime);
    for (const Grab &g : std::as_const(m_grabs))
        XUngrabKey(m_display, g.keycode, g.modifiers, DefaultRootWindow(m_display));
    m_grabs.clear();
    m_grabKeycode = 0;
    m_combinationDown = false;
    m_grabKeyHeld = false;
    m_heldModifiers.clear();
    // Let go before we return: the keys typed next (into the hot-key recorder, say) must reach the
    // focused window, not a grab the server has yet to drop.
    XSync(m_display, False);
    // Drop what was already queued for the old binding.
    while (XPending(m_display)) {
        XEvent ev;
        XNextEvent(m_display, &ev);
        if (ev.type == GenericEvent && XGetEventData(m_display, &ev.xcookie))
            XFreeEventData(m_display, &ev.xcookie);
    }
}

void X11GlobalKeySource::processEvents()
{
    if (!m_display)
        return;
    while (XPending(m_display)) {
        XEvent ev;
        XNextEvent(m_display, &ev);
        if (ev.type == GenericEvent && ev.xcookie.extension == m_xiOpcode) {
            if (XGetEventData(m_display, &ev.xcookie)) {
                const auto *raw = static_cast<const XIRawEvent *>(ev.xcookie.data);
                const bool repeat = raw->flags & XIKeyRepeat;
                const bool key = ev.xcookie.evtype == XI_RawKeyPress || ev.xcookie.evtype == XI_RawKeyRelease;
                if (m_watching && key && !repeat)
                    handleRawKey(raw->detail, ev.xcookie.evtype == XI_RawKeyPress);
                if (ev.xcookie.evtype == XI_RawKeyRelease && raw->detail == m_grabKeycode)
                    m_grabKeyHeld = false;
                XFreeEventData(m_display, &ev.xcookie);
            }
        } else if (ev.type == KeyPress || ev.type == KeyRelease) {
            handleGrabbedKey(ev.type, static_cast<int>(ev.xkey.keycode), ev.xkey.time);
        } else if (ev.type == MappingNotify) {
            XRefreshKeyboardMapping(&ev.xmapping);
            if (ev.xmapping.request == MappingModifier)
                readModifierMapping();
        }
    }
}

void X11GlobalKeySource::handleRawKey(int keycode, bool pressed)
{
    const KeySym keysym = XkbKeycodeToKeysym(m_display, static_cast<KeyCode>(keycode), 0, 0);
    const auto code = X11KeyTable::keyCodeForKeysym(static_cast<quint32>(keysym));
    if (!code || KeyVocabulary::flagForModifierKey(*code) == 0)
        return;
    if (pressed)
        m_heldModifiers.insert(keycode);
    else
        m_heldModifiers.remove(keycode);
    if (*code == KeyVocabulary::capsLockKey) {
        XkbStateRec state;
        if (XkbGetState(m_display, XkbUseCoreKbd, &state) == Success)
            m_capsLocked = state.locked_mods & LockMask;
    }
    // The flags say which modifiers are down, not which side: a twin key still held keeps the flag.
    quint64 flags = m_capsLocked ? KeyVocabulary::capsLockFlag : 0;
    for (int held : std::as_const(m_heldModifiers)) {
        const KeySym sym = XkbKeycodeToKeysym(m_display, static_cast<KeyCode>(held), 0, 0);
        const auto heldCode = X11KeyTable::keyCodeForKeysym(static_cast<quint32>(sym));
        if (heldCode && *heldCode != KeyVocabulary::capsLockKey)
            flags |= KeyVocabulary::flagForModifierKey(*heldCode);
    }
    Q_EMIT modifierFlagsChanged(*code, flags);
}

void X11GlobalKeySource::handleGrabbedKey(int type, int keycode, unsigned long time)
{
    if (m_grabKeycode == 0 || keycode != m_grabKeycode)
        return;
    if (m_grabKeyHeld) {
        if (type == KeyRelease)
            m_grabKeyHeld = false;
        return;
    }
    if (type == KeyRelease) {
        // Without detectable auto-repeat a held key sends a release and a press with the same time;
        // that pair is auto-repeat, not the user.
        if (XEventsQueued(m_display, QueuedAfterReading)) {
            XEvent next;
            XPeekEvent(m_display, &next);
            if (next.type == KeyPress && static_cast<int>(next.xkey.keycode) == keycode && next.xkey.time == time) {
                XNextEvent(m_display, &next);
                return;
            }
        }
        if (!m_combinationDown)
            return;
        m_combinationDown = false;
        Q_EMIT combinationEvent(false);
        return;
    }
    if (m_combinationDown)
        return; // auto-repeat
    m_combinationDown = true;
    Q_EMIT combinationEvent(true);
}

std::optional<quint16> X11GlobalKeySource::keyCodeForNativeKey(quint32 nativeVirtualKey) const
{
    return X11KeyTable::keyCodeForKeysym(nativeVirtualKey);
}

quint64 X11GlobalKeySource::modifierFlagsForNative(quint32 nativeModifiers) const
{
    return X11KeyTable::flagsForModifierMask(nativeModifiers, m_masks);
}
