#include "Data/Records/RecordId.h"

#include <QRegularExpression>
#include <QUuid>

namespace RecordId {

QString make()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

bool isWellFormed(const QString &id)
{
    // Anchored on the whole text: "$" alone would also match before a final newline.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QStringLiteral("[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}")));
    return pattern.match(id).hasMatch();
}

} // namespace RecordId
