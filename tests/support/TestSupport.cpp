/*
 * Finds the source tree and the test's home folder from environment variables, and reads fixture
 * files as text.
 */
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>

namespace TestSupport {

QString sourceDir()
{
    return qEnvironmentVariable("QUILLET_SOURCE_DIR");
}

QString testHome()
{
    QString home = qEnvironmentVariable("QUILLET_TEST_HOME");
    if (home.isEmpty())
        home = QDir::temp().filePath(QStringLiteral("quillet-test"));
    QDir().mkpath(home);
    return home;
}

QString readText(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

} // namespace TestSupport
