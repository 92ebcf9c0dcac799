#pragma once

#include <QList>
#include <QRectF>

/// Where the player bar draws its waveform and where a click on it seeks. Pure functions; a
/// zero-width or non-finite strip gives no NaN.
namespace WaveformGeometry {

/// The bars of `samples` (0 to 1) in a strip of `size`: one slot per sample from the left, each
/// bar 0.65 of its slot wide and max(3, sample × 40) high, centred vertically.
QList<QRectF> bars(const QList<float> &samples, const QSizeF &size);

/// Whether bar `index` of `total` is lit at `progress`: once the progress reaches index / total.
bool lit(int index, int total, double progress);

/// The fraction of the strip at horizontal position `x`, clamped to 0...1; 0 for an empty strip.
double seekFraction(double x, double width);

} // namespace WaveformGeometry
