#pragma once

#include "Shell/ProgressNotice.h"

/// The small window a copy of Quillet started by a restore shows while it comes up: the copy that
/// ran the restore has already gone, and this copy's own windows and tray item are not there yet,
/// so without it nothing on screen would say that Quillet is restarting. Drawn before the launch
/// steps that keep the event loop from running, and kept until the main window is drawn.
class RestoreProgress : public ProgressNotice
{
    Q_OBJECT
public:
    explicit RestoreProgress(QWidget *parent = nullptr);

    /// The text it shows.
    static QString text() { return QStringLiteral("Restoring\u2026"); }
};
