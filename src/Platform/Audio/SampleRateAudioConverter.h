#pragma once

#include "Platform/AudioConverter.h"

typedef struct SRC_STATE_tag SRC_STATE;

/// AudioConverter over libsamplerate. Channels are mixed first (down to mono by averaging, or spread
/// by repeating), then the rate is changed with a sinc filter whose state joins consecutive buffers.
class SampleRateAudioConverter : public AudioConverter
{
public:
    /// A converter between the two formats, or nothing when either is invalid.
    static std::unique_ptr<AudioConverter> create(const AudioFormat &from, const AudioFormat &to);
    /// create() as an AudioConverterFactory.
    static AudioConverterFactory factory();

    ~SampleRateAudioConverter() override;

    AudioPCMBuffer convert(const AudioPCMBuffer &input, qint64 capacity) override;

private:
    SampleRateAudioConverter(const AudioFormat &from, const AudioFormat &to, SRC_STATE *state);

    const AudioFormat m_from;
    const AudioFormat m_to;
    SRC_STATE *m_state; // null when the rates are equal
};
