#include "ui/eq/eq_overlay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace fenno {

GraphCurve MeasurementOnGraph(const Curve& measurement, int smoothing, double lo, double hi) {
    return OnGraphGrid(Normalise(Smooth(measurement, smoothing), lo, hi));
}

GraphCurve TargetOnGraph(const Target& target, double lo, double hi) {
    Curve c;
    for (double f : GraphGrid()) {
        c.freq.push_back(f);
        c.db.push_back(target.At(f));
    }
    return OnGraphGrid(Normalise(c, lo, hi));
}

OverlayPoints OverlayCurvePoints(const EqPlotGeometry& g, const GraphCurve& curve, double margin) {
    OverlayPoints pts{};
    const PlotRect& r = g.Plot();
    // The same x spacing as the sum curve: grid point i sits i steps right of the plot's left.
    const double step = r.Width() / double(kResponsePoints);
    for (int i = 0; i < kResponsePoints; ++i) {
        const double y = g.GainToY(curve[i]);
        pts[i] = {r.left + i * step, std::clamp(y, r.top - margin, r.bottom + margin)};
    }
    return pts;
}

HeadroomLabel MakeHeadroomLabel(const ResponseCurve& eqSum, int language) {
    HeadroomLabel h;
    h.peakDb = Headroom(eqSum);
    // Judged on the value as shown, so "+0.0dB" never warns.
    const double shown = std::round(h.peakDb * 10.0) / 10.0;
    h.warn = shown > 0.0;
    char value[32];
    std::snprintf(value, sizeof value, "%+.1fdB", shown == 0.0 ? 0.0 : shown);
    h.text = (language == 1 ? std::string("Peak boost ") : std::string("最大提升 ")) + value;
    return h;
}

} // namespace fenno
