/*
 * Fills a SpeechPlatform with one shared instance each of the PocketSphinx speech service, the
 * CLD2 language recognizer and a Hunspell spell checker on its default folder. It adds factories
 * for audio converters and for FFmpeg media file readers.
 */
#include "Platform/Linux/LinuxSpeechPlatform.h"

#include "Platform/Audio/SampleRateAudioConverter.h"
#include "Platform/Linux/Cld2LanguageRecognizer.h"
#include "Platform/Linux/FfmpegMediaFileReader.h"
#include "Platform/Linux/HunspellSpellChecker.h"
#include "Platform/Linux/PocketSphinxSpeechService.h"

namespace LinuxSpeechPlatform {

SpeechPlatform create()
{
    SpeechPlatform platform;
    platform.speech = std::make_shared<PocketSphinxSpeechService>();
    platform.converters = SampleRateAudioConverter::factory();
    platform.mediaReaders = FfmpegMediaFileReader::factory();
    platform.languageRecognizer = std::make_shared<Cld2LanguageRecognizer>();
    platform.spellChecker = std::make_shared<HunspellSpellChecker>();
    return platform;
}

} // namespace LinuxSpeechPlatform
