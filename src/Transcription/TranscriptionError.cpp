/*
 * Builds the speech engine's error values. Each factory fixes a code, and only unsupportedLocale
 * carries an identifier. The constructor renders the description to UTF-8 once, so what() can
 * return a pointer that stays valid for the error's lifetime.
 */
#include "Transcription/TranscriptionError.h"

TranscriptionError::TranscriptionError(Code code, QString identifier)
    : m_code(code)
    , m_identifier(std::move(identifier))
{
    // Kept as a member because what() returns a raw pointer that must stay valid after the call
    // returns.
    m_utf8 = errorDescription().toUtf8();
}

TranscriptionError TranscriptionError::unsupportedLocale(const QString &identifier)
{
    return TranscriptionError(Code::unsupportedLocale, identifier);
}

TranscriptionError TranscriptionError::noAudioFormat()
{
    return TranscriptionError(Code::noAudioFormat, {});
}

TranscriptionError TranscriptionError::emptyResult()
{
    return TranscriptionError(Code::emptyResult, {});
}

TranscriptionError TranscriptionError::noAudioTrack()
{
    return TranscriptionError(Code::noAudioTrack, {});
}

QString TranscriptionError::errorDescription() const
{
    switch (m_code) {
    case Code::unsupportedLocale:
        // Only this case uses m_identifier, inserted exactly as the caller passed it.
        return QStringLiteral("The language ") + m_identifier
               + QStringLiteral(" is not supported by the speech engine on this computer.");
    case Code::noAudioFormat: return QStringLiteral("The speech engine did not offer a usable audio format.");
    case Code::emptyResult: return QStringLiteral("No speech was recognised in the recording.");
    case Code::noAudioTrack: return QStringLiteral("That file has no audio to transcribe.");
    }
    // Reached only if m_code holds a value outside the enumeration.
    return {};
}
