// File transcription: the first audio track of a local audio or video file, decoded by the
// desktop's media reader (FFmpeg here) and recognised in one run.

#include "Transcription/AppleSpeechEngine.h"

#include "App/Base/Log.h"
#include "Platform/LocalizedError.h"
#include "Platform/PlatformError.h"
#include "Transcription/BufferConverter.h"
#include "Transcription/TranscriptionError.h"

#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>

namespace {

// The reader decodes far faster than speech is recognised; without a bound the whole decoded file
// would wait in memory. Half a minute keeps the recogniser busy at a few megabytes.
constexpr double maxBacklogSeconds = 30;

// No recogniser works below telephone quality; converting a lower rate up to the recogniser's
// would only spend minutes making silence out of nothing.
constexpr double lowestUsableSampleRate = 8000;

} // namespace

QFuture<TranscriptionResult> AppleSpeechEngine::transcribeFile(const QString &path, const QString &localeIdentifier,
                                                               ProgressHandler progress)
{
    return QtConcurrent::run([platform = m_platform, path, id = localeIdentifier, progress = std::move(progress)] {
        const auto report = [&progress](double fraction) {
            if (progress)
                progress(fraction);
        };
        const std::optional<SpeechLocale> locale = AppleSpeechEngine(platform).resolveSupportedLocale(id);
        if (!locale)
            throw TranscriptionError::unsupportedLocale(id);
        if (!platform.mediaReaders || !platform.speech)
            throw PlatformError(QStringLiteral("Media files cannot be read on this system."));

        const std::unique_ptr<MediaFileReader> reader = platform.mediaReaders();
        reader->open(path);
        if (!reader->hasAudioTrack())
            throw TranscriptionError::noAudioTrack();
        const std::optional<double> duration = reader->duration();

        SpeechService &speech = *platform.speech;
        if (!speech.isLoaded(*locale)) {
            Log::shared().append(QStringLiteral("engine: file, loading speech model for ") + locale->identifier);
            speech.load(*locale);
        }
        const AudioFormat format = speech.audioFormat(*locale);
        if (!format.isValid())
            throw TranscriptionError::noAudioFormat();
        const std::unique_ptr<SpeechRun> run = speech.startRun(*locale);

        try {
            reader->startReading();
        } catch (const LocalizedError &) {
            throw TranscriptionError::noAudioFormat();
        }
        BufferConverter converter(format, platform.converters);
        while (std::optional<MediaFileReader::Chunk> chunk = reader->readNext()) {
            if (!chunk->buffer || chunk->buffer->frameLength() <= 0)
                continue;
            if (chunk->buffer->format.sampleRate < lowestUsableSampleRate)
                throw TranscriptionError::noAudioFormat();
            AudioPCMBufferPtr converted;
            try {
                converted = converter.convert(chunk->buffer);
            } catch (const LocalizedError &) {
                continue;
            }
            if (!converted)
                continue;
            run->append(converted);
            run->waitForBacklogBelow(maxBacklogSeconds);
            if (duration && *duration > 0 && std::isfinite(*duration) && chunk->presentationTime)
                report(std::clamp(*chunk->presentationTime / *duration, 0.0, 1.0));
        }
        if (const std::optional<QString> failure = reader->failure())
            throw PlatformError(*failure);
        const QString text = run->finishThroughEndOfInput().join(QString()).trimmed();
        report(1.0);
        if (text.isEmpty())
            throw TranscriptionError::emptyResult();
        return TranscriptionResult{text, locale->identifier};
    });
}
