#pragma once

#include "Platform/SpeechPlatform.h"
#include "Transcription/TranscriptionEngine.h"

#include <QFuture>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class LiveSpeechStream;

/// `AppleSpeechEngine` is the product's fixed name for its on-device speech engine; on this desktop
/// the recogniser under it is PocketSphinx, reached through SpeechService.
///
/// Turns speech into text with the on-device recogniser: resolves locales, loads speech
/// models ahead of use, runs live streams fed while the user speaks, and transcribes whole
/// recordings and media files. Every operation runs off the calling thread and keeps no state
/// between calls; the engine may be destroyed while its futures are still running.
///
/// Futures fail with TranscriptionError or with the platform's PlatformError, passed on unchanged.
class AppleSpeechEngine : public TranscriptionEngine
{
public:
    using Stream = LiveSpeechStream;
    using StreamPtr = std::shared_ptr<Stream>;
    /// Gets the fraction done, 0 to 1, on the engine's worker thread.
    using ProgressHandler = std::function<void(double)>;

    /// An engine over SpeechPlatform::shared().
    AppleSpeechEngine();
    explicit AppleSpeechEngine(SpeechPlatform platform);
    ~AppleSpeechEngine() override;

    /// The supported locale for an identifier: the first with the same BCP-47 identifier, else the
    /// first with the same language code, else nothing. Quick: the recogniser only lists its models.
    std::optional<SpeechLocale> resolveSupportedLocale(const QString &identifier) const;
    static std::optional<SpeechLocale> resolveSupportedLocale(const QString &identifier,
                                                              const QList<SpeechLocale> &supported);

    /// Installs the locale's model when it is missing. Never fails; outcomes are logged.
    QFuture<void> prepare(const QString &localeIdentifier);

    /// Whether the locale is supported and its model still has to be downloaded: never here, as a
    /// locale counts as supported only once its model files are installed on this machine. Loading
    /// them into memory (`prepare`) is no download, so it shows the user nothing.
    QFuture<bool> needsDownload(const QString &localeIdentifier);

    /// Opens a live run with the caller's vocabulary hints.
    QFuture<StreamPtr> beginStream(const QString &localeIdentifier, const QStringList &contextualTerms);

    /// Batch transcription of a finished recording.
    QFuture<TranscriptionResult> transcribe(const Recording &recording, const QString &localeIdentifier) override;

    /// Transcribes the first audio track of a local audio or video file, reporting progress.
    QFuture<TranscriptionResult> transcribeFile(const QString &path, const QString &localeIdentifier,
                                                ProgressHandler progress);

private:
    SpeechPlatform m_platform;
};
