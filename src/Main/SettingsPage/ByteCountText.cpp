/*
 * Turns a byte count into the text a user reads. Counts below a thousand read as whole bytes;
 * larger ones use decimal units of 1000, with KB whole, MB to one decimal and GB or TB to two.
 * number() rounds, formats in the user's locale and drops trailing zeros.
 */
#include "Main/SettingsPage/ByteCountText.h"

#include <QLocale>

#include <cmath>

namespace ByteCountText {

namespace {

QLocale numberLocale()
{
    // The C locale writes no group separators; read it as US English.
    const QLocale system = QLocale::system();
    return system.language() == QLocale::C ? QLocale(QLocale::English, QLocale::UnitedStates) : system;
}

QString number(double value, int decimals)
{
    const QLocale locale = numberLocale();
    const double factor = std::pow(10.0, decimals);
    const double rounded = std::round(value * factor) / factor;
    QString text = locale.toString(rounded, 'f', decimals);
    if (decimals > 0) {
        // "1.20" reads "1.2" and "1.00" reads "1".
        const QString point = locale.decimalPoint();
        while (text.endsWith(u'0') && text.contains(point))
            text.chop(1);
        if (text.endsWith(point))
            text.chop(point.size());
    }
    return text;
}

} // namespace

QString fileSize(qint64 bytes)
{
    // Zero and negative counts both read "Zero KB".
    if (bytes <= 0)
        return QStringLiteral("Zero KB");
    if (bytes == 1)
        return QStringLiteral("1 byte");
    if (bytes < 1000)
        return number(double(bytes), 0) + QStringLiteral(" bytes");
    struct Unit
    {
        double size;
        const char *name;
        int decimals;
    };
    static constexpr Unit units[] = {{1e3, "KB", 0}, {1e6, "MB", 1}, {1e9, "GB", 2}, {1e12, "TB", 2}};
    int index = 0;
    // Picks the largest unit the count reaches: 2,500,000 bytes stops at MB, because it is below
    // 1e9.
    while (index < 3 && double(bytes) >= units[index + 1].size)
        ++index;
    // 999,999 bytes would read "1,000 KB": a value that rounds up to 1000 moves to the next unit.
    const double scale = std::pow(10.0, units[index].decimals);
    // 999,960,000 bytes is 999.96 MB, which rounds to 1000.0, so it moves to GB and reads "1 GB".
    if (index < 3 && std::round(double(bytes) / units[index].size * scale) / scale >= 1000)
        ++index;
    const Unit *unit = &units[index];
    return number(double(bytes) / unit->size, unit->decimals) + u' ' + QLatin1StringView(unit->name);
}

} // namespace ByteCountText
