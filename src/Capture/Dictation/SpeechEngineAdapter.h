/*
 * Declares the speech engine the dictation controller runs on: a thin adapter over one engine
 * instance it holds by value.
 */
#pragma once

#include "Capture/Dictation/DictationSpeech.h"
#include "Transcription/AppleSpeechEngine.h"

/// The dictation controller's speech engine: the real on-device engine and its live streams.
class SpeechEngineAdapter : public DictationSpeech
{
public:
    // Leaves the engine default-constructed; the other constructor moves the given platform into
    // it.
    SpeechEngineAdapter() = default;
    explicit SpeechEngineAdapter(SpeechPlatform platform);

    QFuture<bool> needsDownload(const QString &localeIdentifier) override;
    QFuture<void> prepare(const QString &localeIdentifier) override;
    QFuture<std::shared_ptr<DictationStream>> beginStream(const QString &localeIdentifier,
                                                          const QStringList &contextualTerms) override;
    QFuture<TranscriptionResult> transcribe(const Recording &recording, const QString &localeIdentifier) override;

private:
    AppleSpeechEngine m_engine;
};
