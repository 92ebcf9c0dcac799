#pragma once

#include "Platform/AudioBuffer.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>

class QAudioSource;
class QIODevice;

/// One open microphone stream, living on the recorder's capture thread (Qt's audio source needs an
/// event loop on the thread that owns it). It slices what the sound server delivers into buffers of
/// `framesPerBuffer` frames in the device's own rate and channel count, as 32-bit floats, and hands
/// each to the callback on the capture thread. Every method must be called on the capture thread.
class CaptureSession : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 framesPerBuffer = 4096;
    using BufferCallback = std::function<void(AudioPCMBufferPtr)>;

    struct Opened
    {
        bool ok = false;
        int deviceStatus = 0; ///< 0 when the requested device was applied, -1 when it was not offered
        QString error;        ///< why the stream could not start
    };

    explicit CaptureSession(QObject *parent = nullptr);
    ~CaptureSession() override;

    /// Closes any open stream (dropping what it still held) and opens the device whose id is
    /// `deviceUid`, or the server's default input when it is empty or not offered.
    Opened open(const QString &deviceUid, BufferCallback onBuffer);
    /// Hands over what the server still holds, the last short buffer included, then closes.
    void close();

private:
    void readAvailable();
    void emitBuffers(bool includingPartial);
    void discard();

    QAudioSource *m_source = nullptr;
    QIODevice *m_io = nullptr;
    AudioFormat m_format;
    QByteArray m_pending; ///< bytes read but not yet handed over
    BufferCallback m_onBuffer;
};
