#pragma once

#include <QString>

/// Synthetic keyboard input into whichever application has the keyboard focus.
///
/// All calls are made on the GUI thread and return once the events are posted (not once the target
/// application has handled them).
class KeySynthesizer
{
public:
    virtual ~KeySynthesizer() = default;

    /// Whether synthetic key events can reach other applications at all (the "accessibility trust"
    /// of the process). Cheap enough to call before every insertion; never crashes without a display.
    virtual bool isTrusted() = 0;
    /// A readable reason when `isTrusted()` is false, empty otherwise.
    virtual QString untrustedReason() = 0;

    /// Posts the paste chord (press and release, no delay). False when the events could not be made
    /// or posted.
    virtual bool postPasteChord() = 0;

    /// Types `text` at the focus, one key press per character. False when no event could be posted at
    /// all; characters that cannot be made are skipped.
    virtual bool typeText(const QString &text) = 0;
};
