#pragma once

#include <QList>
#include <QString>

/// A recording's duration and a waveform of at most 110 points for the player bar, each cached for
/// the life of the process. GUI thread only.
class WaveformLoader
{
public:
    static constexpr int maxPoints = 110;

    WaveformLoader() = delete;

    /// The recording's length in seconds, 0 when it cannot be read (and 0 from then on).
    static double duration(const QString &sessionId);
    /// Up to 110 values from 0 to 1, the loudest 1; empty when the file cannot be read (tried
    /// again at the next call). A recording of fewer than 110 frames gives one value per frame.
    static QList<float> samples(const QString &sessionId);
};
