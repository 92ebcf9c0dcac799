#pragma once

#include <QHashFunctions>
#include <QString>

/// One entry of a language picker.
struct LanguageOption
{
    QString id;    ///< BCP-47 identifier ("en-US"), or "auto" for the automatic choice
    QString label; ///< display name

    bool operator==(const LanguageOption &) const = default;
};

inline size_t qHash(const LanguageOption &option, size_t seed = 0)
{
    return qHashMulti(seed, option.id, option.label);
}
