#pragma once

#include "Platform/AudioConverter.h"
#include "Platform/LanguageRecognizer.h"
#include "Platform/MediaFileReader.h"
#include "Platform/SpeechService.h"
#include "Platform/SpellChecker.h"

#include <QStringList>

#include <functional>
#include <memory>

/// The platform facilities speech work runs on: the recogniser, format conversion, media files and
/// the language judges. The composition root hands the Linux backends in once with setShared();
/// tests build their own and pass them to the engine and the language functions directly.
struct SpeechPlatform
{
    std::shared_ptr<SpeechService> speech;
    AudioConverterFactory converters;
    MediaFileReaderFactory mediaReaders;
    std::shared_ptr<const LanguageRecognizer> languageRecognizer;
    std::shared_ptr<const SpellChecker> spellChecker;

    /// The process-wide facilities; members are empty until setShared() was called.
    static SpeechPlatform shared();
    static void setShared(SpeechPlatform platform);
};
