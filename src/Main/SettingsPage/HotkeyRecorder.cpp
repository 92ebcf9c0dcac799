#include "Main/SettingsPage/HotkeyRecorder.h"

#include "App/Style/Theme.h"
#include "App/Style/Typography.h"
#include "Capture/Hotkey/HotkeyMonitor.h"
#include "Platform/GlobalKeySource.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>

#include <utility>

HotkeyRecorder::HotkeyRecorder(const Hotkey &hotkey, GlobalKeySource *keys, HotkeyMonitor *monitor, QWidget *parent)
    : QAbstractButton(parent)
    , m_hotkey(hotkey)
    , m_keys(keys)
    , m_monitor(monitor)
{
    setObjectName(QStringLiteral("hotkeyRecorder"));
    setFont(Typography::font(TextStyle::callout, QFont::Medium));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    connect(this, &QAbstractButton::clicked, this, &HotkeyRecorder::toggle);
    refreshText();
}

HotkeyRecorder::~HotkeyRecorder()
{
    // The application-wide listener must never outlive the field.
    stop();
}

void HotkeyRecorder::setHotkey(const Hotkey &hotkey)
{
    m_hotkey = hotkey;
    refreshText();
}

QSize HotkeyRecorder::sizeHint() const
{
    return {fieldWidth, QFontMetrics(font()).height() + 10};
}

void HotkeyRecorder::toggle()
{
    if (m_recording.isListening())
        stop();
    else
        start();
}

void HotkeyRecorder::start()
{
    m_recording.start();
    m_heldModifiers.clear();
    qApp->installEventFilter(this);
    if (m_monitor && !m_pausedMonitor) {
        m_monitor->pause();
        m_pausedMonitor = true;
    }
    refreshText();
}

void HotkeyRecorder::stop()
{
    if (qApp)
        qApp->removeEventFilter(this);
    m_recording.stop();
    m_heldModifiers.clear();
    if (std::exchange(m_pausedMonitor, false) && m_monitor)
        m_monitor->resume();
    refreshText();
}

void HotkeyRecorder::report(const Hotkey &recorded)
{
    // Reported while the monitor is still paused: the host stores the binding, and stop() then
    // arms it once, instead of the old one first.
    const QPointer<HotkeyRecorder> self(this);
    if (onChange)
        onChange(recorded);
    if (self)
        stop();
}

void HotkeyRecorder::refreshText()
{
    setText(m_recording.isListening() ? QStringLiteral("Press a key…") : m_hotkey.label());
    setAccessibleDescription(text());
    update();
}

quint64 HotkeyRecorder::heldFlags() const
{
    quint64 flags = 0;
    for (const quint16 key : m_heldModifiers)
        flags |= Hotkey::flagForModifierKey(key);
    return flags;
}

bool HotkeyRecorder::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_recording.isListening())
        return false;
    const QEvent::Type type = event->type();
    if (type == QEvent::ShortcutOverride) {
        // No shortcut of any window may take the key being recorded.
        event->accept();
        return true;
    }
    // Each key event reaches the window first and is then handed on to its widgets; taking it at
    // the window sees every key exactly once.
    if ((type != QEvent::KeyPress && type != QEvent::KeyRelease) || !watched->isWindowType() || !m_keys)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    const std::optional<quint16> code = m_keys->keyCodeForNativeKey(key->nativeVirtualKey());
    const bool isModifier = code && Hotkey::flagForModifierKey(*code) != 0;
    if (isModifier) {
        if (key->isAutoRepeat())
            return false;
        if (type == QEvent::KeyPress)
            m_heldModifiers.insert(*code);
        else
            m_heldModifiers.remove(*code);
        if (const std::optional<Hotkey> recorded = m_recording.flagsChanged(*code, heldFlags()))
            report(*recorded);
        return false; // modifier changes go on to the window
    }
    if (type == QEvent::KeyRelease)
        return false;
    const HotkeyRecording::KeyDown down =
        m_recording.keyDown(code, m_keys->modifierFlagsForNative(key->nativeModifiers()));
    if (down.recorded)
        report(*down.recorded);
    else if (!m_recording.isListening())
        stop();
    return down.consumed;
}

void HotkeyRecorder::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool listening = m_recording.isListening();
    const qreal pen = listening ? 1.5 : 1;
    const QRectF field = QRectF(rect()).adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2);
    painter.setBrush(Theme::subtleFill().resolve(palette()));
    // The lime of "listening", in the shade that reads on a light field too.
    const QColor accent = Theme::accentText().resolve(palette());
    painter.setPen(QPen(listening ? accent : Theme::cardStroke().resolve(palette()), pen));
    painter.drawRoundedRect(field, 8, 8);
    painter.setPen(listening ? accent : Typography::primaryText().resolve(palette()));
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, text());
}
