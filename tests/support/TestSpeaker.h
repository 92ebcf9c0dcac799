#pragma once

#include <QByteArray>
#include <QProcess>

/// Listens to the test speaker: the monitor of the PulseAudio null sink "quillet_speaker" that
/// scripts/with-test-services makes the default output. Records 16 kHz mono s16le through parec.
class TestSpeaker
{
public:
    /// The null sink renders in blocks of up to two seconds until some stream asks for a low
    /// latency; a real output device plays at once. Keeps a silent low-latency stream playing for
    /// the rest of the process so the test speaker behaves like a real one. False when it cannot.
    static bool playInRealTime();

    /// Starts listening; false when parec cannot start.
    bool listen();
    /// Stops and returns what came out since `listen()`.
    QByteArray stop();
    /// The loudest sample of s16le audio, from 0 to 1.
    static double peak(const QByteArray &s16le);

private:
    QProcess m_parec;
};
