#include "Transcription/BufferConverter.h"

#include <cmath>

BufferConverter::BufferConverter(AudioFormat targetFormat, AudioConverterFactory factory)
    : m_targetFormat(targetFormat)
    , m_factory(std::move(factory))
{
}

BufferConverter::~BufferConverter() = default;

AudioPCMBufferPtr BufferConverter::convert(const AudioPCMBufferPtr &buffer)
{
    if (!buffer)
        return nullptr;
    if (buffer->format == m_targetFormat)
        return buffer;
    if (!m_converter) {
        if (!m_factory)
            return nullptr;
        m_converter = m_factory(buffer->format, m_targetFormat);
        if (!m_converter)
            return nullptr;
    }
    // A source without a rate, or one that would need more than 2^32 frames, cannot be sized: it is
    // dropped like any other buffer that converts to nothing.
    if (buffer->format.sampleRate <= 0)
        return nullptr;
    const double capacity =
        std::ceil(double(buffer->frameLength()) * (m_targetFormat.sampleRate / buffer->format.sampleRate)) + 16;
    if (!(capacity < 4294967296.0))
        return nullptr;
    auto output = std::make_shared<AudioPCMBuffer>(m_converter->convert(*buffer, qint64(capacity)));
    if (output->frameLength() == 0)
        return nullptr;
    return output;
}
