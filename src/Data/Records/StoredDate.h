#pragma once

#include <QByteArrayView>
#include <QDateTime>
#include <QString>

/// Dates in the database: UTC text "yyyy-MM-dd HH:mm:ss.SSS". The fixed width makes text order
/// time order, so filters bind dates in the same form.
namespace StoredDate {

QString toText(const QDateTime &date);
/// An invalid QDateTime when the text is not in the stored form.
QDateTime fromText(const QString &text);
/// The same from the UTF-8 bytes of the text, as the database hands them out.
QDateTime fromText(QByteArrayView utf8);

} // namespace StoredDate
