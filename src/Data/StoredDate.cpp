/*
 * Converts dates to and from the store's UTC text, reading it with or without milliseconds.
 */
#include "Data/StoredDate.h"


namespace StoredDate {

namespace {
const QString kFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz");
}

QString toText(const QDateTime &date)
{
    return date.toUTC().toString(kFormat);
}

QDateTime fromText(const QString &text)
{
    QDateTime d = QDateTime::fromString(text, kFormat);
    if (!d.isValid()) {
        // Tolerate a stored value without milliseconds.
        d = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    if (!d.isValid())
        return {};
    // The text carries no zone, so the parsed time is marked UTC, matching toText.
    d.setTimeSpec(Qt::UTC);
    return d;
}

} // namespace StoredDate
