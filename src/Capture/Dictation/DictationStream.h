#pragma once

#include "Platform/AudioBuffer.h"

#include <QFuture>
#include <QString>

/// One live recognition run for one locale, held by the dictation controller for one dictation.
class DictationStream
{
public:
    virtual ~DictationStream() = default;

    virtual QString localeIdentifier() const = 0;
    /// Hands one captured buffer to the recogniser. Called on the recorder's feed queue; the stream
    /// converts under a lock of its own and drops a buffer it cannot convert.
    virtual void feed(const AudioPCMBufferPtr &buffer) = 0;
    /// Ends the input and gives the joined final text, untrimmed. Fails with the recogniser's error.
    /// GUI thread.
    virtual QFuture<QString> finish() = 0;
    /// Abandons the run. GUI thread.
    virtual void cancel() = 0;
};
