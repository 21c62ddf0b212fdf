/*
 * Turns the echo and reverb settings into plain drawing numbers. Input structs are first clamped
 * to their slider ranges. EffectGraphGeometry then maps milliseconds to x across the client width
 * between fixed insets, and levels to pixel heights against FullHeight. EchoBars and ReverbBars
 * produce the bar lists the panels paint and tests check.
 */
#include "ui/effects/effect_graph_geometry.h"

#include <algorithm>
#include <cmath>

namespace fenno {

// Device values outside the sliders' ranges are pulled to the nearest bound, e.g. an echo time of
// 90 becomes 128.
EchoGraphValues EchoGraphValues::Clamped() const {
    return {std::clamp(predelayMs, 0, kEffectPredelayMax),
            std::clamp(timeMs, kEchoTimeMin, kEchoTimeMax),
            std::clamp(level, 0, kEffectLevelMax),
            std::clamp(decay, 0, kEffectLevelMax),
            std::clamp(rightPredelay, 0, kEchoRightPredelayMax),
            std::clamp(rightTime, -kEchoRightDelayLimit, kEchoRightDelayLimit)};
}

ReverbGraphValues ReverbGraphValues::Clamped() const {
    return {std::clamp(predelayMs, 0, kEffectPredelayMax), std::clamp(timePos, 0, kReverbTimeMax),
            std::clamp(level, 0, kEffectLevelMax)};
}

namespace {

// Reverb time in tenths of a ms: pos · 496 + 400, exact in integers, so the bar count never
// depends on how 49.6 rounds in binary.
int ReverbTimeTenths(int timePos) {
    // Example: position 50 gives 50 · 496 + 400 = 25200 tenths, which ReverbTimeMs turns into
    // 2520.0 ms.
    return std::clamp(timePos, 0, kReverbTimeMax) * 496 + 400;
}

} // namespace

double ReverbTimeMs(int timePos) {
    return ReverbTimeTenths(timePos) / 10.0;
}

int ReverbBarCount(int timePos) {
    // Example: 25200 / 1000 + 1 = 26 bars at position 50; position 0 gives 400 / 1000 + 1 = 1.
    return ReverbTimeTenths(timePos) / 1000 + 1;
}

EffectGraphGeometry::EffectGraphGeometry(int clientWidth, int clientHeight, int spanMs)
    : m_width(clientWidth), m_height(clientHeight), m_span(std::max(spanMs, 1)) {}

double EffectGraphGeometry::TimeToX(double ms) const {
    // Example: width 460 and span 4000 map 2000 ms to 2000 · 380 / 4000 + 60 = 250.
    return ms * (m_width - kGraphLeft - kGraphRightInset) / m_span + kGraphLeft;
}

std::vector<int> EffectGraphGeometry::TickTimes() const {
    std::vector<int> out;
    // With the reverb span of 5200 this gives 53 ticks, 0..5200; LabelTimes stops at 5000.
    for (int t = 0; t <= m_span; t += kGraphTickMs)
        out.push_back(t);
    return out;
}

std::vector<int> EffectGraphGeometry::LabelTimes() const {
    std::vector<int> out;
    for (int t = 0; t <= m_span; t += kGraphLabelMs)
        out.push_back(t);
    return out;
}

GraphBar EffectGraphGeometry::Bar(double ms, double height, BarKind kind) const {
    // timeMs keeps the bar's time; x is its left edge, 2.5 px left of x(t) for a 5 px bar.
    return {TimeToX(ms) - kGraphBarWidth / 2.0, height, kind, ms};
}

std::vector<GraphBar> EffectGraphGeometry::EchoBars(const EchoGraphValues& values) const {
    const EchoGraphValues v = values.Clamped();
    // Example: level 50, decay 50 and FullHeight 200 give a direct bar of 100 px, then repeats of
    // 50, 25, 12.5 px...
    const double top = v.level / 100.0 * FullHeight();
    std::vector<GraphBar> bars;
    bars.push_back(Bar(v.predelayMs, top, BarKind::Direct));
    for (int i = 1; i <= kEchoRepeats; ++i)
        bars.push_back(
            Bar(i * v.timeMs + v.predelayMs, top * std::pow(v.decay / 100.0, i), BarKind::Repeat));
    // With both right-channel values 0, the right repeats would duplicate the left ones, so they
    // are left out.
    if (v.rightPredelay == 0 && v.rightTime == 0) return bars;
    for (int j = 1; j <= kEchoRepeats; ++j) {
        // trunc(j·T·(1 + Rt/100) + T·Rp/100 + P) in hundredths of a ms, all whole numbers and
        // never negative (Rt >= -50), so integer division truncates exactly.
        const int hundredths =
            j * v.timeMs * (100 + v.rightTime) + v.timeMs * v.rightPredelay + 100 * v.predelayMs;
        const int wholeMs = hundredths / 100;
        bars.push_back(Bar(wholeMs, top * std::pow(v.decay / 100.0, j), BarKind::Right));
    }
    return bars;
}

std::vector<GraphBar> EffectGraphGeometry::ReverbBars(const ReverbGraphValues& values) const {
    const ReverbGraphValues v = values.Clamped();
    const double top = v.level / 100.0 * FullHeight();
    const int n = ReverbBarCount(v.timePos);
    std::vector<GraphBar> bars;
    bars.push_back(Bar(v.predelayMs, top, BarKind::Direct));
    for (int i = 1; i < n; ++i)
        bars.push_back(
            Bar(i * kGraphTickMs + v.predelayMs, (n - i) * 0.95 / n * top, BarKind::Repeat));
    return bars;
}

} // namespace fenno
