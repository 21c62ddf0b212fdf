// Automatic EQ: fits a block's free bands to a target over a frequency range.
#pragma once

#include "measure/measurement.h"
#include "measure/placement.h"
#include "protocol/param_store.h"

#include <span>
#include <vector>

namespace fenno {

struct AutoEqOptions {
    int bands = 10;    // bands to fit, shelves included; at most the block's free bands
    double lowHz = 20; // the range the error is measured over
    double highHz = 16000;
    double maxBoostDb = 6; // held by the block's summed curve at every frequency
    double maxCutDb = -15; // the deepest cut of one band
    bool shelves = false;  // one low and one high shelf among the bands
    int smoothing = 12;    // fraction of an octave the measurement is smoothed to; 0 none
    double dipDepthDb = 3; // points this far below the one-octave average are narrow dips
    Target target;
};

struct AutoEqResult {
    // Every free band of the block in band order: the fitted ones (sorted by frequency), then
    // flat ones. Values as the records store them.
    std::vector<BandSetting> bands;
    // RMS of (measurement + EQ - target) over the range, narrow dips left out, level offset
    // removed. "Before" has the free bands flat; "after" is evaluated on the rounded values.
    double rmsBeforeDb = 0;
    double rmsAfterDb = 0;
    double peakBoostDb = 0; // highest level of the block's summed curve with the fitted bands
    bool boostHeld = true;  // false only when the fixed bands alone exceed the maximum boost
    int pointsUsed = 0;     // grid points inside the range that count
    int pointsLeftOut = 0;  // narrow dips
};

// The bands of a block that take part in its summed curve but are not fitted: the crossover
// group (bands 9..12) of an output block; none elsewhere.
std::vector<BandSetting> FixedBands(const ParamStore& store, int block);

// Greedy placement on the largest error areas, then a bounded local optimisation of all bands
// together (NLopt), rounding to the record's resolution and a re-evaluation.
AutoEqResult AutoEq(int block, const Curve& measurement, std::span<const BandSetting> fixed,
                    const AutoEqOptions& options);

// Level in dB of one band at a frequency, from the same coefficients the device receives.
double BandLevelAt(int kind, double freqHz, double gainDb, double q, double atHz);

} // namespace fenno
