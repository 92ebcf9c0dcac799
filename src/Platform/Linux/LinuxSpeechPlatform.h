#pragma once

#include "Platform/SpeechPlatform.h"

/// The Linux backends of the speech facilities: PocketSphinx with Debian's models, libsamplerate,
/// FFmpeg, CLD2 and Hunspell. The composition root hands the result to SpeechPlatform::setShared().
namespace LinuxSpeechPlatform {

SpeechPlatform create();

} // namespace LinuxSpeechPlatform
