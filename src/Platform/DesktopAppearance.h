#pragma once

#include <QObject>

/// The desktop's light or dark preference, for the "system" appearance choice.
class DesktopAppearance : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~DesktopAppearance() override = default;

    /// True when the desktop prefers dark; a desktop that does not say reads as light.
    virtual bool prefersDark() const = 0;

Q_SIGNALS:
    /// The preference changed (emitted on the GUI thread).
    void changed();
};
