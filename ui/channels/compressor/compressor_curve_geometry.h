// CompressorCurveGeometry: level <-> pixel mapping and the transfer curve of the compressor graph.
#pragma once

#include <array>

namespace fenno {

// Margins of the plot inside the graph's client area.
inline constexpr int kCurveInsetLeft = 40;
inline constexpr int kCurveInsetRight = 20;
inline constexpr int kCurveInsetTop = 20;
inline constexpr int kCurveInsetBottom = 25;
// Both axes run from -90 dB to +6 dB.
inline constexpr double kCurveMinDb = -90.0;
inline constexpr double kCurveMaxDb = 6.0;
inline constexpr double kCurveSpanDb = kCurveMaxDb - kCurveMinDb;

struct CurvePoint {
    double x = 0.0;
    double y = 0.0;
    friend bool operator==(const CurvePoint&, const CurvePoint&) = default;
};

// What the curve is drawn from: threshold and knee point in dB, the knee slope of the lower
// segment and the inverse ratio (1 / ratio) above the threshold.
struct CurveParams {
    double threshold = -15.0;
    double knee = -90.0;
    double kneeSlope = 1.0;
    double inverseRatio = 1.0;
};

// The four corners of the curve, left to right, and the band shaded behind it.
struct CurveShape {
    std::array<CurvePoint, 4> points{};
    double bandTop = 0.0;    // y of the curve's right end
    double bandBottom = 0.0; // y of its left end
};

class CompressorCurveGeometry {
  public:
    CompressorCurveGeometry(int width, int height) : m_width(width), m_height(height) {}

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // Too small for the margins: nothing is drawn.
    bool IsEmpty() const {
        return m_width <= kCurveInsetLeft + kCurveInsetRight ||
               m_height <= kCurveInsetTop + kCurveInsetBottom;
    }

    double PlotLeft() const { return kCurveInsetLeft; }
    double PlotRight() const { return m_width - kCurveInsetRight; }
    double PlotTop() const { return kCurveInsetTop; }
    double PlotBottom() const { return m_height - kCurveInsetBottom; }

    // Client x of an input level and client y of an output level (+6 dB on top).
    double XOfInput(double db) const;
    double YOfOutput(double db) const;

    // The curve for these values; out-of-range or non-finite values are first brought inside
    // the axes (levels) or 0..1 (slope, inverse ratio), so a corrupt value cannot draw outside.
    CurveShape Shape(const CurveParams& params) const;

    // Where grid lines and labels stand, in dB.
    static constexpr std::array<int, 11> kOutputGrid{6,   0,   -10, -20, -30, -40,
                                                     -50, -60, -70, -80, -90};
    static constexpr std::array<int, 6> kInputGrid{-90, -70, -50, -30, -10, 6};

  private:
    double DbPixelsY() const {
        return (m_height - kCurveInsetTop - kCurveInsetBottom) / kCurveSpanDb;
    }

    int m_width;
    int m_height;
};

} // namespace fenno
