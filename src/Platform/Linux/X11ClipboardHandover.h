#pragma once

#include "Platform/ClipboardHandover.h"

/// The X11 clipboard-manager hand-over, over a display connection of its own (Qt's is not ours to
/// use): it takes the CLIPBOARD selection with the contents, asks the owner of CLIPBOARD_MANAGER to
/// convert SAVE_TARGETS, and serves the manager's requests (TARGETS, MULTIPLE, each type, large
/// ones in INCR pieces) until it answers. Plain text is also offered under the X names other
/// programs ask for (UTF8_STRING, STRING, TEXT, text/plain;charset=utf-8).
///
/// The wait ends when the manager has been silent for `silenceLimitMs` or, busy or not, after
/// `wholeLimitMs`, so a hung manager cannot hold a quit. Without a manager nothing is taken and the
/// call returns without waiting.
class X11ClipboardHandover : public ClipboardHandover
{
public:
    static constexpr int silenceLimitMs = 1000;
    static constexpr int wholeLimitMs = 3000;

    /// How long the wait for the manager may last: silent, and in all.
    struct Limits
    {
        int silenceMs;
        int wholeMs;
    };

    /// With the limits above, which a quit can afford.
    X11ClipboardHandover();
    /// With other limits: a test picks limits that only the case it checks can reach, so that a
    /// busy machine, slow to answer, changes no outcome.
    explicit X11ClipboardHandover(Limits limits);

    Outcome handOver(const ClipboardItem &contents) override;

private:
    Limits m_limits;
};
