#pragma once

#include <QList>
#include <QString>

#include <optional>

class Settings;

/// The user's window-appearance choice, stored under `appearanceMode` by its raw value.
enum class AppearanceMode {
    light,  ///< "light"
    dark,   ///< "dark"
    system, ///< "system": follows the desktop's colour scheme
};

/// Every case, in the order the settings page offers them.
QList<AppearanceMode> allAppearanceModes();
QString rawValue(AppearanceMode mode);
/// The case for "light", "dark" or "system"; nothing for any other text.
std::optional<AppearanceMode> appearanceModeFromRawValue(const QString &raw);

/// The stored choice, read afresh: "light" and "system" as such, anything else (never set, "Light",
/// "auto") dark.
AppearanceMode currentAppearanceMode();
AppearanceMode currentAppearanceMode(const Settings &settings);
