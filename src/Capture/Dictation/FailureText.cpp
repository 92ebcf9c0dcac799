/*
 * Turns any captured exception into the two texts a failed dictation step reports: a user-facing
 * description and a plain form for the log. describe rethrows the pointer and fills both from
 * whichever catch clause matches, and plainForm spells a transcription error by its case name.
 */
#include "Capture/Dictation/FailureText.h"

#include "Platform/LocalizedError.h"
#include "Transcription/TranscriptionError.h"

namespace {

/// The error as its case is written, for the log (the summary shows the description instead).
QString plainForm(const TranscriptionError &e)
{
    // A code not listed here leaves the switch and falls back to the error's own message.
    switch (e.code()) {
    case TranscriptionError::Code::unsupportedLocale:
        return QStringLiteral("unsupportedLocale(\"") + e.identifier() + QStringLiteral("\")");
    case TranscriptionError::Code::noAudioFormat: return QStringLiteral("noAudioFormat");
    case TranscriptionError::Code::emptyResult: return QStringLiteral("emptyResult");
    case TranscriptionError::Code::noAudioTrack: return QStringLiteral("noAudioTrack");
    }
    return QString::fromUtf8(e.what());
}

} // namespace

FailureText FailureText::describe(std::exception_ptr error)
{
    FailureText text;
    // Catch clauses are tried in order, so a transcription error is read by its case before the
    // broader clauses can match it.
    try {
        std::rethrow_exception(error);
    } catch (const TranscriptionError &e) {
        text.emptyResult = e.code() == TranscriptionError::Code::emptyResult;
        text.description = e.errorDescription();
        text.plain = plainForm(e);
    } catch (const LocalizedError &e) {
        text.description = e.localizedDescription();
        text.plain = QString::fromUtf8(e.what());
    } catch (const std::exception &e) {
        text.description = QString::fromUtf8(e.what());
        text.plain = text.description;
    } catch (...) {
        text.description = QStringLiteral("unknown error");
        text.plain = text.description;
    }
    return text;
}
