#pragma once

#include "Platform/KeySynthesizer.h"

#include <QList>
#include <QObject>
#include <QTimer>

struct _XDisplay;
struct xdo;

/// Synthetic keys on X11: the paste chord (Control+V) through XTest, text through libxdo.
///
/// Characters that are not on the keyboard (accented letters on a US layout, dashes, emoji) are
/// bound to spare key codes for the whole text before typing, and unbound a moment after: the
/// receiving program reads the keyboard map when told it changed, after the fact, so a binding that
/// is undone right after its key press (libxdo's own way) reaches it as nothing.
///
/// Trusted means: an X11 session whose server offers XTEST. A Wayland session (even with an X
/// server for older programs) is not trusted: its own programs would never see the keys.
class X11KeySynthesizer : public QObject, public KeySynthesizer
{
    Q_OBJECT
public:
    explicit X11KeySynthesizer(QObject *parent = nullptr);
    ~X11KeySynthesizer() override;

    bool isTrusted() override;
    QString untrustedReason() override;
    bool postPasteChord() override;
    bool typeText(const QString &text) override;

    /// Microseconds libxdo waits per character (0: none). Some programs drop characters typed
    /// faster than they repaint; the default is small enough for a sentence to appear at once.
    void setTypingDelay(unsigned microseconds) { m_typingDelay = microseconds; }

    /// How long characters stay bound to spare keys after typing.
    static constexpr int unbindDelayMs = 500;

private:
    bool open();
    bool typeSegment(const QString &text, const QList<quint32> &toBind);
    bool needsBinding(char32_t codePoint) const;
    void findSpareKeycodes();
    void bind(const QList<quint32> &keysyms);
    void unbind();

    _XDisplay *m_display = nullptr;
    xdo *m_xdo = nullptr;
    QString m_reason;
    unsigned m_typingDelay = 0;
    int m_keysymsPerKeycode = 0;
    QList<int> m_spareKeycodes; // key codes without any keysym when first looked at
    QList<quint32> m_bound;     // keysym now bound to m_spareKeycodes[i]
    QTimer m_unbindTimer;
};
