/*
 * Pure layout maths for the waveform strip: the bar rectangles, which bars are lit, and where a
 * click seeks.
 */
#include "Main/History/WaveformGeometry.h"

#include <algorithm>
#include <cmath>

namespace WaveformGeometry {

QList<QRectF> bars(const QList<float> &samples, const QSizeF &size)
{
    QList<QRectF> out;
    const double width = size.width(), height = size.height();
    if (samples.isEmpty() || !std::isfinite(width) || !std::isfinite(height) || width <= 0)
        return out;
    const double slot = width / double(samples.size());
    for (qsizetype i = 0; i < samples.size(); ++i) {
        const double sample = std::isfinite(samples[i]) ? std::clamp(double(samples[i]), 0.0, 1.0) : 0.0;
        // Example: a sample of 0.5 gives a 20-pixel bar, and a 0 or non-finite sample gives the
        // 3-pixel minimum.
        const double h = std::max(3.0, sample * 40);
        out.append(QRectF(double(i) * slot, (height - h) / 2, 0.65 * slot, h));
    }
    return out;
}

bool lit(int index, int total, double progress)
{
    if (total <= 0 || !std::isfinite(progress))
        return false;
    // Example: at progress 0.5 with 10 bars, bars 0 to 5 are lit.
    return progress >= double(index) / double(total);
}

double seekFraction(double x, double width)
{
    if (!std::isfinite(x) || !std::isfinite(width) || width <= 0)
        return 0;
    return std::clamp(x / width, 0.0, 1.0);
}

} // namespace WaveformGeometry
