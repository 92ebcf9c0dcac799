#pragma once

#include "Platform/AudioBuffer.h"

#include <functional>
#include <memory>

/// Converts a stream of buffers from one format to another (sample rate and channel count). Keeps
/// its filter state between calls, so consecutive buffers of one stream join without clicks. Not
/// safe for concurrent use.
class AudioConverter
{
public:
    virtual ~AudioConverter() = default;

    /// Converts one buffer in the input format into at most `capacity` frames of the output format.
    /// A result of zero frames is valid (the filter may hold samples back). Throws PlatformError.
    virtual AudioPCMBuffer convert(const AudioPCMBuffer &input, qint64 capacity) = 0;
};

/// Makes a converter between two formats, or nothing when that conversion is not possible.
using AudioConverterFactory =
    std::function<std::unique_ptr<AudioConverter>(const AudioFormat &from, const AudioFormat &to)>;
