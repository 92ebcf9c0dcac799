/*
 * Formats audio formats and floats for the engine's log lines.
 */
#include "Transcription/EngineText.h"

#include <charconv>

namespace EngineText {

QString describe(const AudioFormat &format)
{
    return QString::number(format.channelCount) + QStringLiteral(" ch, ") + QString::number(format.sampleRate, 'f', 0)
           + QStringLiteral(" Hz, Float32");
}

QString decimal(float value)
{
    char text[32];
    // to_chars without a format gives the shortest text that reads back as the same float. ".0" is
    // added only when there is no point, exponent or 'n' (as in inf or nan), so 1.0f becomes
    // "1.0".
    const std::to_chars_result result = std::to_chars(text, text + sizeof text, value);
    QString out = QString::fromLatin1(text, int(result.ptr - text));
    if (!out.contains(QLatin1Char('.')) && !out.contains(QLatin1Char('e')) && !out.contains(QLatin1Char('n')))
        out += QStringLiteral(".0");
    return out;
}

} // namespace EngineText
