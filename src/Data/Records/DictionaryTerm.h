#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

/// One personal-dictionary entry: a row of table `dictionary`. Without a replacement the entry is a
/// vocabulary word (a recognition hint and a target of approximate matching).
struct DictionaryTerm
{
    QString id;
    QString term;
    std::optional<QString> replacement;
    QDateTime createdAt;
    QString source;
    qint64 useCount = 0;
    std::optional<QDateTime> lastUsedAt;

    bool operator==(const DictionaryTerm &) const = default;
};
