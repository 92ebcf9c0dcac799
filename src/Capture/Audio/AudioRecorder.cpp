/*
 * Runs a recording across three threads. The constructor starts a capture thread that owns the
 * CaptureSession. captured appends each buffer under m_lock and posts deliver to the feed queue,
 * and deliver hands the sink every buffer past m_fedCount. start clears state and opens the stream
 * through a blocking call into the capture thread. stop closes the stream the same way, drains the
 * feed queue and takes the buffers.
 */
#include "Capture/Audio/AudioRecorder.h"

#include "App/Base/Log.h"
#include "Capture/Audio/CaptureSession.h"

#include <QMetaObject>

#include <cmath>

AudioRecorder::AudioRecorder(std::shared_ptr<const AudioHardware> hardware, const Settings &settings)
    : m_hardware(std::move(hardware))
    , m_devices(*m_hardware, settings)
    , m_feedQueue(QStringLiteral("dev.tovl.quillet.feed"))
{
    m_captureThread.setObjectName(QStringLiteral("quillet.capture"));
    m_session = new CaptureSession;
    m_session->moveToThread(&m_captureThread);
    // The session has no parent, so it is deleted on its own thread once that thread's event loop
    // ends.
    QObject::connect(&m_captureThread, &QThread::finished, m_session, &QObject::deleteLater);
    m_captureThread.start(QThread::TimeCriticalPriority);
}

AudioRecorder::~AudioRecorder()
{
    // close runs on the capture thread, where the audio source lives, and drops the buffer
    // callback before the thread is stopped.
    QMetaObject::invokeMethod(
        m_session, [this] { m_session->close(); }, Qt::BlockingQueuedConnection);
    m_captureThread.quit();
    m_captureThread.wait();
}

bool AudioRecorder::start(QString *error)
{
    {
        std::lock_guard lock(m_lock);
        // Buffers are cleared under the lock. The sink and count are reset on the feed queue, the
        // only place they are touched, and sync makes any deliver still queued from the last
        // recording run first.
        m_buffers.clear();
    }
    m_feedQueue.sync([this] {
        m_sink = nullptr;
        m_fedCount = 0;
    });

    const std::optional<AudioDeviceInfo> device = m_devices.selectedDevice();
    // An empty UID makes the session open the server's default input.
    const QString uid = device ? device->uid.value_or(QString()) : QString();
    CaptureSession::Opened opened;
    // Blocking, because the lambda fills `opened` by reference; the buffer callback it installs
    // runs later on the capture thread.
    QMetaObject::invokeMethod(
        m_session,
        [&] { opened = m_session->open(uid, [this](AudioPCMBufferPtr buffer) { captured(std::move(buffer)); }); },
        Qt::BlockingQueuedConnection);
    if (device) {
        const QString name = device->name.value_or(QStringLiteral("device %1").arg(device->id));
        Log::shared().append(
            QStringLiteral("recorder: using input %1, set status %2").arg(name).arg(opened.deviceStatus));
    } else {
        Log::shared().append(QStringLiteral("recorder: no preferred input found, using engine default"));
    }
    if (!opened.ok) {
        if (error)
            *error = opened.error;
        return false;
    }
    // The timer starts only on success; with no timer, stop measures a duration of 0 and returns
    // nothing.
    m_startedAt.emplace();
    m_startedAt->start();
    return true;
}

void AudioRecorder::captured(AudioPCMBufferPtr buffer)
{
    {
        std::lock_guard lock(m_lock);
        m_buffers.append(std::move(buffer));
    }
    m_feedQueue.async([this] { deliver(); });
}

void AudioRecorder::deliver()
{
    // Without a sink, buffers wait in m_buffers; a later attachSink feeds them from m_fedCount,
    // which start set to 0.
    if (!m_sink)
        return;
    QList<AudioPCMBufferPtr> snapshot;
    {
        std::lock_guard lock(m_lock);
        // Copying under the lock lets the sink run without holding it while the capture thread
        // keeps appending.
        snapshot = m_buffers;
    }
    // Example: with 5 buffers captured and 3 already fed, this feeds indices 3 and 4 and leaves
    // m_fedCount at 5.
    for (qsizetype i = m_fedCount; i < snapshot.size(); ++i) {
        m_sink(snapshot[i]);
        ++m_fedCount;
    }
}

void AudioRecorder::attachSink(Sink sink)
{
    m_feedQueue.async([this, sink = std::move(sink)]() mutable {
        m_sink = std::move(sink);
        deliver();
    });
}

std::optional<Recording> AudioRecorder::stop()
{
    QMetaObject::invokeMethod(
        m_session, [this] { m_session->close(); }, Qt::BlockingQueuedConnection);
    // Wall time from start to after close, not the summed length of the buffers.
    const double duration = m_startedAt ? double(m_startedAt->nsecsElapsed()) / 1e9 : 0;
    m_startedAt.reset();
    // Once close has returned no more buffers arrive, so this deliver hands the sink the last of
    // them before it is cleared.
    m_feedQueue.sync([this] {
        deliver();
        m_sink = nullptr;
    });
    QList<AudioPCMBufferPtr> taken;
    {
        std::lock_guard lock(m_lock);
        taken.swap(m_buffers);
    }
    if (taken.isEmpty() || duration <= 0)
        return std::nullopt;
    Recording recording;
    // Every buffer of one session carries the format that open stored, so the first one stands for
    // all.
    recording.format = taken.first()->format;
    recording.buffers = std::move(taken);
    recording.duration = duration;
    return recording;
}

float AudioRecorder::peakLevel(const QList<AudioPCMBufferPtr> &of)
{
    return ::peakLevel(of);
}
