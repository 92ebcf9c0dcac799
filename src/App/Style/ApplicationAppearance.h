#pragma once

#include <QObject>
#include <QPalette>
#include <QPointer>

class DesktopAppearance;
class Settings;

/// Makes the whole program draw in the user's appearance choice. Every window, menu, drop-down
/// list, message box and tooltip starts from the application palette, so that palette is where the
/// choice is applied: once, here, for all of them, and again whenever the `appearanceMode` setting
/// or, under "system", the desktop's preference changes. Widgets resolve the dynamic colours of
/// `Theme` and `Typography` from the palette they inherit.
///
/// One instance serves the process (its composition root owns it); tests may build their own.
/// GUI thread only.
class ApplicationAppearance : public QObject
{
    Q_OBJECT
public:
    /// Applies the current choice at once. `desktop` may be null: a desktop that does not say
    /// reads as light.
    ApplicationAppearance(Settings &settings, DesktopAppearance *desktop, QObject *parent = nullptr);
    /// Gives the application back the palettes it had before.
    ~ApplicationAppearance() override;

    /// Whether the program now draws dark.
    bool isDark() const { return m_dark; }

    /// The application palette of the light or the dark appearance.
    static QPalette palette(bool dark);

private:
    void apply();

    Settings &m_settings;
    QPointer<DesktopAppearance> m_desktop;
    QPalette m_formerPalette;
    QPalette m_formerTooltipPalette;
    bool m_dark = true;
    bool m_applied = false;
};
