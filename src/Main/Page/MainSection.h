#pragma once

#include <QList>
#include <QString>

#include <optional>

/// The six pages of the main window, in sidebar order.
enum class MainSection { dashboard, history, dictionary, coach, topics, settings };

namespace MainSections {

/// Every page in declaration order (the sidebar rows and the page stack follow it).
const QList<MainSection> &allCases();
/// "dashboard", "history", ...
QString rawValue(MainSection section);
/// Exactly one of the six raw values (case-sensitive); anything else gives none.
std::optional<MainSection> fromRawValue(const QString &raw);
/// The sidebar label, shown verbatim.
QString title(MainSection section);
/// The symbol name of the sidebar row.
QString symbol(MainSection section);

} // namespace MainSections
