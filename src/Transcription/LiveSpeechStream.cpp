#include "Transcription/LiveSpeechStream.h"

#include "Platform/LocalizedError.h"
#include "Platform/SpeechRun.h"
#include "Transcription/BufferConverter.h"

#include <QtConcurrent/QtConcurrentRun>

LiveSpeechStream::LiveSpeechStream(std::unique_ptr<SpeechRun> run, std::unique_ptr<BufferConverter> converter,
                                   QString localeIdentifier)
    : m_run(std::move(run))
    , m_converter(std::move(converter))
    , m_localeIdentifier(std::move(localeIdentifier))
{
}

LiveSpeechStream::~LiveSpeechStream() = default;

void LiveSpeechStream::feed(const AudioPCMBufferPtr &buffer)
{
    std::lock_guard lock(m_lock);
    AudioPCMBufferPtr converted;
    try {
        converted = m_converter->convert(buffer);
    } catch (const LocalizedError &) {
        return; // a buffer that cannot be converted is dropped
    }
    if (converted)
        m_run->append(converted);
}

QFuture<QString> LiveSpeechStream::finish()
{
    // The run is shared with the task so the stream may be dropped before the result arrives.
    return QtConcurrent::run([run = m_run] { return run->finishThroughEndOfInput().join(QString()); });
}

void LiveSpeechStream::cancel()
{
    m_run->cancel();
}
