/*
 * Maps decibel levels to client pixels for the compressor graph and builds the transfer curve from
 * threshold, knee, knee slope and inverse ratio. Shape first clamps each value, places the knee
 * and threshold on the unity diagonal, then bends the left segment by the knee slope and the right
 * one by the inverse ratio.
 */
#include "ui/channels/compressor/compressor_curve_geometry.h"

#include <algorithm>
#include <cmath>

namespace fenno {
namespace {

// A non-finite value, NaN included, takes the fallback; any other value is clamped to lo..hi.
double Inside(double v, double lo, double hi, double fallback) {
    return std::isfinite(v) ? std::clamp(v, lo, hi) : fallback;
}

} // namespace

double CompressorCurveGeometry::XOfInput(double db) const {
    return (db - kCurveMinDb) * (m_width - kCurveInsetLeft - kCurveInsetRight) / kCurveSpanDb +
           kCurveInsetLeft;
}

double CompressorCurveGeometry::YOfOutput(double db) const {
    return std::abs(db - kCurveMaxDb) * DbPixelsY() + kCurveInsetTop;
}

CurveShape CompressorCurveGeometry::Shape(const CurveParams& params) const {
    const double t = Inside(params.threshold, kCurveMinDb, kCurveMaxDb, 0.0);
    const double k = Inside(params.knee, kCurveMinDb, kCurveMaxDb, kCurveMinDb);
    const double s = Inside(params.kneeSlope, 0.0, 1.0, 1.0);
    const double r = Inside(params.inverseRatio, 0.0, 1.0, 1.0);
    const double unit = DbPixelsY();

    CurveShape shape;
    const CurvePoint kneePoint{XOfInput(k), YOfOutput(k)};
    const CurvePoint thresholdPoint{XOfInput(t), YOfOutput(t)};
    // The left end drops below the knee by the knee slope; with the knee at -90 dB it coincides
    // with the knee point.
    shape.points[0] = {PlotLeft(), kneePoint.y + std::abs(kCurveMinDb - k) * unit * s};
    shape.points[1] = kneePoint;
    shape.points[2] = thresholdPoint;
    // Whole pixels above the threshold, as the curve has always been drawn.
    shape.points[3] = {PlotRight(),
                       thresholdPoint.y - std::trunc(std::abs(kCurveMaxDb - t) * unit * r)};
    shape.bandTop = shape.points[3].y;
    shape.bandBottom = shape.points[0].y;
    return shape;
}

} // namespace fenno
