/*
 * Feeds test audio into the FIFO named by QUILLET_TEST_MIC_FIFO. play() starts a writer thread
 * that pushes the samples in 20 ms chunks timed against a steady clock. wait() joins that thread;
 * the destructor and the next play() both call it, so only one writer runs at a time.
 */
#include "support/TestMicrophone.h"

#include <QFile>

#include <chrono>

#include <fcntl.h>
#include <unistd.h>

TestMicrophone::TestMicrophone() = default;

TestMicrophone::~TestMicrophone()
{
    wait();
}

bool TestMicrophone::available(QString *why)
{
    const QString fifo = qEnvironmentVariable("QUILLET_TEST_MIC_FIFO");
    if (fifo.isEmpty() || !QFile::exists(fifo)) {
        if (why)
            *why = QStringLiteral("no test microphone: run under scripts/with-test-services");
        return false;
    }
    return true;
}

QByteArray TestMicrophone::goForward()
{
    QFile file(QStringLiteral("/usr/share/pocketsphinx/test/data/goforward.raw"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray TestMicrophone::silence(double seconds)
{
    // Each 16-bit sample takes two bytes, so silence(0.5) gives 0.5 × 16000 = 8000 samples, or
    // 16000 bytes; any fraction of a sample is dropped.
    return QByteArray(qsizetype(seconds * sampleRate) * 2, '\0');
}

void TestMicrophone::play(const QByteArray &samples)
{
    // Joining any earlier playback keeps pieces in order and frees m_thread, since assigning over
    // a joinable std::thread calls std::terminate.
    wait();
    const QByteArray path = qEnvironmentVariable("QUILLET_TEST_MIC_FIFO").toLocal8Bit();
    // The samples and path are captured by value, so the caller's buffer may go away while the
    // thread plays.
    m_thread = std::thread([this, samples, path] {
        // The pipe source reads as fast as data arrives: pacing the writes makes it a live microphone.
        const int fd = ::open(path.constData(), O_WRONLY);
        if (fd < 0)
            return;
        constexpr qsizetype chunk = sampleRate / 50 * 2; // 20 ms
        const auto begin = std::chrono::steady_clock::now();
        for (qsizetype offset = 0; offset < samples.size() && !m_cancel; offset += chunk) {
            const qsizetype n = std::min(chunk, samples.size() - offset);
            qsizetype written = 0;
            while (written < n) {
                const ssize_t r = ::write(fd, samples.constData() + offset + written, size_t(n - written));
                if (r <= 0)
                    break;
                written += r;
            }
            // Each deadline is counted from the start, so delays do not add up; after the first
            // 640 bytes it is 640 × 1000000 / 32000 = 20000 µs.
            const auto due = begin + std::chrono::microseconds((offset + n) * 1000000 / (sampleRate * 2));
            std::this_thread::sleep_until(due);
        }
        ::close(fd);
    });
}

void TestMicrophone::wait()
{
    if (m_thread.joinable())
        m_thread.join();
}
