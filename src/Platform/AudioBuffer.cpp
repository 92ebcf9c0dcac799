#include "Platform/AudioBuffer.h"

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
