#pragma once

#include "Capture/Dictation/DictationStream.h"
#include "Data/Records/Recording.h"
#include "Transcription/TranscriptionResult.h"

#include <QFuture>
#include <QString>
#include <QStringList>

#include <memory>

/// The on-device speech engine as the dictation controller uses it. Every call is made on the GUI
/// thread; the futures finish there too.
class DictationSpeech
{
public:
    virtual ~DictationSpeech() = default;

    /// Whether the locale is supported and its model still has to be installed.
    virtual QFuture<bool> needsDownload(const QString &localeIdentifier) = 0;
    /// Installs (loads) the locale's model when missing; never fails.
    virtual QFuture<void> prepare(const QString &localeIdentifier) = 0;
    /// Opens a live run; fails with the engine's error.
    virtual QFuture<std::shared_ptr<DictationStream>> beginStream(const QString &localeIdentifier,
                                                                  const QStringList &contextualTerms) = 0;
    /// Transcribes a whole recording at once; fails with the engine's error.
    virtual QFuture<TranscriptionResult> transcribe(const Recording &recording, const QString &localeIdentifier) = 0;
};
