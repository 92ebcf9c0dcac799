#pragma once

#include "App/Async/SerialQueue.h"
#include "Capture/Audio/AudioInputDevice.h"
#include "Data/Records/Recording.h"
#include "Platform/AudioBuffer.h"

#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QThread>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class AudioHardware;
class CaptureSession;
class Settings;

/// Records the microphone of the chosen input device and keeps every captured buffer of one
/// recording in memory. While a recording runs, one live consumer (the sink) receives each buffer
/// in capture order and exactly once; buffers captured before the sink was attached reach it first.
///
/// Threads:
/// - the owner's thread (the GUI thread in every owner) calls `start()`, `attachSink()` and `stop()`;
/// - the capture thread, owned by the recorder, runs the sound server's stream: it only slices,
///   appends under the lock and schedules delivery;
/// - the feed queue "dev.tovl.quillet.feed", one worker thread, calls the sink.
/// `start()` and `stop()` wait for the capture thread and the feed queue; neither of those ever
/// waits for the owner's thread, so a sink must never block on the GUI thread either.
class AudioRecorder
{
public:
    using Sink = std::function<void(const AudioPCMBufferPtr &)>;

    /// Frames per captured buffer, in the input device's own format.
    static constexpr qint64 bufferFrames = 4096;

    /// Captures from the device that `hardware` and the `inputDeviceUID` setting choose.
    explicit AudioRecorder(std::shared_ptr<const AudioHardware> hardware, const Settings &settings);
    ~AudioRecorder();

    AudioRecorder(const AudioRecorder &) = delete;
    AudioRecorder &operator=(const AudioRecorder &) = delete;

    /// Starts a new recording, dropping what the previous one left. On failure returns false with
    /// the sound server's reason in `error`; no recording runs then.
    bool start(QString *error = nullptr);
    /// Sets the live consumer; it runs on the feed queue. It first receives every buffer captured
    /// so far that no sink has received, then each later one. A sink attached after `stop()`
    /// receives nothing and is dropped by the next `start()`.
    void attachSink(Sink sink);
    /// Ends the recording. Returns after the sink has received every buffer. Nothing when no audio
    /// was captured or no recording ran.
    std::optional<Recording> stop();

    /// The largest absolute sample of the first channel over all the buffers (0 for none).
    static float peakLevel(const QList<AudioPCMBufferPtr> &of);

private:
    void captured(AudioPCMBufferPtr buffer); // capture thread
    void deliver();                          // feed queue

    std::shared_ptr<const AudioHardware> m_hardware;
    AudioInputDevice m_devices;
    QThread m_captureThread;
    CaptureSession *m_session = nullptr; // lives on m_captureThread

    std::mutex m_lock;                  // guards m_buffers only
    QList<AudioPCMBufferPtr> m_buffers; // since the last start()
    std::optional<QElapsedTimer> m_startedAt;
    Sink m_sink;              // feed queue only
    qsizetype m_fedCount = 0; // feed queue only
    SerialQueue m_feedQueue;  // last: it drains before the state above goes away
};
