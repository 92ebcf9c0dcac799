#pragma once

#include "Platform/AudioBuffer.h"
#include "Platform/SpeechLocale.h"
#include "Platform/SpeechRun.h"

#include <QList>

#include <memory>

/// The on-device recogniser. Thread-safe: every method may be called from any thread.
class SpeechService
{
public:
    virtual ~SpeechService() = default;

    /// The locales whose models are present on this machine, in a stable order.
    virtual QList<SpeechLocale> supportedLocales() const = 0;

    /// Whether the locale's model is loaded and ready for a run.
    virtual bool isLoaded(const SpeechLocale &locale) const = 0;

    /// Loads the locale's model (may take a while). Throws PlatformError.
    virtual void load(const SpeechLocale &locale) = 0;

    /// The audio format a run of this locale takes; invalid when the locale offers none.
    virtual AudioFormat audioFormat(const SpeechLocale &locale) const = 0;

    /// Starts one independent run, loading the model first when needed. Throws PlatformError.
    virtual std::unique_ptr<SpeechRun> startRun(const SpeechLocale &locale) = 0;
};
