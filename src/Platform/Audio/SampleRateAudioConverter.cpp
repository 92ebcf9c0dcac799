/*
 * Converts PCM buffers between formats in two steps: mixChannels fits the channel count, then
 * libsamplerate's sinc resampler changes the rate. create() makes resampler state only when the
 * rates differ; equal rates just copy the mixed samples, cut to the capacity. The state lives as
 * long as the converter and end_of_input is always 0, so the filter carries samples over between
 * consecutive buffers of one stream.
 */
#include "Platform/Audio/SampleRateAudioConverter.h"

#include "Platform/PlatformError.h"

#include <samplerate.h>

#include <algorithm>

namespace {

// To mono, every channel is averaged; otherwise output channel c takes input c modulo the input
// count. Stereo (0.2, 0.6) to mono gives 0.4; mono to stereo repeats the sample; four channels to
// two keep the first two.
std::vector<float> mixChannels(const AudioPCMBuffer &input, int to)
{
    const int from = input.format.channelCount;
    if (from == to)
        return input.samples;
    const qint64 frames = input.frameLength();
    std::vector<float> out(size_t(frames) * size_t(to));
    for (qint64 f = 0; f < frames; ++f) {
        const float *src = input.samples.data() + f * from;
        float *dst = out.data() + f * to;
        if (to == 1) {
            float sum = 0;
            for (int c = 0; c < from; ++c)
                sum += src[c];
            dst[0] = sum / float(from);
        } else {
            for (int c = 0; c < to; ++c)
                dst[c] = src[c % from];
        }
    }
    return out;
}

} // namespace

std::unique_ptr<AudioConverter> SampleRateAudioConverter::create(const AudioFormat &from, const AudioFormat &to)
{
    if (!from.isValid() || !to.isValid())
        return nullptr;
    SRC_STATE *state = nullptr;
    if (from.sampleRate != to.sampleRate) {
        int error = 0;
        // The resampler is sized for the output channel count because channels are mixed before
        // the rate changes.
        state = src_new(SRC_SINC_FASTEST, to.channelCount, &error);
        if (!state)
            return nullptr;
    }
    return std::unique_ptr<AudioConverter>(new SampleRateAudioConverter(from, to, state));
}

AudioConverterFactory SampleRateAudioConverter::factory()
{
    return [](const AudioFormat &from, const AudioFormat &to) { return create(from, to); };
}

SampleRateAudioConverter::SampleRateAudioConverter(const AudioFormat &from, const AudioFormat &to, SRC_STATE *state)
    : m_from(from)
    , m_to(to)
    , m_state(state)
{
}

SampleRateAudioConverter::~SampleRateAudioConverter()
{
    if (m_state)
        src_delete(m_state);
}

AudioPCMBuffer SampleRateAudioConverter::convert(const AudioPCMBuffer &input, qint64 capacity)
{
    // Every buffer must be in the format the converter was created for.
    if (!(input.format == m_from))
        throw PlatformError(QStringLiteral("The audio format changed during conversion."));
    AudioPCMBuffer output;
    output.format = m_to;
    std::vector<float> mixed = mixChannels(input, m_to.channelCount);
    const long frames = long(mixed.size() / size_t(m_to.channelCount));
    if (!m_state) {
        // Without a resampler, frames past the capacity are dropped, and a negative capacity
        // counts as zero.
        mixed.resize(size_t(std::min<qint64>(frames, std::max<qint64>(capacity, 0))) * size_t(m_to.channelCount));
        output.samples = std::move(mixed);
        return output;
    }
    output.samples.resize(size_t(std::max<qint64>(capacity, 0)) * size_t(m_to.channelCount));
    SRC_DATA data{};
    data.data_in = mixed.data();
    data.input_frames = frames;
    data.data_out = output.samples.data();
    data.output_frames = long(std::max<qint64>(capacity, 0));
    data.end_of_input = 0;
    // The ratio is output over input rate: 48000 to 16000 gives 1/3, so 4800 frames in yield about
    // 1600, possibly fewer while the filter holds samples back.
    data.src_ratio = m_to.sampleRate / m_from.sampleRate;
    if (const int error = src_process(m_state, &data); error != 0)
        throw PlatformError(QString::fromUtf8(src_strerror(error)));
    // Trimmed to the frames the resampler actually generated.
    output.samples.resize(size_t(data.output_frames_gen) * size_t(m_to.channelCount));
    return output;
}
