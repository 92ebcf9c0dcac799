/*
 * Computes, without painting, where each part of a radar chart goes in a canvas. All parts share
 * one centre and one radius: half the smaller side, less the margin. Every position comes from one
 * angle-and-distance helper, so the rings, spokes, shape and labels line up on the same spokes.
 */
#include "Main/Charts/RadarGeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace RadarGeometry {

Layout layout(const QList<Point> &points, const QSizeF &canvas)
{
    Layout out;
    const qsizetype n = points.size();
    // A non-finite canvas size counts as 0 and so yields an empty layout.
    const double w = std::isfinite(canvas.width()) ? canvas.width() : 0.0;
    const double h = std::isfinite(canvas.height()) ? canvas.height() : 0.0;
    if (n < 3 || w <= 0 || h <= 0)
        return out;
    out.centre = QPointF(w / 2, h / 2);
    out.radius = std::max(0.0, std::min(w, h) / 2 - margin);
    const double r = out.radius;

    auto at = [&](qsizetype i, double distance) {
        // The minus pi/2 puts index 0 straight up; with y growing downward, the angles go
        // clockwise. With four points, index 1 lies to the right.
        const double angle = 2 * std::numbers::pi * double(i) / double(n) - std::numbers::pi / 2;
        return QPointF(w / 2 + distance * std::cos(angle), h / 2 + distance * std::sin(angle));
    };

    for (int k = 1; k <= 4; ++k) {
        QList<QPointF> ring;
        for (qsizetype i = 0; i < n; ++i)
            ring.append(at(i, k * r / 4));
        out.rings.append(ring);
    }
    for (qsizetype i = 0; i < n; ++i) {
        out.spokeEnds.append(at(i, r));
        const double v = points[i].value;
        // A value of 0.01 is drawn at 0.04, NaN at 0.04, and 10 at 4.
        const double drawn = std::isfinite(v) ? std::clamp(v, floor, ceiling) : floor;
        out.shape.append(at(i, drawn * r));
        out.labelCentres.append(at(i, r + labelOffset));
    }
    return out;
}

} // namespace RadarGeometry
