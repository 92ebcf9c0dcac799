#pragma once

#include <QList>
#include <QtGlobal>

#include <memory>
#include <vector>

/// The format of captured or decoded audio: 32-bit float samples, interleaved channels.
struct AudioFormat
{
    double sampleRate = 0;
    int channelCount = 0;

    bool isValid() const { return sampleRate > 0 && channelCount > 0; }
    bool operator==(const AudioFormat &) const = default;
};

/// One buffer of PCM audio. Immutable once shared: buffers travel between the capture thread, the
/// feed queue and the recognisers as `AudioPCMBufferPtr`.
struct AudioPCMBuffer
{
    AudioFormat format;
    std::vector<float> samples; ///< frameLength() * format.channelCount values, interleaved

    qint64 frameLength() const { return format.channelCount > 0 ? qint64(samples.size()) / format.channelCount : 0; }
    double duration() const { return format.sampleRate > 0 ? double(frameLength()) / format.sampleRate : 0; }
    /// The samples of one channel.
    std::vector<float> channel(int index) const;
};

using AudioPCMBufferPtr = std::shared_ptr<const AudioPCMBuffer>;

/// The largest absolute sample of the first channel over all the buffers (0 for none).
float peakLevel(const QList<AudioPCMBufferPtr> &buffers);
