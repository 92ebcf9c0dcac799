#pragma once

#include <QString>

#include <optional>

class AppCatalog;

/// Which application had the user's attention when a dictation began: its identifier, its name and
/// the title of its focused window. Each field is absent when the desktop gives no value.
struct FrontContext
{
    std::optional<QString> bundleId;
    std::optional<QString> appName;
    std::optional<QString> windowTitle;

    /// The context now, from `catalog` (null gives an empty context). Synchronous, never fails; GUI
    /// thread.
    static FrontContext capture(AppCatalog *catalog);
};
