#pragma once

#include "Platform/AudioConverter.h"

#include <memory>

/// Converts captured or decoded buffers to the recogniser's format. The platform converter is made
/// on the first buffer that needs one and reused for every later buffer (it does not follow a later
/// change of source format). Not safe for concurrent use.
class BufferConverter
{
public:
    BufferConverter(AudioFormat targetFormat, AudioConverterFactory factory);
    ~BufferConverter();

    /// The buffer in the target format: the same buffer when it is in that format already; nothing
    /// when no converter can be made, the buffer cannot be sized, or the conversion gave zero frames.
    /// Throws PlatformError when the conversion fails.
    AudioPCMBufferPtr convert(const AudioPCMBufferPtr &buffer);

    const AudioFormat &targetFormat() const { return m_targetFormat; }
    /// Whether a platform converter has been made.
    bool hasConverter() const { return m_converter != nullptr; }

private:
    std::unique_ptr<AudioConverter> m_converter;
    const AudioFormat m_targetFormat;
    const AudioConverterFactory m_factory;
};
