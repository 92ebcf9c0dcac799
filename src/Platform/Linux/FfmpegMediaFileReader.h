#pragma once

#include "Platform/MediaFileReader.h"

#include <QByteArray>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct SwrContext;

/// MediaFileReader over FFmpeg: demuxes the file, decodes its first audio track and hands out float
/// samples at the track's own rate and channel count.
///
/// Only the chosen file is ever opened. FFmpeg's playlist and concatenation formats (HLS, ffconcat,
/// image sequences, references inside QuickTime files) open further files and URLs named inside the
/// file: those formats are not accepted, every other open through the file's context is refused, and
/// only the file protocol is allowed at all.
class FfmpegMediaFileReader : public MediaFileReader
{
public:
    FfmpegMediaFileReader();
    ~FfmpegMediaFileReader() override;

    static MediaFileReaderFactory factory();

    void open(const QString &path) override;
    bool hasAudioTrack() const override { return m_streamIndex >= 0; }
    std::optional<double> duration() const override;
    void startReading() override;
    std::optional<Chunk> readNext() override;
    std::optional<QString> failure() const override { return m_failure; }

    /// The URL FFmpeg may open: only this one, exactly.
    const QByteArray &allowedUrl() const { return m_url; }

    FfmpegMediaFileReader(const FfmpegMediaFileReader &) = delete;
    FfmpegMediaFileReader &operator=(const FfmpegMediaFileReader &) = delete;

private:
    AudioPCMBufferPtr convertFrame();

    QByteArray m_url;
    AVFormatContext *m_format = nullptr;
    AVCodecContext *m_codec = nullptr;
    SwrContext *m_resampler = nullptr;
    int m_resamplerRate = 0; // the input the resampler was set up for
    int m_resamplerChannels = 0;
    int m_resamplerFormat = -1;
    AVPacket *m_packet = nullptr;
    AVFrame *m_frame = nullptr;
    int m_streamIndex = -1;
    bool m_flushed = false;
    bool m_ended = false;
    std::optional<QString> m_failure;
};
