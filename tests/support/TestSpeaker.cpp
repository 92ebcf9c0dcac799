/*
 * Drives the PulseAudio command-line tools around the test speaker. playInRealTime() starts one
 * pacat stream for the life of the process and polls pactl until the sink reports a latency under
 * 100 ms. listen() and stop() bracket a parec recording of the sink's monitor, and peak() measures
 * the result.
 */
#include "support/TestSpeaker.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QThread>

#include <cstdlib>

namespace {

// The test speaker's current latency in microseconds, or -1.
qint64 speakerLatency()
{
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("sinks")});
    if (!pactl.waitForFinished(3000))
        return -1;
    // Takes the first "Latency: N usec" line in pactl's output, which belongs to whichever sink
    // pactl lists first.
    static const QRegularExpression latency(QStringLiteral("\\n\\s*Latency: (\\d+) usec"));
    const QRegularExpressionMatch m = latency.match(QString::fromUtf8(pactl.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toLongLong() : -1;
}

} // namespace

bool TestSpeaker::playInRealTime()
{
    // Only the first call creates and starts pacat; later calls only wait for the latency to drop.
    static QProcess *keeper = nullptr;
    if (!keeper) {
        keeper = new QProcess;                                     // lives as long as the test process
        keeper->setStandardInputFile(QStringLiteral("/dev/zero")); // pacat reads at the speaker's pace
        keeper->start(QStringLiteral("pacat"),
                      {QStringLiteral("--playback"), QStringLiteral("--raw"),
                       QStringLiteral("--device=quillet_speaker"), QStringLiteral("--latency-msec=10")});
        if (!keeper->waitForStarted(3000))
            return false;
    }
    QElapsedTimer clock;
    clock.start();
    // Polls every 100 ms for up to 5 s; a reading under 100000 µs shows that the low-latency
    // stream has taken effect.
    while (clock.elapsed() < 5000) {
        const qint64 us = speakerLatency();
        if (us >= 0 && us < 100000)
            return true;
        QThread::msleep(100);
    }
    return false;
}

bool TestSpeaker::listen()
{
    m_parec.start(QStringLiteral("parec"), {QStringLiteral("--device=quillet_speaker.monitor"), QStringLiteral("--raw"),
                                            QStringLiteral("--format=s16le"), QStringLiteral("--rate=16000"),
                                            QStringLiteral("--channels=1"), QStringLiteral("--latency-msec=20")});
    if (!m_parec.waitForStarted(3000))
        return false;
    QThread::msleep(200); // let the stream connect before anything plays
    return true;
}

QByteArray TestSpeaker::stop()
{
    QByteArray out = m_parec.readAllStandardOutput();
    m_parec.terminate();
    m_parec.waitForFinished(3000);
    // Output read before and after termination is joined, so samples that parec flushes on exit
    // are kept.
    return out + m_parec.readAllStandardOutput();
}

double TestSpeaker::peak(const QByteArray &s16le)
{
    // Reads two bytes per sample and ignores an odd trailing byte; taking abs on int keeps -32768
    // from overflowing, and that sample gives 32768 / 32768 = 1.0.
    const auto *p = reinterpret_cast<const qint16 *>(s16le.constData());
    int best = 0;
    for (qsizetype i = 0; i < s16le.size() / 2; ++i)
        best = std::max(best, std::abs(int(p[i])));
    return best / 32768.0;
}
