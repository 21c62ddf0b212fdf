// Measured and target curves: REW text exports and FRD files, smoothing, normalisation,
// targets, and their values on the EQ graph's frequency grid.
#pragma once

#include "eq/eq_band.h"
#include "protocol/sync_outcome.h"

#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace fenno {

// A magnitude curve: strictly ascending positive frequencies (Hz) with a level each (dB).
struct Curve {
    std::vector<double> freq;
    std::vector<double> db;
    bool Empty() const { return freq.empty(); }
};

// REW's measurement text export or an FRD file: "freq, SPL[, phase]" rows separated by commas,
// tabs, blanks or semicolons, decimal commas where the separator allows them, '*' (and '#',
// ';' in FRD files) header lines. Rows are sorted, repeats of a frequency dropped. nullopt and
// a message when fewer than two usable rows remain.
std::optional<Curve> ReadMeasurement(std::string_view text, TextPair* error = nullptr);

// A house curve in REW's format ("freq offset" pairs, same separators); at least one row.
std::optional<Curve> ReadHouseCurve(std::string_view text, TextPair* error = nullptr);

// The level at f: linear in dB over log frequency between points, end values held outside.
double CurveAt(const Curve& c, double f);
// CurveAt for each frequency of a grid.
std::vector<double> CurveOn(const Curve& c, std::span<const double> grid);

// Fractional-octave smoothing: each point becomes the mean level over 1/fraction octave
// centred on it (fraction 3, 6, 12, 24; anything else returns the curve unchanged).
Curve Smooth(const Curve& c, int fraction);

// Mean level over lo..hi, each point weighted by the log-frequency span it covers; 0 when no
// point lies inside.
double MeanLevel(const Curve& c, double lo, double hi);
// The curve moved so its mean level over lo..hi is 0 dB.
Curve Normalise(const Curve& c, double lo, double hi);

struct Target {
    enum Kind { Flat, Tilt, House };
    Kind kind = Flat;
    double tiltDbPerOctave = 0; // Tilt: the level changes this much per octave, 0 dB at 1 kHz
    Curve house;                // House: offsets, log-interpolated, ends held
    double At(double f) const;
};

// The 512 frequencies of the EQ graph's response grid (eq_response.h).
std::span<const double> GraphGrid();

// A curve sampled on the graph grid, computed once when it is loaded or re-normalised; a
// repaint while a band is dragged only adds the block's summed response to it.
using GraphCurve = std::array<float, kResponsePoints>;
GraphCurve OnGraphGrid(const Curve& c);
GraphCurve TargetOnGraphGrid(const Target& t);
// Measurement plus the block's summed EQ response: the predicted result.
GraphCurve Predicted(const GraphCurve& measurement, const ResponseCurve& eqSum);
// The highest boost of the block's summed curve; above 0 dB the graph warns.
float Headroom(const ResponseCurve& eqSum);

} // namespace fenno
