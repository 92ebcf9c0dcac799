/*
 * Fits the on-device engine to the dictation controller's interface. Each call forwards to the
 * engine unchanged, except that a started stream is wrapped so the controller only ever sees the
 * abstract stream type.
 */
#include "Capture/Dictation/SpeechEngineAdapter.h"

#include "App/Async/Chain.h"
#include "Transcription/LiveSpeechStream.h"

namespace {

// Forwards every stream call to the engine's stream it holds, adding no locking or state of its
// own.
class StreamAdapter : public DictationStream
{
public:
    explicit StreamAdapter(AppleSpeechEngine::StreamPtr stream)
        : m_stream(std::move(stream))
    {
    }

    QString localeIdentifier() const override { return m_stream->localeIdentifier(); }
    void feed(const AudioPCMBufferPtr &buffer) override { m_stream->feed(buffer); }
    QFuture<QString> finish() override { return m_stream->finish(); }
    void cancel() override { m_stream->cancel(); }

private:
    AppleSpeechEngine::StreamPtr m_stream;
};

} // namespace

SpeechEngineAdapter::SpeechEngineAdapter(SpeechPlatform platform)
    : m_engine(std::move(platform))
{
}

QFuture<bool> SpeechEngineAdapter::needsDownload(const QString &localeIdentifier)
{
    return m_engine.needsDownload(localeIdentifier);
}

QFuture<void> SpeechEngineAdapter::prepare(const QString &localeIdentifier)
{
    return m_engine.prepare(localeIdentifier);
}

QFuture<std::shared_ptr<DictationStream>> SpeechEngineAdapter::beginStream(const QString &localeIdentifier,
                                                                           const QStringList &contextualTerms)
{
    // The lambda casts to the abstract pointer type on purpose, so the chained future is typed as
    // the interface declares and not as the adapter class.
    return Async::chain(m_engine.beginStream(localeIdentifier, contextualTerms),
                        [](const AppleSpeechEngine::StreamPtr &stream) {
                            return std::shared_ptr<DictationStream>(std::make_shared<StreamAdapter>(stream));
                        });
}

QFuture<TranscriptionResult> SpeechEngineAdapter::transcribe(const Recording &recording,
                                                             const QString &localeIdentifier)
{
    return m_engine.transcribe(recording, localeIdentifier);
}
