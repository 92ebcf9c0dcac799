#pragma once

#include <QString>

/// Whether Quillet starts when the user logs in. The status is read back from where the desktop
/// keeps it each time it is asked, so a change made outside Quillet shows at the next read.
///
/// Synchronous and bounded (a small file at most); callable from any thread, one call at a time.
class LoginItem
{
public:
    virtual ~LoginItem() = default;

    /// True when Quillet is set to start at login.
    virtual bool isEnabled() const = 0;
    /// Sets Quillet to start at login (`enabled`) or not. False when the change could not be made,
    /// with the reason in `lastError()`; the status is then what `isEnabled()` reads.
    virtual bool setEnabled(bool enabled) = 0;
    /// Why the last change failed; empty after a change that worked.
    virtual QString lastError() const = 0;
};
