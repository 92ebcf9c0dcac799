#pragma once

#include "Platform/Pasteboard.h"

/// The desktop clipboard through QClipboard (the CLIPBOARD selection on X11). Qt's clipboard holds
/// one item, so a snapshot has at most one entry. Needs a QGuiApplication.
class ClipboardPasteboard : public Pasteboard
{
public:
    PasteboardSnapshot snapshot() override;
    void setString(const QString &text) override;
    void restore(const PasteboardSnapshot &snapshot) override;
    bool holdsOurString(const QString &text) override;
};
