/*
 * Wraps a QAudioSource on the capture thread. open resolves the device, forces float samples and
 * starts the source, which returns a QIODevice to read from. Each readyRead appends bytes to
 * m_pending, and emitBuffers cuts them into whole 4096-frame buffers for the callback. close
 * flushes what remains, a short final buffer included. discard tears down the source, the pending
 * bytes and the callback, and both open and the destructor call it first.
 */
#include "Capture/Audio/CaptureSession.h"

#include <QAudioDevice>
#include <QAudioSource>
#include <QMediaDevices>

#include <cstring>

namespace {

QString describe(QAudio::Error error)
{
    switch (error) {
    // Describes a failure where the source reports no error code, such as one left in the stopped
    // state right after start.
    case QAudio::NoError: return QStringLiteral("the audio input stopped");
    case QAudio::OpenError: return QStringLiteral("the audio input could not be opened");
    case QAudio::IOError: return QStringLiteral("the audio input could not be read");
    case QAudio::UnderrunError: return QStringLiteral("the audio input delivered no data");
    case QAudio::FatalError: return QStringLiteral("the audio input failed");
    }
    return QStringLiteral("the audio input failed");
}

} // namespace

CaptureSession::CaptureSession(QObject *parent)
    : QObject(parent)
{
}

CaptureSession::~CaptureSession()
{
    discard();
}

CaptureSession::Opened CaptureSession::open(const QString &deviceUid, BufferCallback onBuffer)
{
    discard();
    Opened result;
    QAudioDevice device;
    if (!deviceUid.isEmpty()) {
        for (const QAudioDevice &candidate : QMediaDevices::audioInputs()) {
            if (QString::fromUtf8(candidate.id()) == deviceUid) {
                device = candidate;
                break;
            }
        }
        // Status -1 means the UID was asked for but not offered, and the default input is used
        // instead; an empty UID leaves status 0.
        result.deviceStatus = device.isNull() ? -1 : 0;
    }
    if (device.isNull())
        device = QMediaDevices::defaultAudioInput();
    if (device.isNull()) {
        result.error = QStringLiteral("no audio input is available");
        return result;
    }

    // The device's own rate and channels; Qt (or the server) converts the samples to float.
    QAudioFormat format = device.preferredFormat();
    // Only the sample type changes: rate and channel count stay the device's preferred ones.
    format.setSampleFormat(QAudioFormat::Float);
    if (!format.isValid()) {
        result.error = QStringLiteral("the audio input has no usable format");
        return result;
    }
    // Stored before the stream starts, because emitBuffers sizes frames and stamps buffers from
    // it.
    m_format = AudioFormat{double(format.sampleRate()), format.channelCount()};
    m_onBuffer = std::move(onBuffer);
    // Parented to this session so it lives on the capture thread; discard still deletes it
    // explicitly.
    m_source = new QAudioSource(device, format, this);
    m_io = m_source->start();
    // A null device, an error or a stopped state each count as failure; discard then deletes the
    // source and drops the callback.
    if (!m_io || m_source->error() != QAudio::NoError || m_source->state() == QAudio::StoppedState) {
        result.error = describe(m_source->error());
        discard();
        return result;
    }
    // Connected only after success, so a failed open leaves no connection behind.
    connect(m_io, &QIODevice::readyRead, this, &CaptureSession::readAvailable);
    result.ok = true;
    return result;
}

void CaptureSession::close()
{
    if (!m_source)
        return;
    // Reads what arrived since the last readyRead before the final flush, so no delivered bytes
    // are lost.
    readAvailable();
    emitBuffers(true);
    discard();
}

void CaptureSession::discard()
{
    if (m_source) {
        // Disconnecting first keeps signals from the stopping source from reaching readAvailable.
        m_source->disconnect(this);
        if (m_io)
            m_io->disconnect(this);
        m_source->stop();
        delete m_source;
    }
    m_source = nullptr;
    m_io = nullptr;
    // Drops bytes never handed over; close flushes them before it gets here, but open does not.
    m_pending.clear();
    m_onBuffer = nullptr;
}

void CaptureSession::readAvailable()
{
    if (m_io)
        m_pending.append(m_io->readAll());
    emitBuffers(false);
}

void CaptureSession::emitBuffers(bool includingPartial)
{
    if (!m_format.isValid())
        return;
    // Example: a stereo frame is 2 × 4 = 8 bytes, so a full buffer is 4096 × 8 = 32768 bytes.
    const qsizetype frameBytes = qsizetype(sizeof(float)) * m_format.channelCount;
    const qsizetype chunk = framesPerBuffer * frameBytes;
    qsizetype offset = 0;
    for (;;) {
        const qsizetype left = m_pending.size() - offset;
        // The server hands over whole frames; a stray part of one waits for the rest.
        const qsizetype take = left >= chunk ? chunk : (includingPartial ? left - left % frameBytes : 0);
        if (take <= 0)
            break;
        auto buffer = std::make_shared<AudioPCMBuffer>();
        buffer->format = m_format;
        // The byte count divided by four gives the number of float samples, interleaved by
        // channel.
        buffer->samples.resize(size_t(take) / sizeof(float));
        std::memcpy(buffer->samples.data(), m_pending.constData() + offset, size_t(take));
        offset += take;
        if (m_onBuffer)
            m_onBuffer(std::move(buffer));
    }
    // One removal after the loop keeps the leftover bytes at the front for the next read.
    m_pending.remove(0, offset);
}
