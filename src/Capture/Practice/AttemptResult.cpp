/*
 * Turns one recognised transcript and its recording time into an AttemptResult: the trimmed text,
 * its word, filler and sentence counts, the duration and a new random id.
 */
#include "Capture/Practice/AttemptResult.h"

#include "Data/Insights/TextMeasures.h"
#include "Refine/RefinerSupport.h"

AttemptResult AttemptResult::measure(const QString &transcript, double duration)
{
    AttemptResult result;
    result.transcript = transcript.trimmed();
    const QString &text = result.transcript;
    result.words = int(TextMeasures::wordCount(text));
    result.fillers = RefinerSupport::fillerCount(text);
    int sentences = 0;
    TextMeasures::forEachSentence(text, [&](QStringView piece, qsizetype) {
        if (!TextMeasures::trimmedSpacesAndTabs(piece).isEmpty())
            ++sentences;
    });
    // A non-empty text whose pieces hold only spaces and tabs, such as "...", still counts as one
    // sentence, while an empty text counts none.
    result.sentences = text.isEmpty() ? 0 : std::max(sentences, 1);
    result.durationSec = duration;
    result.id = QUuid::createUuid();
    return result;
}
