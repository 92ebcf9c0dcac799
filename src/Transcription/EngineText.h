#pragma once

#include "Platform/AudioBuffer.h"

#include <QString>

/// How the engine writes values into its log lines.
namespace EngineText {

/// "1 ch, 16000 Hz, Float32"
QString describe(const AudioFormat &format);

/// The shortest text that reads back as the same float, always with a decimal part ("0.25", "0.0").
QString decimal(float value);

} // namespace EngineText
