#pragma once

#include "Data/Records/Recording.h"
#include "Transcription/TranscriptionResult.h"

#include <QFuture>
#include <QString>

/// A speech engine: transcribes a finished recording in one language.
class TranscriptionEngine
{
public:
    virtual ~TranscriptionEngine() = default;

    /// Transcribes the whole recording. The future fails with TranscriptionError or PlatformError.
    virtual QFuture<TranscriptionResult> transcribe(const Recording &recording, const QString &localeIdentifier) = 0;
};
