#include "Capture/Hotkey/HotkeyMonitor.h"

#include "App/Base/Log.h"
#include "App/Base/Settings.h"
#include "Platform/GlobalKeySource.h"

HotkeyMonitor::HotkeyMonitor(GlobalKeySource *keys, Settings *settings, QObject *parent)
    : QObject(parent)
    , m_keys(keys)
    , m_settings(settings)
{
}

HotkeyMonitor::~HotkeyMonitor()
{
    // Its owner is going: a release reported now would reach an owner half torn down.
    m_keyIsDown = false;
    stop();
}

void HotkeyMonitor::start()
{
    stop();
    m_hotkey = m_settings ? Hotkey::current(*m_settings) : Hotkey::current();
    m_started = true;
    if (!isPaused())
        arm();
}

void HotkeyMonitor::stop()
{
    disarm();
    m_started = false;
}

void HotkeyMonitor::pause()
{
    if (m_pauses++ == 0)
        disarm();
}

void HotkeyMonitor::resume()
{
    if (m_pauses == 0 || --m_pauses > 0)
        return;
    // The recorder may have stored a new binding while the keyboard was let go.
    if (m_started)
        start();
}

void HotkeyMonitor::arm()
{
    if (m_hotkey.isModifierOnly)
        startModifierMonitor();
    else
        startCombination();
}

void HotkeyMonitor::disarm()
{
    if (m_connection)
        disconnect(m_connection);
    m_connection = {};
    if (m_keys)
        m_keys->stop();
    // The key's own release will not be seen any more: report it now, or whatever the key holds
    // (a dictation held to talk) would go on until the next press. A key already up reports
    // nothing, so a tapped dictation goes on.
    if (m_keyIsDown)
        release();
}

void HotkeyMonitor::startModifierMonitor()
{
    if (!m_keys)
        return;
    // A key code outside the modifier table has no flag; every event of that key then counts as
    // active, so at most one press is ever reported for it.
    const quint64 flag = Hotkey::flagForModifierKey(m_hotkey.keyCode);
    const quint16 want = m_hotkey.keyCode;
    m_connection = connect(
        m_keys, &GlobalKeySource::modifierFlagsChanged, this,
        [this, flag, want](quint16 keyCode, quint64 flags) { handleModifier(keyCode, (flags & flag) == flag, want); });
    if (!m_keys->watchModifiers())
        Log::shared().append(QStringLiteral("hotkey: could not watch modifier keys, ") + m_keys->lastError());
}

void HotkeyMonitor::startCombination()
{
    if (!m_keys)
        return;
    m_connection = connect(m_keys, &GlobalKeySource::combinationEvent, this, &HotkeyMonitor::edge);
    const int status = m_keys->grabCombination(m_hotkey.keyCode, m_hotkey.modifiers);
    if (status != 0)
        Log::shared().append(QStringLiteral("hotkey: could not register combination, status ")
                             + QString::number(status));
}

void HotkeyMonitor::handleModifier(quint16 keyCode, bool active, quint16 want)
{
    // The same modifier on the other side of the keyboard never counts.
    if (keyCode != want)
        return;
    edge(active);
}

void HotkeyMonitor::edge(bool active)
{
    if (active && !m_keyIsDown) {
        m_keyIsDown = true;
        Log::shared().append(QStringLiteral("hotkey: press"));
        if (onPress)
            onPress();
    } else if (!active && m_keyIsDown) {
        release();
    }
}

void HotkeyMonitor::release()
{
    m_keyIsDown = false;
    Log::shared().append(QStringLiteral("hotkey: release"));
    if (onRelease)
        onRelease();
}
