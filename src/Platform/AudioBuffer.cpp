/*
 * Helpers over interleaved float buffers: one channel's samples, and a peak level over several
 * buffers.
 */
#include "Platform/AudioBuffer.h"

#include <algorithm>
#include <cmath>

std::vector<float> AudioPCMBuffer::channel(int index) const
{
    std::vector<float> out;
    if (index < 0 || index >= format.channelCount)
        return out;
    const qint64 frames = frameLength();
    out.reserve(size_t(frames));
    for (qint64 f = 0; f < frames; ++f)
        out.push_back(samples[size_t(f * format.channelCount + index)]);
    return out;
}

float peakLevel(const QList<AudioPCMBufferPtr> &buffers)
{
    float peak = 0;
    for (const AudioPCMBufferPtr &buffer : buffers) {
        // Skipping empty buffers also skips those with no channels, whose step below would be
        // zero.
        if (!buffer || buffer->frameLength() == 0)
            continue;
        const size_t channels = size_t(buffer->format.channelCount);
        for (size_t i = 0; i < buffer->samples.size(); i += channels)
            peak = std::max(peak, std::fabs(buffer->samples[i]));
    }
    return peak;
}
