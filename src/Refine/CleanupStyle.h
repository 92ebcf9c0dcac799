#pragma once

#include <QList>
#include <QString>

#include <optional>

/// A named rewrite instruction for the language model. An empty instruction (the standard style)
/// means no rewrite. Four styles are built in; the user's own are stored as JSON under the
/// `customCleanupStyles` setting.
struct CleanupStyle
{
    QString id;
    QString name;
    QString instruction;
    bool isBuiltIn = false;

    bool operator==(const CleanupStyle &) const = default;

    /// "standard", "concise", "email" and "bullets", in this order.
    static const QList<CleanupStyle> &builtIns();
    /// The first built-in: no instruction.
    static CleanupStyle standard();

    /// The stored custom styles, read anew on every call. Missing or undecodable data (malformed JSON,
    /// an object lacking a key or holding a value of the wrong type) gives no styles at all, silently;
    /// the stored data is left as it is.
    static QList<CleanupStyle> customs();

    /// Stores the list as the custom styles, replacing the previous value.
    static void saveCustoms(const QList<CleanupStyle> &styles);

    /// The built-in, then custom, style with exactly this id; the standard style for an absent id or
    /// one that names no style.
    static CleanupStyle style(const std::optional<QString> &id);
};

size_t qHash(const CleanupStyle &style, size_t seed = 0) noexcept;
