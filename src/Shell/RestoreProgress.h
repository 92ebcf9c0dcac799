#pragma once

#include <QWidget>

/// The small window a copy of Quillet started by a restore shows while it comes up: the copy that
/// ran the restore has already gone, and this copy's own windows and tray item are not there yet,
/// so without it nothing on screen would say that Quillet is restarting.
class RestoreProgress : public QWidget
{
    Q_OBJECT
public:
    explicit RestoreProgress(QWidget *parent = nullptr);

    /// The text it shows.
    static QString text() { return QStringLiteral("Restoring\u2026"); }
};
