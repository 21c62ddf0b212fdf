// What an EQ graph draws behind its own curves when a measurement is loaded: the measurement,
// the target and the predicted result, and the headroom text. Value types only, no painting.
#pragma once

#include "measure/measurement.h"
#include "ui/eq/eq_plot_geometry.h"

#include <array>
#include <optional>
#include <string>

namespace fenno {

struct EqOverlay {
    // On the graph grid, computed once when loaded or re-normalised; a drag only adds the
    // block's summed response to the measurement (Predicted).
    std::optional<GraphCurve> measurement;
    std::optional<GraphCurve> target;
    bool Empty() const { return !measurement && !target; }
};

// The measurement as the graph shows it: smoothed to 1/smoothing octave, moved to 0 dB mean over
// lo..hi, on the graph grid.
GraphCurve MeasurementOnGraph(const Curve& measurement, int smoothing, double lo, double hi);
// The target moved the same way, so the two meet where the fit would put them.
GraphCurve TargetOnGraph(const Target& target, double lo, double hi);

// Client x and y of each grid point of a curve; y is held `margin` pixels outside the plot, as
// the sum curve is, so points far off the plot do not swing a smoothed path back into view.
using OverlayPoints = std::array<PlotPoint, kResponsePoints>;
OverlayPoints OverlayCurvePoints(const EqPlotGeometry& g, const GraphCurve& curve, double margin);

// The highest boost of the block's summed curve, as the graph shows it.
struct HeadroomLabel {
    float peakDb = 0;
    bool warn = false; // above 0 dB: the signal can clip at full scale
    std::string text;  // "最大提升 +1.5dB" / "Peak boost +1.5dB"
};
HeadroomLabel MakeHeadroomLabel(const ResponseCurve& eqSum, int language);

} // namespace fenno
