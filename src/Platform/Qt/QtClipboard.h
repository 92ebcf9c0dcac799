#pragma once

#include "Platform/Clipboard.h"

/// The desktop clipboard through QClipboard (the CLIPBOARD selection on X11). Qt's clipboard holds
/// one item, so a snapshot has at most one entry. Needs a QGuiApplication.
class QtClipboard : public Clipboard
{
public:
    ClipboardSnapshot snapshot() override;
    void setString(const QString &text) override;
    void restore(const ClipboardSnapshot &snapshot) override;
    bool holdsOurString(const QString &text) override;
};
