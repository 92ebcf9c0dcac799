/*
 * Gives each MainSection its stored key, sidebar title and symbol name through switches over every
 * enumerator. `fromRawValue` inverts `rawValue` by scanning `allCases`, so a section must appear
 * in that list to be parsed back.
 */
#include "Main/Page/MainSection.h"

namespace MainSections {

const QList<MainSection> &allCases()
{
    // A function-local static, built once on the first call; every caller shares this one list by
    // reference. A new section left out here is still drawn by the switches, but `fromRawValue`
    // can never return it.
    static const QList<MainSection> cases{MainSection::dashboard, MainSection::history, MainSection::dictionary,
                                          MainSection::coach,     MainSection::topics,  MainSection::settings};
    return cases;
}

QString rawValue(MainSection section)
{
    switch (section) {
    case MainSection::dashboard: return QStringLiteral("dashboard");
    case MainSection::history: return QStringLiteral("history");
    case MainSection::dictionary: return QStringLiteral("dictionary");
    case MainSection::coach: return QStringLiteral("coach");
    case MainSection::topics: return QStringLiteral("topics");
    case MainSection::settings: return QStringLiteral("settings");
    }
    // Reached only for a value outside the six enumerators, such as an integer cast to
    // MainSection.
    return {};
}

std::optional<MainSection> fromRawValue(const QString &raw)
{
    for (const MainSection section : allCases()) {
        // A linear scan over six entries; QString equality is case-sensitive, so "History" does
        // not match "history".
        if (rawValue(section) == raw)
            return section;
    }
    return std::nullopt;
}

QString title(MainSection section)
{
    switch (section) {
    case MainSection::dashboard: return QStringLiteral("Dashboard");
    case MainSection::history: return QStringLiteral("History");
    case MainSection::dictionary: return QStringLiteral("Dictionary");
    case MainSection::coach: return QStringLiteral("Coach");
    case MainSection::topics: return QStringLiteral("Topics");
    case MainSection::settings: return QStringLiteral("Settings");
    }
    // Same fallback as `rawValue`: an out-of-range value gets an empty title.
    return {};
}

QString symbol(MainSection section)
{
    switch (section) {
    case MainSection::dashboard: return QStringLiteral("house.fill");
    case MainSection::history: return QStringLiteral("clock.arrow.circlepath");
    case MainSection::dictionary: return QStringLiteral("character.book.closed.fill");
    case MainSection::coach: return QStringLiteral("trophy.fill");
    case MainSection::topics: return QStringLiteral("number");
    case MainSection::settings: return QStringLiteral("gearshape.fill");
    }
    // Same fallback: an out-of-range value gets an empty symbol name.
    return {};
}

} // namespace MainSections
