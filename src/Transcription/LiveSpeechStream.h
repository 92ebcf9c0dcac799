#pragma once

#include "Platform/AudioBuffer.h"

#include <QFuture>
#include <QString>

#include <memory>
#include <mutex>

class BufferConverter;
class SpeechRun;

/// One live recognition run for one locale over the desktop's recogniser (a PocketSphinx run
/// here), opened by AppleSpeechEngine::beginStream() as its `Stream`. The recogniser decodes on a
/// worker thread as buffers arrive, so finish() only waits for the audio still queued and the end
/// of the last utterance.
class LiveSpeechStream : public std::enable_shared_from_this<LiveSpeechStream>
{
public:
    LiveSpeechStream(std::unique_ptr<SpeechRun> run, std::unique_ptr<BufferConverter> converter,
                     QString localeIdentifier);
    ~LiveSpeechStream();

    /// Converts and queues one captured buffer; a buffer that cannot be converted, or converts to
    /// nothing, is dropped. Synchronous, never waits for recognition. Called on the recorder's feed
    /// queue.
    void feed(const AudioPCMBufferPtr &buffer);

    /// Ends the input and gives the joined final text, untrimmed (empty when nothing was heard).
    QFuture<QString> finish();

    /// Abandons the run.
    void cancel();

    /// The platform form of the resolved locale ("en_US").
    QString localeIdentifier() const { return m_localeIdentifier; }

private:
    const std::shared_ptr<SpeechRun> m_run;
    const std::unique_ptr<BufferConverter> m_converter;
    const QString m_localeIdentifier;
    std::mutex m_lock; // serializes feed(), which keeps the converter on one thread at a time
};
