#pragma once

#include <QString>

namespace TestSupport {

/// The root of the source tree (for fixtures).
QString sourceDir();
/// This test's private folder, created on demand.
QString testHome();
/// Reads a whole file as UTF-8 text; empty when it cannot.
QString readText(const QString &path);

} // namespace TestSupport
