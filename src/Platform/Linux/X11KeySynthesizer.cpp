#include "Platform/Linux/X11KeySynthesizer.h"

#include "Platform/Linux/PlatformInfo.h"

#include <QSet>
#include <QThread>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

extern "C" {
#include <xdo.h>
}

namespace {

// The keysym X uses for a Unicode character: Latin-1 maps to itself, everything else to the
// Unicode keysym range.
quint32 keysymForCodePoint(char32_t cp)
{
    if ((cp >= 0x20 && cp <= 0x7e) || (cp >= 0xa0 && cp <= 0xff))
        return cp;
    return 0x01000000u | cp;
}

// Characters libxdo types through keys it always finds (Return, Tab) or that are no text.
bool typedWithoutBinding(char32_t cp)
{
    return cp == U'\n' || cp == U'\t' || cp < 0x20 || cp == 0x7f;
}

} // namespace

X11KeySynthesizer::X11KeySynthesizer(QObject *parent)
    : QObject(parent)
{
    m_unbindTimer.setSingleShot(true);
    m_unbindTimer.setInterval(unbindDelayMs);
    connect(&m_unbindTimer, &QTimer::timeout, this, &X11KeySynthesizer::unbind);
}

X11KeySynthesizer::~X11KeySynthesizer()
{
    if (m_display)
        unbind();
    if (m_xdo)
        xdo_free(m_xdo); // leaves our display open
    if (m_display)
        XCloseDisplay(m_display);
}

bool X11KeySynthesizer::open()
{
    if (m_display)
        return true;
    m_reason = PlatformInfo::syntheticKeysUnavailableReason();
    if (!m_reason.isEmpty())
        return false;
    if (!m_display)
        m_display = XOpenDisplay(nullptr);
    if (!m_display) {
        m_reason = QStringLiteral("the X display could not be opened");
        return false;
    }
    return true;
}

bool X11KeySynthesizer::isTrusted()
{
    // Read afresh: the session may have lost its display since the connection was opened.
    m_reason = PlatformInfo::syntheticKeysUnavailableReason();
    return m_reason.isEmpty() && open();
}

QString X11KeySynthesizer::untrustedReason()
{
    isTrusted();
    return m_reason;
}

bool X11KeySynthesizer::postPasteChord()
{
    if (!open())
        return false;
    const KeyCode control = XKeysymToKeycode(m_display, XK_Control_L);
    const KeyCode v = XKeysymToKeycode(m_display, XK_v);
    if (control == 0 || v == 0)
        return false;
    bool ok = XTestFakeKeyEvent(m_display, control, True, CurrentTime);
    ok = XTestFakeKeyEvent(m_display, v, True, CurrentTime) && ok;
    ok = XTestFakeKeyEvent(m_display, v, False, CurrentTime) && ok;
    ok = XTestFakeKeyEvent(m_display, control, False, CurrentTime) && ok;
    XFlush(m_display);
    return ok;
}

bool X11KeySynthesizer::needsBinding(char32_t cp) const
{
    if (typedWithoutBinding(cp))
        return false;
    const quint32 keysym = keysymForCodePoint(cp);
    return !m_bound.contains(keysym) && XKeysymToKeycode(m_display, keysym) == 0;
}

void X11KeySynthesizer::findSpareKeycodes()
{
    if (m_keysymsPerKeycode > 0)
        return;
    int low = 0, high = 0;
    XDisplayKeycodes(m_display, &low, &high);
    KeySym *map = XGetKeyboardMapping(m_display, KeyCode(low), high - low + 1, &m_keysymsPerKeycode);
    if (!map) {
        m_keysymsPerKeycode = 1;
        return;
    }
    for (int code = high; code >= low; --code) {
        bool empty = true;
        for (int i = 0; i < m_keysymsPerKeycode; ++i)
            empty = empty && map[(code - low) * m_keysymsPerKeycode + i] == NoSymbol;
        if (empty)
            m_spareKeycodes.append(code);
    }
    XFree(map);
    m_bound = QList<quint32>(m_spareKeycodes.size(), 0);
}

void X11KeySynthesizer::bind(const QList<quint32> &keysyms)
{
    if (keysyms.isEmpty())
        return;
    qsizetype next = 0;
    for (const quint32 keysym : keysyms) {
        while (next < m_bound.size() && m_bound.at(next) != 0)
            ++next;
        if (next >= m_bound.size())
            break;
        // Every level of the key gives the character, whatever modifiers are down.
        QList<KeySym> levels(m_keysymsPerKeycode, KeySym(keysym));
        XChangeKeyboardMapping(m_display, m_spareKeycodes.at(next), m_keysymsPerKeycode, levels.data(), 1);
        m_bound[next] = keysym;
    }
    XSync(m_display, False);
    // libxdo reads the keyboard map when it is created: a fresh one types the new keys directly.
    if (m_xdo) {
        xdo_free(m_xdo);
        m_xdo = nullptr;
    }
}

void X11KeySynthesizer::unbind()
{
    m_unbindTimer.stop();
    bool changed = false;
    for (qsizetype i = 0; i < m_bound.size(); ++i) {
        if (m_bound.at(i) == 0)
            continue;
        QList<KeySym> levels(m_keysymsPerKeycode, NoSymbol);
        XChangeKeyboardMapping(m_display, m_spareKeycodes.at(i), m_keysymsPerKeycode, levels.data(), 1);
        m_bound[i] = 0;
        changed = true;
    }
    if (changed) {
        XSync(m_display, False);
        if (m_xdo) {
            xdo_free(m_xdo);
            m_xdo = nullptr;
        }
    }
}

bool X11KeySynthesizer::typeSegment(const QString &text, const QList<quint32> &toBind)
{
    bind(toBind);
    if (!m_xdo) {
        m_xdo = xdo_new_with_opened_display(m_display, nullptr, 0);
        if (!m_xdo)
            return false;
    }
    const QByteArray utf8 = text.toUtf8();
    // libxdo's result also counts characters it had to skip; what could be made was posted.
    xdo_enter_text_window(m_xdo, CURRENTWINDOW, utf8.constData(), m_typingDelay);
    XSync(m_display, False);
    return true;
}

bool X11KeySynthesizer::typeText(const QString &text)
{
    if (!open())
        return false;
    if (text.isEmpty())
        return true;
    findSpareKeycodes();
    // Usually one piece. A text with more distinct unusual characters than there are spare keys
    // goes in pieces, giving the receiver a moment to read each map before the keys are rebound.
    QString piece;
    QList<quint32> toBind;
    const QList<uint> codePoints = text.toUcs4();
    for (const uint u : codePoints) {
        const char32_t cp = u;
        const quint32 keysym = keysymForCodePoint(cp);
        if (needsBinding(cp) && !toBind.contains(keysym)) {
            const qsizetype free = m_bound.count(0u);
            if (free == 0 || toBind.size() == free) {
                if (!piece.isEmpty() && !typeSegment(piece, toBind))
                    return false;
                piece.clear();
                toBind.clear();
                if (!m_spareKeycodes.isEmpty()) {
                    QThread::msleep(unbindDelayMs / 5);
                    unbind();
                }
            }
            if (!m_spareKeycodes.isEmpty())
                toBind.append(keysym);
        }
        piece += QString::fromUcs4(&cp, 1);
    }
    if (!piece.isEmpty() && !typeSegment(piece, toBind))
        return false;
    m_unbindTimer.start();
    return true;
}
