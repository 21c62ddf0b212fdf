/*
 * Maps between the panel's client pixels and EQ values, with frequency on a log axis and gain on a
 * linear axis, and turns mouse, wheel and key input into band edits. A geometry built from a
 * client size holds only the plot rectangle. The handle positions it writes into the bands are
 * relative to the plot's top-left corner, so hit tests expect pointers that have already been
 * converted with ToPlot. Drag steps rely on SetBandFrequency and SetBandGain for clamping, while
 * key and wheel steps clamp here; the static helpers need no size.
 */
#include "ui/eq/eq_plot_geometry.h"

#include "eq/eq_block.h"
#include "eq/eq_response.h"

#include <algorithm>
#include <cmath>

namespace fenno {
namespace {

// Number of decades across the display range; FreqToX divides by it so DisplayFreqMin lands on the
// plot's left edge and DisplayFreqMax on its right.
const double kLogSpan = std::log10(double{DisplayFreqMax} / double{DisplayFreqMin});
constexpr double kGainSpan = kDisplayGainMax - kDisplayGainMin;

// Horizontal drag pixels per unit of Q. For example, 40 px adds about 3.3 to a PEQ's Q but only
// 0.5 to a pass or shelf band.
constexpr int kPeqQDragPixels = 12;
constexpr int kPassQDragPixels = 80;

// Treats every kind from kFilterLowPass through kFilterHighShelf as pass or shelf, so those
// constants must be contiguous.
bool IsUserPassOrShelf(int kind) {
    return kind >= kFilterLowPass && kind <= kFilterHighShelf;
}

// Gains move in tenths of a dB (the resolution of the device record); rounding after every
// step keeps repeated float additions from drifting off the shown value.
float RoundTenth(double db) {
    // std::round rounds halves away from zero: 1.25 dB gives 12.5, then 13, then 1.3, and -1.25 dB
    // gives -1.3.
    return static_cast<float>(std::round(db * 10.0) / 10.0);
}

// A square test, not a circle: each axis is checked on its own, with a strict less-than.
bool Near(const EqBand& b, PlotPoint p, float radius) {
    return std::fabs(p.x - b.handleX) < radius && std::fabs(p.y - b.handleY) < radius;
}

// Keeps the loop bound within 0..size, so a negative or oversized count can never index past the
// span.
int Clip(std::span<const EqBand> bands, int pressable) {
    return std::clamp(pressable, 0, static_cast<int>(bands.size()));
}

} // namespace

// Right and bottom are the client edges minus the insets, so a client narrower than 42 px or
// shorter than 38 px gives an empty plot.
EqPlotGeometry::EqPlotGeometry(int clientWidth, int clientHeight)
    : m_plot{kPlotInsetLeft, kPlotInsetTop, clientWidth - kPlotInsetRight,
             clientHeight - kPlotInsetBottom} {}

double EqPlotGeometry::FreqToX(double hz) const {
    // Adds m_plot.left, so the result is a client x, not a plot x.
    return m_plot.left + Width() * std::log10(hz / DisplayFreqMin) / kLogSpan;
}

double EqPlotGeometry::GainToY(double db) const {
    // Larger gains give smaller y, and kDisplayGainMax sits on the top edge.
    return m_plot.top + (kDisplayGainMax - db) * Height() / kGainSpan;
}

PlotPoint EqPlotGeometry::HandleCentre(const EqBand& band) const {
    return {FreqToX(band.frequency), GainToY(band.gain)};
}

// Bands past count keep their previous handle positions.
void EqPlotGeometry::PlaceHandles(std::span<EqBand> bands, int count) const {
    count = std::min(count, static_cast<int>(bands.size()));
    for (int i = 0; i < count; ++i) {
        const PlotPoint c = HandleCentre(bands[i]);
        bands[i].handleX = static_cast<float>(c.x - m_plot.left);
        bands[i].handleY = static_cast<float>(c.y - m_plot.top);
    }
}

double EqPlotGeometry::PlotXToFreq(double plotX) const {
    // Avoids a division by zero when the plot has no width.
    if (Width() <= 0) return DisplayFreqMin;
    return DisplayFreqMin * std::pow(10.0, kLogSpan * plotX / Width());
}

double EqPlotGeometry::DragGain(double plotY, int grabOffsetY) const {
    if (Height() <= 0) return 0.0;
    // Inverts GainToY after removing the offset: y 0 maps to kDisplayGainMax and y Height to
    // kDisplayGainMin.
    return RoundTenth(kDisplayGainMax - (plotY - grabOffsetY) / Height() * kGainSpan);
}

bool EqPlotGeometry::ApplyDrag(EqBand& band, PlotPoint pointer, int grabOffsetY) const {
    if (IsEmpty()) return false;
    SetBandFrequency(band, static_cast<float>(PlotXToFreq(pointer.x)));
    // Kinds without gain are set to 0 dB rather than left unchanged.
    const double gain = KindCarriesGain(band.kind) ? DragGain(pointer.y, grabOffsetY) : 0.0;
    SetBandGain(band, static_cast<float>(gain));
    return true;
}

int EqPlotGeometry::PressableCount(int block, int bandCount) {
    return IsOutputBlock(block) ? std::min(bandCount, kPressableOutputBands) : bandCount;
}

int EqPlotGeometry::HitLeft(std::span<const EqBand> bands, int pressable, PlotPoint pointer) {
    const int n = Clip(bands, pressable);
    for (int i = 0; i < n; ++i) {
        // The first matching band wins, and off bands are never hit; HitRight, by contrast,
        // includes them.
        if (bands[i].kind != kFilterOff && Near(bands[i], pointer, kLeftHitRadius)) return i;
    }
    return -1;
}

int EqPlotGeometry::HitRight(std::span<const EqBand> bands, int pressable, PlotPoint pointer) {
    const int n = Clip(bands, pressable);
    for (int i = 0; i < n; ++i) {
        if (Near(bands[i], pointer, kRightHitRadius)) return i;
    }
    return -1;
}

int EqPlotGeometry::HitHover(std::span<const EqBand> bands, int pressable, PlotPoint pointer) {
    // Scans downwards, so where handles overlap, the highest index wins.
    for (int i = Clip(bands, pressable) - 1; i >= 0; --i) {
        if (bands[i].kind != kFilterOff && Near(bands[i], pointer, kHoverRadius)) return i;
    }
    return -1;
}

float EqPlotGeometry::RightDragQ(float q, int dx, int kind) {
    const bool pass = IsUserPassOrShelf(kind);
    const auto perUnit = static_cast<float>(pass ? kPassQDragPixels : kPeqQDragPixels);
    // For example, Q 1.0 dragged 24 px on a PEQ gives 1 + 24/12 = 3.0, then the clamp applies.
    return std::clamp(q + static_cast<float>(dx) / perUnit, kQMin, pass ? kOtherQMax : kPeqQMax);
}

float EqPlotGeometry::FrequencyStep(float hz, bool ctrl) {
    if (ctrl) return 1.0f;
    // The thresholds are strict: exactly 1000 Hz steps by 5 Hz.
    if (hz > 10000.0f) return 100.0f;
    if (hz > 1000.0f) return 10.0f;
    if (hz > 100.0f) return 5.0f;
    return 2.0f;
}

void EqPlotGeometry::ApplyKeyStep(EqBand& band, EqKey key, bool ctrl) {
    const float gainStep = ctrl ? 0.1f : 0.2f;
    const float qStep = ctrl ? 0.01f : 0.1f;
    switch (key) {
    case EqKey::Left:
        band.frequency -= FrequencyStep(band.frequency, ctrl);
        break;
    case EqKey::Right:
        band.frequency += FrequencyStep(band.frequency, ctrl);
        break;
    case EqKey::Up:
        if (KindCarriesGain(band.kind)) band.gain = RoundTenth(band.gain + gainStep);
        break;
    case EqKey::Down:
        if (KindCarriesGain(band.kind)) band.gain = RoundTenth(band.gain - gainStep);
        break;
    case EqKey::QUp:
        band.q += qStep;
        break;
    case EqKey::QDown:
        band.q -= qStep;
        break;
    }
    // The clamps run after every key, including ones that changed nothing, so any key pulls an
    // out-of-range band back into range.
    band.gain = std::clamp(band.gain, band.gainMin, band.gainMax);
    band.q = std::clamp(band.q, kQMin, KindQMax(band.kind));
    band.frequency = std::clamp(band.frequency, kBandFreqMin, kBandFreqMax);
}

bool EqPlotGeometry::ApplyWheelStep(EqBand& band, int delta) {
    if (delta == 0 || !KindCarriesGain(band.kind)) return false;
    const float step = delta > 0 ? 0.1f : -0.1f;
    // Returns true even when the clamp leaves the gain unchanged; only the sign of delta matters.
    band.gain = std::clamp(RoundTenth(band.gain + step), band.gainMin, band.gainMax);
    return true;
}

ValueLabelRows EqPlotGeometry::PlaceValueLabels(PlotPoint handle, int index, float gain,
                                                const std::array<int, 3>& textLengths) {
    // Two-digit band numbers are wider, so the labels shift left with them.
    const double shift = index + 1 >= 10 ? 7.0 : 4.0;
    const int lx = static_cast<int>(std::round(handle.x - shift));
    const int ly = static_cast<int>(std::round(handle.y - 4.0));
    // Labels of a cut sit above the handle so they stay inside the plot.
    const std::array<int, 3> rowsAbove{ly - 42, ly - 33, ly - 24};
    const std::array<int, 3> rowsBelow{ly + 18, ly + 27, ly + 36};
    // A gain of exactly 0, or above -0.01, puts the labels below the handle.
    const std::array<int, 3>& rowY = gain < -0.01f ? rowsAbove : rowsBelow;
    ValueLabelRows rows;
    for (int r = 0; r < 3; ++r) {
        // The label is treated as 6 px per character plus 12 px for the caption. For 5 characters,
        // h = 21, giving a caption at lx-20 and a value at lx-8.
        const int h = (textLengths[r] * 6 + 12) / 2;
        rows[r] = {lx - h + 1, lx - h + 13, rowY[r]};
    }
    return rows;
}

GainColour EqPlotGeometry::InfoGainColour(float db) {
    // Judged after rounding to tenths: 6.0 dB is green, 6.1 yellow and 10.1 red.
    const long tenths = std::lround(std::fabs(double{db}) * 10.0);
    if (tenths <= 60) return GainColour::Green;
    if (tenths < 101) return GainColour::Yellow;
    return GainColour::Red;
}

} // namespace fenno
