#pragma once

#include "Platform/AudioBuffer.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

/// Reads the first audio track of a local audio or video file as PCM, one decoded buffer at a time.
/// Not safe for concurrent use.
class MediaFileReader
{
public:
    /// One decoded buffer and the time it starts at in the file, in seconds (absent when unknown).
    struct Chunk
    {
        AudioPCMBufferPtr buffer;
        std::optional<double> presentationTime;
    };

    virtual ~MediaFileReader() = default;

    /// Opens the file. Throws PlatformError when it cannot be opened or is not a media file.
    virtual void open(const QString &path) = 0;

    /// Whether the opened file has an audio track.
    virtual bool hasAudioTrack() const = 0;

    /// The file's duration in seconds; absent when the file does not say.
    virtual std::optional<double> duration() const = 0;

    /// Prepares the audio track for reading. Throws PlatformError when it cannot be decoded.
    virtual void startReading() = 0;

    /// The next decoded buffer, or nothing at the end of the track or after a failure. A chunk may
    /// carry a null buffer when one packet could not be decoded; reading goes on after it.
    virtual std::optional<Chunk> readNext() = 0;

    /// The failure that ended reading early, if any.
    virtual std::optional<QString> failure() const = 0;
};

using MediaFileReaderFactory = std::function<std::unique_ptr<MediaFileReader>()>;
