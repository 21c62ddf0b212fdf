#include "measure/auto_eq.h"

#include "eq/biquad.h"
#include "eq/eq_block.h"
#include "eq/eq_model.h"
#include "eq/filter_kind.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <nlopt.hpp>
#include <numbers>

namespace fenno {
namespace {

constexpr double kFs = kSampleRate;
constexpr double kGridLow = 20.0;
constexpr double kGridHigh = 20000.0;
constexpr int kFitPointsPerOctave = 24;
constexpr int kCheckPointsPerOctave = 96; // the maximum boost is checked this finely
// Weight of the squared boost excess against the mean squared error; large enough that the
// optimiser keeps clear of the limit, smooth so gradients stay useful.
constexpr double kBoostPenalty = 50.0;
constexpr double kFitPeqQMin = 0.3;
constexpr double kFitPeqQMax = 15.0; // inside the PEQ rule of 0.1..30; narrower helps no room
constexpr double kShelfQMin = 0.4;
constexpr double kShelfQMax = 0.707; // above this a shelf overshoots: a cut would add boost
constexpr double kDefaultShelfQ = 0.7;
constexpr double kDipFlankDb = 0.25; // a dip's flanks end where it is this close to average
constexpr double kStopBelowDb = 0.2; // the greedy step stops once no error area is this high
constexpr int kMaxEvaluations = 200;
constexpr double kStep = 1e-5; // difference step for the coefficients, optimiser's units

struct Poly {
    double n0, n1, n2, d0, d1, d2;
};

Poly PolyOf(const BiquadCoeffs& c) {
    const double sb = c.b0 + c.b1 + c.b2;
    const double sa = 1.0 + c.a1 + c.a2;
    return {sb * sb,
            4.0 * (c.b0 * c.b1 + 4.0 * c.b0 * c.b2 + c.b1 * c.b2),
            16.0 * c.b0 * c.b2,
            sa * sa,
            4.0 * (c.a1 + 4.0 * c.a2 + c.a1 * c.a2),
            16.0 * c.a2};
}

// The sin^2 form the EQ graph uses, so fit, prediction and graph agree.
double LevelDb(const Poly& p, double phi) {
    const double num = std::max(p.n0 - p.n1 * phi + p.n2 * phi * phi, 1e-30);
    const double den = std::max(p.d0 - p.d1 * phi + p.d2 * phi * phi, 1e-30);
    return 10.0 * std::log10(num / den);
}

// log2 for positive normal doubles, good to about 1e-9: the optimiser's inner loop spends most
// of its time in logarithms, and a series on the mantissa is several times cheaper than
// std::log10. Results the user sees are evaluated with LevelDb.
double FastLog2(double x) {
    uint64_t bits = std::bit_cast<uint64_t>(x);
    const int exponent = int((bits >> 52) & 0x7FF) - 1023;
    bits = (bits & 0x000FFFFFFFFFFFFFull) | 0x3FF0000000000000ull; // mantissa in [1, 2)
    double m = std::bit_cast<double>(bits);
    int e = exponent;
    if (m > std::numbers::sqrt2) { // centre the series on 1: m in [0.707, 1.414)
        m *= 0.5;
        ++e;
    }
    const double t = (m - 1.0) / (m + 1.0);
    const double t2 = t * t;
    const double series =
        t * (1.0 + t2 * (1.0 / 3 + t2 * (1.0 / 5 + t2 * (1.0 / 7 + t2 * (1.0 / 9 + t2 / 11)))));
    return e + series * (2.0 / std::numbers::ln2);
}

double FastLevelDb(const Poly& p, double phi) {
    const double num = std::max(p.n0 - p.n1 * phi + p.n2 * phi * phi, 1e-30);
    const double den = std::max(p.d0 - p.d1 * phi + p.d2 * phi * phi, 1e-30);
    constexpr double kDbPerOctave = 10.0 * 0.30102999566398120; // 10 log10(2)
    return kDbPerOctave * FastLog2(num / den);
}

double PhiOf(double f) {
    const double s = std::sin(std::numbers::pi * f / kFs);
    return s * s;
}

std::vector<double> LogGrid(double lo, double hi, int perOctave) {
    std::vector<double> g;
    const int n = std::max(2, int(std::ceil(std::log2(hi / lo) * perOctave)) + 1);
    for (int i = 0; i < n; ++i)
        g.push_back(lo * std::pow(hi / lo, double(i) / (n - 1)));
    return g;
}

void AddBand(int kind, double f, double g, double q, std::span<const double> phi,
             std::span<double> out, double sign = 1.0) {
    const Poly p = PolyOf(ComputeBiquad(kind, f, g, q, 0.0, kFs));
    for (size_t i = 0; i < phi.size(); ++i)
        out[i] += sign * LevelDb(p, phi[i]);
}

// What the optimiser sees: per band log2 f, gain dB, log2 Q.
struct Problem {
    std::vector<double> phi;
    std::vector<double> weight;    // 1/sum of weights inside the range, 0 outside or on a dip
    std::vector<double> dipWeight; // on a narrow dip: weight of any boost put there
    std::vector<double> base;      // residual with the free bands flat
    std::vector<double> fixed;     // fixed bands' level, for the boost limit
    std::vector<int> kinds;
    double maxBoost = 6;
    // Scratch, sized once: each band's level and its three derivatives per grid point.
    std::vector<double> resp, dresp, coef;
};

Poly BandPoly(int kind, const double* x) {
    return PolyOf(ComputeBiquad(kind, std::exp2(x[0]), x[1], std::exp2(x[2]), 0.0, kFs));
}

Poly Scaled(const Poly& a, const Poly& b, double s) {
    return {(a.n0 - b.n0) * s, (a.n1 - b.n1) * s, (a.n2 - b.n2) * s,
            (a.d0 - b.d0) * s, (a.d1 - b.d1) * s, (a.d2 - b.d2) * s};
}

// A band's level and, when asked, its derivatives. The level is 10 log10(N/D) with N and D
// quadratic in phi, so d level = 10/ln10 (dN/N - dD/D): the polynomial coefficients are
// differentiated once per band (central differences, they are smooth), and no logarithm is
// needed per derivative.
void BandCurve(const Problem& pr, int kind, const double* x, double* out, double* deriv) {
    const Poly p = BandPoly(kind, x);
    const size_t np = pr.phi.size();
    if (!deriv) {
        for (size_t i = 0; i < np; ++i)
            out[i] = FastLevelDb(p, pr.phi[i]);
        return;
    }
    std::array<Poly, 3> d{};
    for (size_t k = 0; k < 3; ++k) {
        std::array<double, 3> xp{x[0], x[1], x[2]}, xm = xp;
        xp[k] += kStep;
        xm[k] -= kStep;
        d[k] = Scaled(BandPoly(kind, xp.data()), BandPoly(kind, xm.data()), 0.5 / kStep);
    }
    constexpr double kDbPerNeper = 10.0 / std::numbers::ln10;
    for (size_t i = 0; i < np; ++i) {
        const double f = pr.phi[i];
        const double num = std::max(p.n0 - p.n1 * f + p.n2 * f * f, 1e-30);
        const double den = std::max(p.d0 - p.d1 * f + p.d2 * f * f, 1e-30);
        out[i] = 10.0 * 0.30102999566398120 * FastLog2(num / den);
        const double in = 1.0 / num, id = 1.0 / den;
        for (size_t k = 0; k < 3; ++k) {
            const Poly& q = d[k];
            deriv[k * np + i] = kDbPerNeper * ((q.n0 - q.n1 * f + q.n2 * f * f) * in -
                                               (q.d0 - q.d1 * f + q.d2 * f * f) * id);
        }
    }
}

double Objective(const std::vector<double>& x, std::vector<double>& grad, void* data) {
    Problem& pr = *static_cast<Problem*>(data);
    const size_t n = pr.kinds.size();
    const size_t np = pr.phi.size();
    const bool wantGrad = !grad.empty();
    for (size_t b = 0; b < n; ++b)
        BandCurve(pr, pr.kinds[b], &x[3 * b], &pr.resp[b * np],
                  wantGrad ? &pr.dresp[3 * b * np] : nullptr);
    double j = 0;
    for (size_t i = 0; i < np; ++i) {
        double sum = 0;
        for (size_t b = 0; b < n; ++b)
            sum += pr.resp[b * np + i];
        const double r = pr.base[i] + sum;
        const double excess = std::max(0.0, pr.fixed[i] + sum - pr.maxBoost);
        // Inside a narrow dip nothing is asked of the EQ, but boosting into it is not free.
        const double chase = std::max(0.0, sum);
        j += pr.weight[i] * r * r + kBoostPenalty * excess * excess / double(np) +
             pr.dipWeight[i] * chase * chase;
        pr.coef[i] = 2.0 * pr.weight[i] * r + 2.0 * kBoostPenalty * excess / double(np) +
                     2.0 * pr.dipWeight[i] * chase;
    }
    if (wantGrad) {
        for (size_t k = 0; k < 3 * n; ++k) {
            const double* dk = &pr.dresp[k * np];
            double g = 0;
            for (size_t i = 0; i < np; ++i)
                g += pr.coef[i] * dk[i];
            grad[k] = g;
        }
    }
    return j;
}

double Rms(std::span<const double> residual, std::span<const double> weight) {
    double s = 0;
    for (size_t i = 0; i < residual.size(); ++i)
        s += weight[i] * residual[i] * residual[i];
    return std::sqrt(s);
}

struct Fitted {
    int kind;
    double f, g, q;
};

// The largest area of one sign in the weighted residual: where the next band goes.
bool GreedyBand(const std::vector<double>& grid, const std::vector<double>& residual,
                const std::vector<double>& weight, const AutoEqOptions& o, Fitted* out) {
    double bestArea = 0;
    size_t bestPeak = 0;
    size_t i = 0;
    while (i < grid.size()) {
        if (weight[i] <= 0 || std::fabs(residual[i]) < 1e-9) {
            ++i;
            continue;
        }
        const bool positive = residual[i] > 0;
        double area = 0, peakValue = 0;
        size_t peak = i;
        for (; i < grid.size() && weight[i] > 0 && (residual[i] > 0) == positive; ++i) {
            // A dip can only be filled up to the maximum boost.
            const double v = positive ? residual[i] : std::min(-residual[i], o.maxBoostDb);
            area += v;
            if (v > peakValue) {
                peakValue = v;
                peak = i;
            }
        }
        if (peakValue >= kStopBelowDb && area > bestArea) {
            bestArea = area;
            bestPeak = peak;
        }
    }
    if (bestArea <= 0) return false;
    const double r = residual[bestPeak];
    // Width at half height gives the bandwidth, and from it Q.
    size_t l = bestPeak, h = bestPeak;
    while (l > 0 && weight[l - 1] > 0 && residual[l - 1] * r > 0 &&
           std::fabs(residual[l - 1]) >= std::fabs(r) / 2)
        --l;
    while (h + 1 < grid.size() && weight[h + 1] > 0 && residual[h + 1] * r > 0 &&
           std::fabs(residual[h + 1]) >= std::fabs(r) / 2)
        ++h;
    const double octaves = std::max(std::log2(grid[h] / grid[l]), 1.0 / kFitPointsPerOctave);
    const double p = std::pow(2.0, octaves);
    out->kind = kFilterPeq;
    out->f = grid[bestPeak];
    out->g = std::clamp(-r, o.maxCutDb, o.maxBoostDb);
    out->q = std::clamp(std::sqrt(p) / (p - 1.0), kFitPeqQMin, kFitPeqQMax);
    return true;
}

// Mean residual over the first or last octave of the range: a shelf's starting gain.
double EdgeMean(const std::vector<double>& grid, const std::vector<double>& residual,
                const std::vector<double>& weight, double from, double to) {
    double s = 0, w = 0;
    for (size_t i = 0; i < grid.size(); ++i)
        if (grid[i] >= from && grid[i] <= to && weight[i] > 0) {
            s += residual[i];
            w += 1;
        }
    return w > 0 ? s / w : 0.0;
}

} // namespace

double BandLevelAt(int kind, double freqHz, double gainDb, double q, double atHz) {
    return LevelDb(PolyOf(ComputeBiquad(kind, freqHz, gainDb, q, 0.0, kFs)), PhiOf(atHz));
}

std::vector<BandSetting> FixedBands(const ParamStore& store, int block) {
    std::vector<BandSetting> out;
    if (!IsOutputBlock(block)) return out;
    for (int b = kGroupMasterBand; b < kGroupMasterBand + 1 + kMaxFollowers; ++b) {
        const EqRecord r = store.ReadEqBand(block, b);
        out.push_back({b, r.type, r.freqHz, r.gainDb, r.q});
    }
    return out;
}

AutoEqResult AutoEq(int block, const Curve& measurement, std::span<const BandSetting> fixed,
                    const AutoEqOptions& o) {
    AutoEqResult result;
    const std::vector<int> free = FreeBands(block);
    const double lo = std::clamp(std::min(o.lowHz, o.highHz), kGridLow, kGridHigh);
    const double hi = std::clamp(std::max(o.lowHz, o.highHz), kGridLow, kGridHigh);
    const int count = std::clamp(o.bands, 0, int(free.size()));
    const double maxBoost = std::clamp(o.maxBoostDb, 0.0, double(kBandGainMax));
    const double maxCut = std::clamp(o.maxCutDb, double(kBandGainMin), 0.0);
    AutoEqOptions opt = o;
    opt.maxBoostDb = maxBoost;
    opt.maxCutDb = maxCut;

    // The measurement on the fit grid, smoothed, and its one-octave average for the dip test.
    const Curve smooth = Smooth(measurement, o.smoothing);
    const std::vector<double> grid = LogGrid(kGridLow, kGridHigh, kFitPointsPerOctave);
    const size_t np = grid.size();
    std::vector<double> m = CurveOn(smooth, grid);
    std::vector<double> wide(np), weight(np, 0.0), dipWeight(np, 0.0);
    // The grid is evenly spaced in octaves, so half an octave is a fixed number of points.
    const size_t halfOctave = kFitPointsPerOctave / 2;
    for (size_t i = 0; i < np; ++i) {
        const size_t a = i > halfOctave ? i - halfOctave : 0;
        const size_t b = std::min(np - 1, i + halfOctave);
        double s = 0;
        for (size_t k = a; k <= b; ++k)
            s += m[k];
        wide[i] = s / double(b - a + 1);
    }
    // A narrow dip is a point well below the one-octave average, together with its flanks
    // down to where the curve meets the average again. The average is taken a second time
    // without the dips' cores, which would otherwise pull it down onto the flanks.
    std::vector<bool> dip(np, false);
    for (size_t i = 0; i < np; ++i)
        dip[i] = m[i] - wide[i] < -std::fabs(o.dipDepthDb);
    for (size_t i = 0; i < np; ++i) {
        const size_t a = i > halfOctave ? i - halfOctave : 0;
        const size_t b = std::min(np - 1, i + halfOctave);
        double s = 0;
        int n = 0;
        for (size_t k = a; k <= b; ++k)
            if (!dip[k]) {
                s += m[k];
                ++n;
            }
        if (n > 0) wide[i] = s / n;
    }
    for (size_t i = 1; i < np; ++i)
        if (dip[i - 1] && m[i] - wide[i] < -kDipFlankDb) dip[i] = true;
    for (size_t i = np - 1; i-- > 0;)
        if (dip[i + 1] && m[i] - wide[i] < -kDipFlankDb) dip[i] = true;
    for (size_t i = 0; i < np; ++i) {
        if (grid[i] < lo * 0.999 || grid[i] > hi * 1.001) continue;
        if (dip[i]) {
            dipWeight[i] = 1.0;
            ++result.pointsLeftOut;
            continue;
        }
        weight[i] = 1.0;
        ++result.pointsUsed;
    }
    if (result.pointsUsed == 0) {
        for (int b : free)
            result.bands.push_back(FlatBand(block, b));
        return result;
    }
    for (double& w : weight)
        w /= result.pointsUsed;
    for (double& w : dipWeight)
        w /= result.pointsUsed;

    // Level offset: measurement and target both at mean 0 over the counted points.
    std::vector<double> phi(np), fixedLevel(np, 0.0), base(np);
    for (size_t i = 0; i < np; ++i)
        phi[i] = PhiOf(grid[i]);
    for (const BandSetting& f : fixed)
        if (f.kind != kFilterOff) AddBand(f.kind, f.freqHz, f.gainDb, f.q, phi, fixedLevel);
    double offset = 0;
    for (size_t i = 0; i < np; ++i)
        offset += weight[i] * (m[i] - o.target.At(grid[i]));
    for (size_t i = 0; i < np; ++i)
        base[i] = m[i] - o.target.At(grid[i]) - offset + fixedLevel[i];
    result.rmsBeforeDb = Rms(base, weight);

    // Greedy placement: shelves first (they take the broad ends), then the peaks and dips.
    std::vector<Fitted> bands;
    std::vector<double> residual = base;
    if (o.shelves && count >= 2) {
        const double lowEnd = std::min(hi, lo * 2.0), highStart = std::max(lo, hi / 2.0);
        bands.push_back(
            {kFilterLowShelf, std::sqrt(lo * lowEnd),
             std::clamp(-EdgeMean(grid, residual, weight, lo, lowEnd), maxCut, maxBoost),
             kDefaultShelfQ});
        bands.push_back(
            {kFilterHighShelf, std::sqrt(highStart * hi),
             std::clamp(-EdgeMean(grid, residual, weight, highStart, hi), maxCut, maxBoost),
             kDefaultShelfQ});
        for (const Fitted& b : bands)
            AddBand(b.kind, b.f, b.g, b.q, phi, residual);
    }
    while (int(bands.size()) < count) {
        Fitted b;
        if (!GreedyBand(grid, residual, weight, opt, &b)) break;
        bands.push_back(b);
        AddBand(b.kind, b.f, b.g, b.q, phi, residual);
    }

    // All bands together, bounded by the band rules and the options.
    if (!bands.empty()) {
        Problem pr;
        pr.phi = phi;
        pr.weight = weight;
        pr.dipWeight = dipWeight;
        pr.base = base;
        pr.fixed = fixedLevel;
        pr.maxBoost = maxBoost;
        const size_t n = bands.size();
        pr.resp.assign(n * np, 0.0);
        pr.dresp.assign(3 * n * np, 0.0);
        pr.coef.assign(np, 0.0);
        std::vector<double> x(3 * n), lb(3 * n), ub(3 * n);
        for (size_t b = 0; b < n; ++b) {
            const bool shelf = bands[b].kind != kFilterPeq;
            pr.kinds.push_back(bands[b].kind);
            lb[3 * b] = std::log2(lo);
            ub[3 * b] = std::log2(hi);
            lb[3 * b + 1] = maxCut;
            ub[3 * b + 1] = maxBoost;
            lb[3 * b + 2] = std::log2(shelf ? kShelfQMin : kFitPeqQMin);
            ub[3 * b + 2] = std::log2(shelf ? kShelfQMax : kFitPeqQMax);
            x[3 * b] = std::log2(bands[b].f);
            x[3 * b + 1] = bands[b].g;
            x[3 * b + 2] = std::log2(bands[b].q);
        }
        for (size_t k = 0; k < x.size(); ++k)
            x[k] = std::clamp(x[k], lb[k], ub[k]);
        nlopt::opt solver(nlopt::LD_LBFGS, unsigned(x.size()));
        solver.set_lower_bounds(lb);
        solver.set_upper_bounds(ub);
        solver.set_min_objective(Objective, &pr);
        solver.set_maxeval(kMaxEvaluations);
        solver.set_ftol_rel(1e-6);
        std::vector<double> start = x;
        std::vector<double> none;
        const double startValue = Objective(start, none, &pr);
        double value = startValue;
        try {
            solver.optimize(x, value);
        } catch (const std::exception&) {
            // Round-off and similar stops leave the best point found in x; check it below.
            value = Objective(x, none, &pr);
        }
        if (!(value <= startValue)) x = start;
        for (size_t b = 0; b < n; ++b) {
            bands[b].f = std::exp2(x[3 * b]);
            bands[b].g = x[3 * b + 1];
            bands[b].q = std::exp2(x[3 * b + 2]);
        }
    }
    // Low shelf, the PEQs by frequency, high shelf: the order a band list reads best in.
    const auto rank = [](int kind) {
        return kind == kFilterLowShelf ? 0 : kind == kFilterHighShelf ? 2 : 1;
    };
    std::sort(bands.begin(), bands.end(), [&](const Fitted& a, const Fitted& b) {
        return rank(a.kind) != rank(b.kind) ? rank(a.kind) < rank(b.kind) : a.f < b.f;
    });

    // As the records will hold them.
    std::vector<BandSetting> set;
    for (size_t b = 0; b < bands.size(); ++b)
        set.push_back(StoredBand(free[b], bands[b].kind, bands[b].f, bands[b].g, bands[b].q));

    // The maximum boost on a fine grid and at every boosting band's centre: lower the band that
    // contributes most where the sum is highest until the sum holds.
    std::vector<double> check = LogGrid(kGridLow, kGridHigh, kCheckPointsPerOctave);
    for (const BandSetting& s : set)
        check.push_back(s.freqHz);
    std::vector<double> checkPhi(check.size());
    for (size_t i = 0; i < check.size(); ++i)
        checkPhi[i] = PhiOf(check[i]);
    std::vector<double> sum(check.size(), 0.0);
    for (const BandSetting& f : fixed)
        if (f.kind != kFilterOff) AddBand(f.kind, f.freqHz, f.gainDb, f.q, checkPhi, sum);
    std::vector<std::vector<double>> levels(set.size(), std::vector<double>(check.size(), 0.0));
    for (size_t b = 0; b < set.size(); ++b) {
        AddBand(set[b].kind, set[b].freqHz, set[b].gainDb, set[b].q, checkPhi, levels[b]);
        for (size_t i = 0; i < check.size(); ++i)
            sum[i] += levels[b][i];
    }
    constexpr double kTolerance = 0.005;
    for (int guard = 0; guard < 4000; ++guard) {
        const size_t worst = size_t(std::max_element(sum.begin(), sum.end()) - sum.begin());
        if (sum[worst] <= maxBoost + kTolerance) break;
        int pick = -1;
        for (size_t b = 0; b < set.size(); ++b)
            if (set[b].gainDb > 0 && levels[b][worst] > 0 &&
                (pick < 0 || levels[b][worst] > levels[size_t(pick)][worst]))
                pick = int(b);
        if (pick < 0) {
            result.boostHeld = false;
            break;
        }
        BandSetting& s = set[size_t(pick)];
        s = StoredBand(s.band, s.kind, s.freqHz, std::max(0.0, s.gainDb - 0.1), s.q);
        for (size_t i = 0; i < check.size(); ++i)
            sum[i] -= levels[size_t(pick)][i];
        std::fill(levels[size_t(pick)].begin(), levels[size_t(pick)].end(), 0.0);
        AddBand(s.kind, s.freqHz, s.gainDb, s.q, checkPhi, levels[size_t(pick)]);
        for (size_t i = 0; i < check.size(); ++i)
            sum[i] += levels[size_t(pick)][i];
    }
    result.peakBoostDb = *std::max_element(sum.begin(), sum.end());
    if (result.peakBoostDb > maxBoost + kTolerance) result.boostHeld = false;

    std::vector<double> after = base;
    for (const BandSetting& s : set)
        AddBand(s.kind, s.freqHz, s.gainDb, s.q, phi, after);
    result.rmsAfterDb = Rms(after, weight);

    result.bands = set;
    for (size_t k = set.size(); k < free.size(); ++k)
        result.bands.push_back(FlatBand(block, free[k]));
    return result;
}

} // namespace fenno
