/*
 * Maps frequency and gain onto the preview's inner rectangle and evaluates one band's level at a
 * given frequency from its biquad coefficients. The curve points are spaced evenly in x. Each
 * point's frequency is read back from its truncated pixel through the inverse of FreqToX.
 */
#include "ui/eq/small_eq_geometry.h"

#include "eq/biquad.h"
#include "eq/eq_block.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace fenno {
namespace {

constexpr double kLowestHz = 10.0;
constexpr double kDecades = 3.4;
constexpr double kGainRange = 15.0;
constexpr double kMinPower = 1e-30; // keeps a deep stop band away from log10(0)

} // namespace

SmallEqGeometry::SmallEqGeometry(int clientWidth, int clientHeight, SmallEqMargins margins)
    : m_width(clientWidth), m_height(clientHeight), m_margins(margins) {}

double SmallEqGeometry::FreqToX(double hz) const {
    // Example: with an inner width of 340, 100 Hz gives log10(10) / 3.4 = 0.294, so x = left +
    // 100.
    return m_margins.left + InnerWidth() * std::log10(hz / kLowestHz) / kDecades;
}

double SmallEqGeometry::GainToY(double db) const {
    // +15 dB lands on the top margin, 0 dB in the middle and -15 dB at top plus the inner height.
    return m_margins.top + (kGainRange - db) * InnerHeight() / (2 * kGainRange);
}

double SmallEqGeometry::PointX(int u) const {
    return m_margins.left + static_cast<double>(u) * InnerWidth() / kSmallEqPoints;
}

int SmallEqGeometry::PointFreq(int u) const {
    // With no inner width the division below would be by zero, so the lowest frequency is
    // returned.
    if (InnerWidth() <= 0) return static_cast<int>(kLowestHz);
    // Truncating to a whole pixel makes each point's frequency depend on the width in pixels.
    const double px = std::trunc(PointX(u)) - m_margins.left;
    return static_cast<int>(kLowestHz * std::pow(10.0, kDecades * px / InnerWidth()));
}

double SmallEqBandDb(const EqBand& band, double hz) {
    if (band.kind == kFilterOff) return 0.0;
    const double gain = KindCarriesGain(band.kind) ? band.gain : 0.0;
    const BiquadCoeffs c = ComputeBiquad(band.kind, band.frequency, gain, band.q, 0.0, kSampleRate);
    // |H|² of the biquad written in phi = sin²(pi f / fs); num and den are the squared magnitudes
    // of numerator and denominator, and 10 log10 of their ratio is the level in dB.
    const double s = std::sin(std::numbers::pi * hz / kSampleRate);
    const double phi = s * s;
    const double sb = c.b0 + c.b1 + c.b2;
    const double sa = 1.0 + c.a1 + c.a2;
    const double num = sb * sb - 4.0 * (c.b0 * c.b1 + 4.0 * c.b0 * c.b2 + c.b1 * c.b2) * phi +
                       16.0 * c.b0 * c.b2 * phi * phi;
    const double den =
        sa * sa - 4.0 * (c.a1 + 4.0 * c.a2 + c.a1 * c.a2) * phi + 16.0 * c.a2 * phi * phi;
    return 10.0 * std::log10(std::max(num, kMinPower) / std::max(den, kMinPower));
}

float SmallEqTenths(double db) {
    // Halves round upward: 1.26 gives trunc(13.1) / 10 = 1.3, while -1.26 gives trunc(-12.1) / 10
    // = -1.2.
    return static_cast<float>(std::trunc(10.0 * db + 0.5) / 10.0);
}

} // namespace fenno
