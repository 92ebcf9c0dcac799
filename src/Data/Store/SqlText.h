#pragma once

#include <QString>

#include <initializer_list>
#include <string>

/// The text the store hands SQLite: statements put together from the column lists, and values as
/// the UTF-8 bytes SQLite keeps.
namespace SqlText {

inline std::string utf8(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), size_t(bytes.size()));
}

inline std::string sql(std::initializer_list<const char *> parts)
{
    std::string s;
    for (const char *p : parts)
        s += p;
    return s;
}

} // namespace SqlText
