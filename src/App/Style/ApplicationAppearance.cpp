#include "App/Style/ApplicationAppearance.h"

#include "App/Base/AppearanceMode.h"
#include "App/Base/Settings.h"
#include "App/Style/Theme.h"
#include "App/Style/Typography.h"
#include "Platform/DesktopAppearance.h"

#include <QApplication>
#include <QToolTip>

ApplicationAppearance::ApplicationAppearance(Settings &settings, DesktopAppearance *desktop, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_desktop(desktop)
    , m_formerPalette(QApplication::palette())
    , m_formerTooltipPalette(QToolTip::palette())
{
    connect(&m_settings, &Settings::changed, this, [this](const QString &key) {
        if (key == QLatin1StringView(Settings::appearanceMode))
            apply();
    });
    // Only "system" depends on the desktop; under the other choices the check changes nothing.
    if (m_desktop)
        connect(m_desktop.data(), &DesktopAppearance::changed, this, &ApplicationAppearance::apply);
    apply();
}

ApplicationAppearance::~ApplicationAppearance()
{
    QApplication::setPalette(m_formerPalette);
    QToolTip::setPalette(m_formerTooltipPalette);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::ApplicationPaletteChange);
}

void ApplicationAppearance::apply()
{
    const bool dark = appearanceIsDark(currentAppearanceMode(m_settings), m_desktop.data());
    // Every widget of the program repaints on a palette change: only when it changes.
    if (m_applied && dark == m_dark)
        return;
    m_applied = true;
    m_dark = dark;
    const QPalette colours = palette(dark);
    QApplication::setPalette(colours);
    // Tooltips keep a palette of their own.
    QToolTip::setPalette(colours);
    // Qt hands the change to the open windows through a posted event: hand it on now, so that
    // whatever is open redraws at once, not only once control is back in the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::ApplicationPaletteChange);
}

QPalette ApplicationAppearance::palette(bool dark)
{
    const QColor canvas = Theme::canvas().resolve(dark);
    // Buttons, pickers and fields draw an opaque face: the surfaces they stand on are translucent.
    const QColor field = Theme::fieldFill(dark);
    const QColor primary = Typography::primaryText().resolve(dark);
    // From the button and window colours Qt derives the bevel shades (light, mid, dark, shadow)
    // that styles draw frames, scroll bars and separators with.
    QPalette colours(field, canvas);
    colours.setColor(QPalette::Window, canvas);
    colours.setColor(QPalette::WindowText, primary);
    colours.setColor(QPalette::Base, field);
    colours.setColor(QPalette::AlternateBase, field);
    colours.setColor(QPalette::Text, primary);
    colours.setColor(QPalette::Button, field);
    colours.setColor(QPalette::ButtonText, primary);
    colours.setColor(QPalette::PlaceholderText, Typography::placeholderText().resolve(dark));
    // The accent marks what is chosen: the current item of a menu or list, selected text.
    colours.setColor(QPalette::Highlight, Theme::lime());
    colours.setColor(QPalette::HighlightedText, Theme::ink());
    colours.setColor(QPalette::ToolTipBase, field);
    colours.setColor(QPalette::ToolTipText, primary);
    const QColor inactive = Typography::tertiaryText().resolve(dark);
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        colours.setColor(QPalette::Disabled, role, inactive);
    return colours;
}
