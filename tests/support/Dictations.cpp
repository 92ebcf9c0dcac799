#include "support/Dictations.h"

#include "Data/Records/RecordId.h"

#include <QRegularExpression>

#include <QStringList>

namespace Dictations {

DictationSession make(const QString &raw, const QString &cleaned, const QDateTime &createdAt)
{
    DictationSession s;
    s.id = RecordId::make();
    s.createdAt = createdAt.isValid() ? createdAt : QDateTime(QDate(2026, 1, 15), QTime(12, 0), Qt::UTC);
    s.rawText = raw;
    s.cleanedText = cleaned.isEmpty() ? raw : cleaned;
    s.wordCount = s.cleanedText.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts).size();
    s.language = QStringLiteral("en_US");
    s.engine = QStringLiteral("apple");
    return s;
}

QString padding(int count, int from)
{
    QStringList words;
    for (int i = 0; i < count; ++i)
        words.append(QStringLiteral("w") + QString::number(from + i));
    return words.join(u' ');
}

CommunicationScore scoreWithValues(const QList<int> &values, int overall)
{
    CommunicationScore score;
    const QList<CommDimension> all = CommDimensions::allCases();
    for (qsizetype i = 0; i < values.size() && i < all.size(); ++i)
        score.dimensions.append(DimensionScore{all[i], values[i], std::nullopt, QString()});
    score.overall = overall;
    score.sessions = 1;
    return score;
}

} // namespace Dictations
