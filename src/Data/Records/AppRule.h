#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

/// One per-application override: a row of table `appRules`. An absent override means the global
/// setting applies.
struct AppRule
{
    QString id;
    QString bundleId;
    QString appName;
    std::optional<bool> cleanupOverride;
    std::optional<QString> languageOverride;
    QDateTime createdAt;
    std::optional<QString> styleOverride;

    bool operator==(const AppRule &) const = default;
};
