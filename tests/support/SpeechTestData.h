#pragma once

#include "Data/Records/Recording.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

/// Real recorded English from Debian's pocketsphinx-testdata, and helpers to feed it to the engine.
namespace SpeechTestData {

struct Clip
{
    QString path;       ///< 16 kHz mono WAV
    QString transcript; ///< what the reader says, lower case
};

QString dataDir();
/// "go forward ten meters", 16 kHz mono s16le without a header.
QString goForwardPath();
/// The five audiobook clips with their transcripts.
QList<Clip> audiobookClips();

/// Samples of a raw s16le file or a PCM WAV file, as floats in [-1, 1].
std::vector<float> readSamples(const QString &path);

/// Mono samples at `rate` turned into a recording in `format`, cut into buffers of `bufferSeconds`.
/// Other rates and channel counts are made by linear interpolation and channel copies.
Recording recordingOf(const std::vector<float> &samples, double rate, AudioFormat format, double bufferSeconds = 0.1);

/// Low noise as a quiet room gives it (deterministic).
std::vector<float> roomNoise(double seconds, double rate = 16000);

/// Words of a transcript: lower case, punctuation dropped.
QStringList words(const QString &text);
/// Word edit distance between a reference and a hypothesis.
int wordErrors(const QStringList &reference, const QStringList &hypothesis);

} // namespace SpeechTestData
