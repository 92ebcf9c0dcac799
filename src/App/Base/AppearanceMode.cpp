/*
 * Maps the appearance choice to and from its stored text, and reads the current choice from
 * Settings. Any stored text that matches no case falls back to dark.
 */
#include "App/Base/AppearanceMode.h"

#include "App/Base/Settings.h"

QList<AppearanceMode> allAppearanceModes()
{
    return {AppearanceMode::light, AppearanceMode::dark, AppearanceMode::system};
}

QString rawValue(AppearanceMode mode)
{
    switch (mode) {
    case AppearanceMode::light: return QStringLiteral("light");
    case AppearanceMode::dark: return QStringLiteral("dark");
    case AppearanceMode::system: return QStringLiteral("system");
    }
    // Reached only for a value outside the three enumerators, such as one cast from an integer; it
    // gets the same text as the fallback.
    return QStringLiteral("dark");
}

std::optional<AppearanceMode> appearanceModeFromRawValue(const QString &raw)
{
    for (const AppearanceMode mode : allAppearanceModes()) {
        if (rawValue(mode) == raw)
            return mode;
    }
    return std::nullopt;
}

AppearanceMode currentAppearanceMode()
{
    return currentAppearanceMode(Settings::shared());
}

AppearanceMode currentAppearanceMode(const Settings &settings)
{
    const auto mode = appearanceModeFromRawValue(settings.stringValue(Settings::appearanceMode));
    return mode.value_or(AppearanceMode::dark);
}
