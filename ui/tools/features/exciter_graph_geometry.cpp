/*
 * Turns the three exciter percentages into pixel geometry: a fundamental bump in slot 0 whose
 * crest rises with gain, and harmonic bumps in the following slots whose heights shrink
 * geometrically with mix. Each bump is traced as a polyline of one cosine period. Every method
 * works from the width and height given at construction, so a new size needs a new object.
 */
#include "ui/tools/features/exciter_graph_geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace fenno {

ExciterGraphValues ExciterGraphValues::Clamped() const {
    return {std::clamp(gain, 0, 100), std::clamp(harmony, 0, 100), std::clamp(mix, 0, 100)};
}

int ExciterGraphGeometry::HarmonicCount(int harmony) {
    // h=50: 0.17·50 = 8.5 truncates to 8, so n = 9 (slots 0..8). h=100 gives 18, exactly kSlots,
    // and h=0 leaves only the fundamental.
    return 1 + int(std::trunc(0.17 * std::clamp(harmony, 0, 100)));
}

int ExciterGraphGeometry::FundamentalTop(int gain) const {
    const int e = LevelStep();
    // At G=0 the crest sits one level step below the top line, on the 0 dB line, and G raises it
    // by up to 0.6·e. With height 220, e = 17 and G = 50: trunc(5.1) = 5, so top = 8 + 17 − 5 =
    // 20.
    return kPlotTop + e - int(std::trunc(e * 0.6 * std::clamp(gain, 0, 100) / 100.0));
}

double ExciterGraphGeometry::HarmonicHeight(const ExciterGraphValues& v, int i) const {
    const ExciterGraphValues c = v.Clamped();
    // Harmonic i is the fundamental's height times (0.9·M/100)^i: with M = 50 each one is 0.45 of
    // the one before, and M = 0 flattens every harmonic to zero height.
    return FundamentalHeight(c.gain) * std::pow(0.9 * c.mix / 100.0, i);
}

std::vector<ExciterCurve> ExciterGraphGeometry::Curves(const ExciterGraphValues& values) const {
    std::vector<ExciterCurve> out;
    if (IsEmpty()) return out;
    const ExciterGraphValues v = values.Clamped();
    const double base = Baseline();
    out.push_back({0, double(FundamentalTop(v.gain)), base, true});
    const int n = HarmonicCount(v.harmony);
    for (int i = 1; i < n; ++i)
        out.push_back({i, base - HarmonicHeight(v, i), base, false});
    return out;
}

std::vector<std::pair<double, double>> ExciterGraphGeometry::CurvePoints(const ExciterCurve& curve,
                                                                         int segments) const {
    std::vector<std::pair<double, double>> pts;
    if (IsEmpty() || segments < 1) return pts;
    const double w = CurveWidth();
    const double half = curve.Height() / 2.0;
    const double mid = curve.topY + half;
    const double left = SlotLeft(curve.slot);
    pts.reserve(size_t(segments) + 1);
    for (int k = 0; k <= segments; ++k) {
        const double x = w * k / segments;
        // Screen y grows downwards: the bump stands on its foot at both slot edges.
        pts.emplace_back(left + x, mid + half * std::cos(2.0 * std::numbers::pi * x / w));
    }
    return pts;
}

} // namespace fenno
