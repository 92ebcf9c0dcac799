#pragma once

#include "Platform/Clipboard.h"

/// The desktop clipboard through QClipboard (the CLIPBOARD selection on X11). Qt's clipboard holds
/// one item, so a snapshot has at most one entry. Whether this process owns the clipboard is Qt's
/// view of it, which follows other programs' copies as the event loop hears of them. Needs a
/// QGuiApplication.
class QtClipboard : public Clipboard
{
public:
    ClipboardSnapshot snapshot() override;
    ClipboardSnapshot ownedSnapshot() override;
    void setString(const QString &text) override;
    void restore(const ClipboardSnapshot &snapshot) override;
    bool holdsOurString(const QString &text) override;
};
