#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <thread>

/// The test microphone: the pipe source "quillet_mic" of the PulseAudio daemon that
/// scripts/with-test-services starts, fed through the FIFO named by QUILLET_TEST_MIC_FIFO with
/// 16 kHz mono signed 16-bit little-endian audio.
class TestMicrophone
{
public:
    static constexpr int sampleRate = 16000;

    TestMicrophone();
    ~TestMicrophone(); ///< waits for what is playing

    /// False (with the reason) when the test services are not running.
    static bool available(QString *why = nullptr);
    /// A recording of "go forward ten meters" from pocketsphinx-testdata (2.79 s).
    static QByteArray goForward();
    /// `seconds` of digital silence.
    static QByteArray silence(double seconds);

    /// Plays `samples` into the microphone in real time, from a thread of its own; returns at once.
    void play(const QByteArray &samples);
    /// Waits until everything given to `play()` has gone into the pipe.
    void wait();

private:
    std::thread m_thread;
    std::atomic<bool> m_cancel = false;
};
