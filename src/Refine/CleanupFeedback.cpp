/*
 * Builds the short note shown after an insertion. A style rewrite reports the style name and the
 * raw and cleaned word counts. Plain cleanup compares the RefinerSupport filler counts and the
 * word counts of the raw and cleaned text, and reports only the differences worth mentioning.
 */
#include "Refine/CleanupFeedback.h"

#include "App/Base/Settings.h"
#include "Refine/RefinerSupport.h"

bool CleanupFeedback::isEnabled()
{
    return Settings::shared().boolValue(Settings::showCleanupFeedback);
}

int CleanupFeedback::wordCount(const QString &text)
{
    int count = 0;
    bool inWord = false;
    for (const QChar c : text) {
        const bool space = c.isSpace();
        // A word starts at each non-space character that follows whitespace or the start of the
        // text, so "  a  b " counts 2.
        if (!space && !inWord)
            ++count;
        inWord = !space;
    }
    return count;
}

std::optional<QString> CleanupFeedback::summary(const QString &raw, const QString &cleaned, bool styled,
                                                const QString &styleName)
{
    const int rawWords = wordCount(raw);
    const int cleanedWords = wordCount(cleaned);
    if (styled) {
        return QStringLiteral("Styled to ") + styleName + QStringLiteral(", ") + QString::number(rawWords)
               + QStringLiteral(" to ") + QString::number(cleanedWords) + QStringLiteral(" words");
    }
    // When cleanup adds fillers this is negative, and no filler part is reported.
    const int fillersCut = RefinerSupport::fillerCount(raw) - RefinerSupport::fillerCount(cleaned);
    const int wordsSaved = rawWords - cleanedWords;
    QStringList parts;
    if (fillersCut >= 1)
        parts.append(QString::number(fillersCut)
                     + (fillersCut == 1 ? QStringLiteral(" filler cut") : QStringLiteral(" fillers cut")));
    // A single saved word is not reported: 10 raw words cleaned to 9 gives no note unless a filler
    // was cut.
    if (wordsSaved >= 2)
        parts.append(QString::number(wordsSaved) + QStringLiteral(" words tighter"));
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(QStringLiteral(", "));
}
