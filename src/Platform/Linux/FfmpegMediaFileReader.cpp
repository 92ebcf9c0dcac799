/*
 * Reads the first audio track of one local file through FFmpeg. open probes the file and picks the
 * track, startReading sets up its decoder, and each readNext call yields one decoded frame as
 * interleaved float samples until the end. Calls must come in that order; open and startReading
 * each throw PlatformError when called a second time or when their step fails. The io_open hook
 * and the whitelists confine FFmpeg to the URL in m_url, which the hook reaches through the format
 * context's opaque pointer. The destructor frees every FFmpeg object, also after a throw part-way.
 */
#include "Platform/Linux/FfmpegMediaFileReader.h"

#include "Platform/PlatformError.h"

#include <QFileInfo>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <mutex>

namespace {

// Used as protocol_whitelist both for the format context and for every open the hook lets through,
// so only local file access is possible.
const char *const kOnlyFiles = "file";

// The container formats of audio and video files. Formats that stand for other files (playlists,
// concatenation lists, image sequences, manifests) are left out: FFmpeg opens those with fresh
// contexts of their own that the open guard below never sees.
const char *const kMediaFormats =
    "wav,w64,mp3,flac,ogg,matroska,mov,aac,ac3,eac3,aiff,caf,au,avi,asf,mpeg,mpegts,flv,amr,amrnb,amrwb,"
    "wv,ape,tta,dts,truehd,mlp,voc,rm,gsm,xwma,dsf,mpc,mpc8,shn,loas,latm,aea,wsaud";

QString cannotRead()
{
    return QStringLiteral("The file could not be read as audio or video.");
}

// Every file FFmpeg wants to open goes through here. Only the chosen file itself is let through;
// a playlist, a concatenation list or a reference inside the file cannot reach anything else.
int openOnlyTheChosenFile(AVFormatContext *context, AVIOContext **io, const char *url, int flags,
                          AVDictionary **options)
{
    const auto *reader = static_cast<const FfmpegMediaFileReader *>(context->opaque);
    // Refuses a call without the reader, any URL whose bytes differ from m_url (so `file:/a` and
    // `/a` differ), and any open for writing.
    if (!reader || !url || reader->allowedUrl() != QByteArray(url) || (flags & AVIO_FLAG_WRITE))
        return AVERROR(EPERM);
    AVDictionary *settings = nullptr;
    // The caller's options are copied so the whitelist can be forced into the copy, which is freed
    // again after the open.
    if (options)
        av_dict_copy(&settings, *options, 0);
    av_dict_set(&settings, "protocol_whitelist", kOnlyFiles, 0);
    const int result = avio_open2(io, url, flags, &context->interrupt_callback, &settings);
    av_dict_free(&settings);
    return result;
}

} // namespace

FfmpegMediaFileReader::FfmpegMediaFileReader()
{
    static std::once_flag quiet;
    // Silences FFmpeg's process-wide logging once, however many readers are created.
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_QUIET); });
}

FfmpegMediaFileReader::~FfmpegMediaFileReader()
{
    av_frame_free(&m_frame);
    av_packet_free(&m_packet);
    swr_free(&m_resampler);
    avcodec_free_context(&m_codec);
    avformat_close_input(&m_format);
}

MediaFileReaderFactory FfmpegMediaFileReader::factory()
{
    return [] { return std::make_unique<FfmpegMediaFileReader>(); };
}

void FfmpegMediaFileReader::open(const QString &path)
{
    const QFileInfo info(path);
    // Only a regular file: a FIFO or device would block or never end.
    if (m_format || !info.isFile() || !info.isReadable())
        throw PlatformError(QStringLiteral("The file could not be opened."));
    // The absolute path with a `file:` prefix, in the local file-name encoding; later opens are
    // compared against these exact bytes.
    m_url = QByteArrayLiteral("file:") + QFile::encodeName(info.absoluteFilePath());

    AVFormatContext *context = avformat_alloc_context();
    if (!context)
        throw PlatformError(cannotRead());
    // Set before avformat_open_input so the hook installed next finds this reader on the very
    // first open.
    context->opaque = this;
    context->io_open = openOnlyTheChosenFile;
    AVDictionary *options = nullptr;
    av_dict_set(&options, "protocol_whitelist", kOnlyFiles, 0);
    av_dict_set(&options, "format_whitelist", kMediaFormats, 0);
    const int opened = avformat_open_input(&context, m_url.constData(), nullptr, &options);
    av_dict_free(&options);
    if (opened < 0) // avformat_open_input frees the context on failure
        throw PlatformError(cannotRead());
    // Stored only after success; from here on the destructor closes it, even when a later step
    // throws.
    m_format = context;
    if (avformat_find_stream_info(m_format, nullptr) < 0)
        throw PlatformError(cannotRead());
    // The first audio stream wins. With none, open still succeeds and m_streamIndex stays -1, so
    // hasAudioTrack is false and startReading throws.
    for (unsigned i = 0; i < m_format->nb_streams; ++i) {
        if (m_format->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
            m_streamIndex = int(i);
            break;
        }
    }
}

std::optional<double> FfmpegMediaFileReader::duration() const
{
    if (!m_format)
        return std::nullopt;
    // The container duration is in AV_TIME_BASE units (microseconds): 3,500,000 gives 3.5 s. A
    // missing or non-positive value falls back to the audio stream's duration in its own time
    // base: 88,200 ticks at 1/44100 give 2 s.
    if (m_format->duration != AV_NOPTS_VALUE && m_format->duration > 0)
        return double(m_format->duration) / AV_TIME_BASE;
    if (m_streamIndex >= 0) {
        const AVStream *stream = m_format->streams[m_streamIndex];
        if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
            return double(stream->duration) * av_q2d(stream->time_base);
    }
    return std::nullopt;
}

void FfmpegMediaFileReader::startReading()
{
    if (!m_format || m_streamIndex < 0 || m_codec)
        throw PlatformError(cannotRead());
    const AVCodecParameters *parameters = m_format->streams[m_streamIndex]->codecpar;
    const AVCodec *decoder = avcodec_find_decoder(parameters->codec_id);
    if (!decoder)
        throw PlatformError(QStringLiteral("The file's audio is in a format that cannot be decoded."));
    m_codec = avcodec_alloc_context3(decoder);
    if (!m_codec || avcodec_parameters_to_context(m_codec, parameters) < 0
        || avcodec_open2(m_codec, decoder, nullptr) < 0)
        throw PlatformError(QStringLiteral("The file's audio is in a format that cannot be decoded."));
    m_packet = av_packet_alloc();
    m_frame = av_frame_alloc();
    if (!m_packet || !m_frame)
        throw PlatformError(cannotRead());
    // Other tracks (video, subtitles) are never decoded.
    for (unsigned i = 0; i < m_format->nb_streams; ++i) {
        if (int(i) != m_streamIndex)
            m_format->streams[i]->discard = AVDISCARD_ALL;
    }
}

std::optional<MediaFileReader::Chunk> FfmpegMediaFileReader::readNext()
{
    if (!m_codec || m_ended)
        return std::nullopt;
    // A frame the decoder already holds is returned first; only EAGAIN leads to reading another
    // packet. At the demuxer's end a null packet starts draining, and the decoder then finishes
    // with AVERROR_EOF.
    for (;;) {
        const int received = avcodec_receive_frame(m_codec, m_frame);
        if (received >= 0) {
            Chunk chunk;
            const AVStream *stream = m_format->streams[m_streamIndex];
            const int64_t pts = m_frame->best_effort_timestamp;
            if (pts != AV_NOPTS_VALUE) {
                const double start = stream->start_time != AV_NOPTS_VALUE ? double(stream->start_time) : 0.0;
                // Seconds from the stream's start: pts 180,000 with start 90,000 and time base
                // 1/90000 gives 1.0. Without a timestamp, presentationTime keeps its default.
                chunk.presentationTime = (double(pts) - start) * av_q2d(stream->time_base);
            }
            // A frame that cannot be converted leaves a null buffer but still makes a chunk, so
            // the caller keeps reading.
            chunk.buffer = convertFrame();
            av_frame_unref(m_frame);
            return chunk;
        }
        if (received == AVERROR_EOF) {
            m_ended = true;
            return std::nullopt;
        }
        if (received != AVERROR(EAGAIN))
            return Chunk{}; // this frame could not be decoded; go on with the next one
        // After the flush packet no more input can help, so EAGAIN here ends the stream instead of
        // reading past the end again.
        if (m_flushed) {
            m_ended = true;
            return std::nullopt;
        }
        const int read = av_read_frame(m_format, m_packet);
        if (read == AVERROR_EOF) {
            avcodec_send_packet(m_codec, nullptr);
            m_flushed = true;
            continue;
        }
        // A read error other than the end keeps what was already decoded and records a message for
        // failure().
        if (read < 0) {
            m_failure = QStringLiteral("The file could not be read to its end.");
            m_ended = true;
            return std::nullopt;
        }
        if (m_packet->stream_index == m_streamIndex)
            avcodec_send_packet(m_codec, m_packet); // a damaged packet is skipped
        // Every packet is released after use, those of other streams too, so m_packet can be
        // filled again.
        av_packet_unref(m_packet);
    }
}

AudioPCMBufferPtr FfmpegMediaFileReader::convertFrame()
{
    const int channels = m_frame->ch_layout.nb_channels;
    // A frame without samples, channels or a rate yields a null buffer.
    if (m_frame->nb_samples <= 0 || channels <= 0 || m_frame->sample_rate <= 0)
        return nullptr;
    auto buffer = std::make_shared<AudioPCMBuffer>();
    buffer->format = AudioFormat{double(m_frame->sample_rate), channels};
    // Interleaved, so 1,024 samples of stereo need 2,048 floats.
    buffer->samples.resize(size_t(m_frame->nb_samples) * size_t(channels));
    if (!m_resampler) {
        // Same rate and layout, only the sample format changes. A track whose layout or rate changes
        // part-way keeps the first frame's settings and its later frames are dropped.
        if (swr_alloc_set_opts2(&m_resampler, &m_frame->ch_layout, AV_SAMPLE_FMT_FLT, m_frame->sample_rate,
                                &m_frame->ch_layout, AVSampleFormat(m_frame->format), m_frame->sample_rate, 0, nullptr)
                < 0
            || swr_init(m_resampler) < 0) {
            swr_free(&m_resampler);
            return nullptr;
        }
        // Records the input the resampler was built for, so later frames can be compared with it.
        m_resamplerRate = m_frame->sample_rate;
        m_resamplerChannels = channels;
        m_resamplerFormat = m_frame->format;
    }
    if (m_frame->sample_rate != m_resamplerRate || channels != m_resamplerChannels
        || m_frame->format != m_resamplerFormat)
        return nullptr;
    // AV_SAMPLE_FMT_FLT is packed, so the output is a single plane: the buffer's own storage.
    uint8_t *out[] = {reinterpret_cast<uint8_t *>(buffer->samples.data())};
    const int converted = swr_convert(m_resampler, out, m_frame->nb_samples,
                                      const_cast<const uint8_t **>(m_frame->extended_data), m_frame->nb_samples);
    if (converted <= 0)
        return nullptr;
    // Trimmed to the samples per channel actually converted, times the channel count.
    buffer->samples.resize(size_t(converted) * size_t(channels));
    return buffer;
}
