#pragma once

#include "Data/Records/Recording.h"
#include "Platform/AudioBuffer.h"

#include <QString>

#include <functional>
#include <optional>

/// The microphone recorder as the dictation controller drives it. Called on the GUI thread; the sink
/// runs on the recorder's feed queue and must never wait for the GUI thread.
class DictationRecorder
{
public:
    using Sink = std::function<void(const AudioPCMBufferPtr &)>;

    virtual ~DictationRecorder() = default;

    /// Starts a new recording; false with the reason in `error` when it cannot.
    virtual bool start(QString *error) = 0;
    /// Sets the live consumer; it first receives every buffer captured so far, then each later one.
    virtual void attachSink(Sink sink) = 0;
    /// Ends the recording once the sink holds every buffer; nothing when no audio was captured.
    virtual std::optional<Recording> stop() = 0;
};
