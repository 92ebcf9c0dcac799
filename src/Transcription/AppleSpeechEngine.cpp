/*
 * Turns speech into text on worker threads. Each public operation copies the platform into a
 * QtConcurrent task and builds a throwaway engine from that copy to resolve the locale, so the
 * tasks never touch `this` and the engine may be destroyed while they run. The shared path is:
 * resolve the locale, load the model if it is not loaded, check the audio format, then start a
 * run. prepare stops after loading and only logs. beginStream hands the run and a converter to a
 * live stream. transcribe converts every recorded buffer, appends it to the run, then finishes the
 * run and joins the text.
 */
#include "Transcription/AppleSpeechEngine.h"

#include "App/Base/Log.h"
#include "Platform/PlatformError.h"
#include "Transcription/BufferConverter.h"
#include "Transcription/EngineText.h"
#include "Transcription/LiveSpeechStream.h"
#include "Transcription/LocaleIdentifier.h"
#include "Transcription/TranscriptionError.h"

#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>

namespace {

void log(const QString &line)
{
    Log::shared().append(line);
}

// Throws when the platform has no recogniser, so callers below can hold a plain reference instead
// of checking for null.
SpeechService &service(const SpeechPlatform &platform)
{
    if (!platform.speech)
        throw PlatformError(QStringLiteral("No speech recogniser is available."));
    return *platform.speech;
}

} // namespace

AppleSpeechEngine::AppleSpeechEngine()
    : AppleSpeechEngine(SpeechPlatform::shared())
{
}

AppleSpeechEngine::AppleSpeechEngine(SpeechPlatform platform)
    : m_platform(std::move(platform))
{
}

AppleSpeechEngine::~AppleSpeechEngine() = default;

// Every supported locale is tried for an exact BCP-47 match before any is tried for its language
// code. For "en_GB" over [en-US, en-GB], the first pass picks en-GB; over [en-US] alone, the
// second pass falls back to en-US. When ICU cannot read the identifier, the BCP-47 form is empty
// and only the language-code pass runs.
std::optional<SpeechLocale> AppleSpeechEngine::resolveSupportedLocale(const QString &identifier,
                                                                      const QList<SpeechLocale> &supported)
{
    const QString bcp47 = LocaleIdentifier::bcp47(identifier);
    if (!bcp47.isEmpty()) {
        for (const SpeechLocale &locale : supported) {
            if (locale.bcp47 == bcp47)
                return locale;
        }
    }
    const QString code = LocaleIdentifier::languageCode(identifier);
    if (!code.isEmpty()) {
        for (const SpeechLocale &locale : supported) {
            if (locale.languageCode == code)
                return locale;
        }
    }
    return std::nullopt;
}

std::optional<SpeechLocale> AppleSpeechEngine::resolveSupportedLocale(const QString &identifier) const
{
    // With no recogniser this returns nothing rather than throwing, so prepare can log a skip
    // where the other operations report an unsupported locale.
    if (!m_platform.speech)
        return std::nullopt;
    return resolveSupportedLocale(identifier, m_platform.speech->supportedLocales());
}

QFuture<void> AppleSpeechEngine::prepare(const QString &localeIdentifier)
{
    // Both the platform and the identifier are captured by value, so the task owns everything it
    // uses.
    return QtConcurrent::run([platform = m_platform, id = localeIdentifier] {
        const std::optional<SpeechLocale> locale = AppleSpeechEngine(platform).resolveSupportedLocale(id);
        if (!locale) {
            log(QStringLiteral("engine: prewarm skipped, locale ") + id + QStringLiteral(" unsupported"));
            return;
        }
        try {
            // `platform.speech` is non-null here, because resolving the locale returned a value
            // only when a recogniser exists.
            if (!platform.speech->isLoaded(*locale)) {
                log(QStringLiteral("engine: prewarm loading speech model for ") + locale->identifier);
                platform.speech->load(*locale);
                log(QStringLiteral("engine: prewarm model load finished"));
            } else {
                log(QStringLiteral("engine: prewarm, model already loaded for ") + locale->identifier);
            }
        } catch (const LocalizedError &error) {
            log(QStringLiteral("engine: prewarm failed, ") + error.localizedDescription());
        }
    });
}

QFuture<bool> AppleSpeechEngine::needsDownload(const QString &)
{
    // Ready at once, with no worker thread started.
    return QtFuture::makeReadyFuture(false);
}

QFuture<AppleSpeechEngine::StreamPtr> AppleSpeechEngine::beginStream(const QString &localeIdentifier,
                                                                     const QStringList &contextualTerms)
{
    return QtConcurrent::run([platform = m_platform, id = localeIdentifier, terms = contextualTerms] {
        const std::optional<SpeechLocale> locale = AppleSpeechEngine(platform).resolveSupportedLocale(id);
        // The exceptions thrown in this task become the failure of the returned future.
        if (!locale)
            throw TranscriptionError::unsupportedLocale(id);
        SpeechService &speech = service(platform);
        if (!speech.isLoaded(*locale)) {
            log(QStringLiteral("engine: loading speech model for ") + locale->identifier);
            speech.load(*locale);
        }
        const AudioFormat format = speech.audioFormat(*locale);
        if (!format.isValid())
            throw TranscriptionError::noAudioFormat();
        std::unique_ptr<SpeechRun> run = speech.startRun(*locale);
        if (!terms.isEmpty()) {
            // Vocabulary hints are best effort: a rejection is logged and the run is still used.
            // `used` being false means the recogniser accepted the call but takes no hints.
            try {
                const bool used = run->setContextualStrings(terms);
                log(QStringLiteral("engine: ") + QString::number(terms.size())
                    + (used ? QStringLiteral(" contextual terms set")
                            : QStringLiteral(" contextual terms ignored, the recogniser takes no vocabulary hints")));
            } catch (const LocalizedError &error) {
                log(QStringLiteral("engine: contextual terms rejected, ") + error.localizedDescription());
            }
        }
        // The stream takes ownership of the run and gets its own converter for the same target
        // format, which it uses as buffers are fed.
        return std::make_shared<Stream>(std::move(run), std::make_unique<BufferConverter>(format, platform.converters),
                                        locale->identifier);
    });
}

QFuture<TranscriptionResult> AppleSpeechEngine::transcribe(const Recording &recording, const QString &localeIdentifier)
{
    // The recording is captured by copy, so its buffers outlive the caller's object.
    return QtConcurrent::run([platform = m_platform, recording, id = localeIdentifier] {
        log(QStringLiteral("engine: resolving locale for ") + id);
        const std::optional<SpeechLocale> locale = AppleSpeechEngine(platform).resolveSupportedLocale(id);
        if (!locale) {
            log(QStringLiteral("engine: locale ") + id + QStringLiteral(" unsupported"));
            throw TranscriptionError::unsupportedLocale(id);
        }
        log(QStringLiteral("engine: using locale ") + locale->identifier);
        SpeechService &speech = service(platform);
        if (!speech.isLoaded(*locale)) {
            log(QStringLiteral("engine: loading speech model for ") + locale->identifier);
            speech.load(*locale);
            log(QStringLiteral("engine: model load finished"));
        } else {
            log(QStringLiteral("engine: model already loaded"));
        }
        const AudioFormat format = speech.audioFormat(*locale);
        if (!format.isValid()) {
            log(QStringLiteral("engine: no compatible audio format"));
            throw TranscriptionError::noAudioFormat();
        }
        log(QStringLiteral("engine: analyzer format ") + EngineText::describe(format));
        const std::unique_ptr<SpeechRun> run = speech.startRun(*locale);
        log(QStringLiteral("engine: analyzer started"));

        // Buffers that convert to nothing are skipped. A PlatformError from convert is not caught
        // here, so it fails the whole transcription.
        BufferConverter converter(format, platform.converters);
        // Holds the converted buffers only so the log line below can report their count and peak.
        QList<AudioPCMBufferPtr> kept;
        for (const AudioPCMBufferPtr &buffer : recording.buffers) {
            AudioPCMBufferPtr converted = converter.convert(buffer); // an error ends the transcription
            if (!converted)
                continue;
            run->append(converted);
            kept.append(converted);
        }
        log(QStringLiteral("engine: yielded ") + QString::number(kept.size()) + QStringLiteral(" of ")
            + QString::number(recording.buffers.size()) + QStringLiteral(" buffers, converted peak ")
            + EngineText::decimal(peakLevel(kept)));
        // Segments are joined with no separator and then trimmed. For example, ["hello", " world
        // "] gives "hello world". An all-space result counts as empty.
        const QString text = run->finishThroughEndOfInput().join(QString()).trimmed();
        log(QStringLiteral("engine: finalize returned"));
        log(QStringLiteral("engine: result length ") + QString::number(text.size()));
        if (text.isEmpty())
            throw TranscriptionError::emptyResult();
        return TranscriptionResult{text, locale->identifier};
    });
}
