/*
 * Reads measured and house curves from text into Curves, then evaluates, smooths and normalises
 * them and samples them on the EQ graph's grid. ReadMeasurement and ReadHouseCurve both go through
 * ReadPairs, which splits each line with RowNumbers, keeps plausible rows, sorts them and drops
 * repeated frequencies; the two differ only in the minimum row count (2 or 1). CurveAt is the one
 * interpolator under CurveOn, MeanLevel, Normalise, Target::At for house curves and the graph
 * samplers. Predicted and Headroom then work only on arrays already sampled on the grid.
 */
#include "measure/measurement.h"

#include "eq/eq_response.h"
#include "measure/text_numbers.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace fenno {
namespace {

// No sound level or curve offset comes near this; a larger number is a damaged row, and would
// overflow the graph's single-precision curves.
constexpr double kMaxLevelDb = 1000.0;

// Fields of a row. Semicolons and tabs leave commas free to be decimal marks; blank-separated
// rows take a comma inside a field as decimal and a trailing one as a separator; a row of
// commas alone is comma-separated.
std::vector<double> RowNumbers(std::string_view line, bool* ok) {
    *ok = false;
    std::vector<std::string> fields;
    // Any semicolon or tab makes the whole row split on semicolons, tabs and blanks, so commas
    // stay inside fields: "100,5;80,25" gives "100,5" and "80,25".
    const bool strong =
        line.find(';') != std::string_view::npos || line.find('\t') != std::string_view::npos;
    std::string cur;
    auto flush = [&] {
        if (!cur.empty()) fields.push_back(cur);
        cur.clear();
    };
    // Two or more pieces from SplitBlanks select blank separation, with trailing commas trimmed:
    // "100, 80.5" gives "100" and "80.5".
    std::vector<std::string> blank = SplitBlanks(line);
    if (strong) {
        for (char c : line) {
            if (c == ';' || c == '\t' || c == ' ')
                flush();
            else
                cur += c;
        }
        flush();
    } else if (blank.size() >= 2) {
        for (std::string& f : blank) {
            while (!f.empty() && f.back() == ',')
                f.pop_back();
            if (!f.empty()) fields.push_back(f);
        }
    } else {
        // A single piece is split on commas, so "100,80.5" gives "100" and "80.5"; a decimal comma
        // cannot be told from a separator here.
        for (char c : line) {
            if (c == ',')
                flush();
            else
                cur += c;
        }
        flush();
    }
    std::vector<double> values;
    for (const std::string& f : fields) {
        const bool hasPoint = f.find('.') != std::string::npos;
        const bool hasComma = f.find(',') != std::string::npos;
        std::optional<double> v;
        // A field with a comma and no point is read with a decimal comma, so "80,25" becomes
        // 80.25; every other field is read with a point.
        if (hasComma && !hasPoint)
            v = ParseNumberToken(f, DecimalMark::Comma);
        else
            v = ParseNumberToken(f, DecimalMark::Point);
        if (!v) {
            // Scientific notation ("1.2e+03") appears in some exports.
            try {
                size_t used = 0;
                const double d = std::stod(f, &used);
                // The full-length check rejects partly numeric text such as "12abc"; the catch
                // absorbs stod's exceptions for non-numbers and out-of-range values.
                if (used == f.size() && std::isfinite(d)) v = d;
            } catch (...) {
            }
        }
        // The first unreadable field ends the row with ok still false; the caller ignores the
        // values returned with it.
        if (!v) return values;
        values.push_back(*v);
    }
    *ok = true;
    return values;
}

std::optional<Curve> ReadPairs(std::string_view text, size_t minRows, TextPair* error) {
    std::vector<std::pair<double, double>> rows;
    int line = 0;
    int bad = 0;
    int firstBad = 0;
    // line counts every line, skipped ones included, so firstBad is the 1-based line number in the
    // file.
    for (std::string_view l : SplitLines(text)) {
        ++line;
        while (!l.empty() && (l.front() == ' ' || l.front() == '\t'))
            l.remove_prefix(1);
        // Comment and quoted lines are skipped without counting as bad.
        if (l.empty() || l[0] == '*' || l[0] == '#' || l[0] == ';' || l[0] == '"') continue;
        bool ok = false;
        const std::vector<double> v = RowNumbers(l, &ok);
        if (!ok || v.size() < 2) {
            // Text lines before the data are column headings; after it, they are damage.
            if (!rows.empty() && bad++ == 0) firstBad = line;
            continue;
        }
        // The negated comparisons also reject NaN; unlike text lines, such rows count as bad even
        // before the first data row.
        if (!(v[0] > 0) || !(std::fabs(v[1]) <= kMaxLevelDb)) {
            if (bad++ == 0) firstBad = line;
            continue;
        }
        rows.emplace_back(v[0], v[1]);
    }
    // A stable sort keeps file order among equal frequencies, so the loop below keeps the row
    // written first for each repeated frequency.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    Curve c;
    for (const auto& [f, db] : rows) {
        if (!c.freq.empty() && f <= c.freq.back()) continue;
        c.freq.push_back(f);
        c.db.push_back(db);
    }
    // The count in the message is of rows left after repeats are dropped.
    if (c.freq.size() < minRows) {
        if (error) {
            std::string en = "no curve found: " + std::to_string(c.freq.size()) +
                             " usable rows of frequency and level";
            std::string zh =
                "未找到曲线：只有 " + std::to_string(c.freq.size()) + " 行可用的频率和电平";
            if (bad) {
                en += "; line " + std::to_string(firstBad) + " could not be read";
                zh += "；第 " + std::to_string(firstBad) + " 行无法读取";
            }
            *error = {zh, en};
        }
        return std::nullopt;
    }
    return c;
}

} // namespace

std::optional<Curve> ReadMeasurement(std::string_view text, TextPair* error) {
    return ReadPairs(text, 2, error);
}

std::optional<Curve> ReadHouseCurve(std::string_view text, TextPair* error) {
    return ReadPairs(text, 1, error);
}

double CurveAt(const Curve& c, double f) {
    if (c.freq.empty()) return 0.0;
    // The negated test also sends a NaN frequency to the first level.
    if (!(f > c.freq.front())) return c.db.front();
    if (f >= c.freq.back()) return c.db.back();
    // With front < f < back, the first frequency above f lies at index 1..n-1, so lo is valid. For
    // freq {100, 400}, db {0, 6} and f = 200: t = ln2 / ln4 = 0.5, giving 3 dB.
    const auto it = std::upper_bound(c.freq.begin(), c.freq.end(), f);
    const size_t hi = size_t(it - c.freq.begin());
    const size_t lo = hi - 1;
    const double t = std::log(f / c.freq[lo]) / std::log(c.freq[hi] / c.freq[lo]);
    return c.db[lo] + t * (c.db[hi] - c.db[lo]);
}

std::vector<double> CurveOn(const Curve& c, std::span<const double> grid) {
    std::vector<double> out(grid.size());
    for (size_t i = 0; i < grid.size(); ++i)
        out[i] = CurveAt(c, grid[i]);
    return out;
}

Curve Smooth(const Curve& c, int fraction) {
    if (fraction != 3 && fraction != 6 && fraction != 12 && fraction != 24) return c;
    if (c.freq.size() < 2) return c;
    // Weighted by the log-frequency span of each point, so linearly spaced FFT rows do not let
    // the top octave's many points outweigh the bottom's few. Prefix sums keep this linear.
    const size_t n = c.freq.size();
    std::vector<double> logf(n), w(n), cw(n + 1, 0.0), cwd(n + 1, 0.0);
    for (size_t i = 0; i < n; ++i)
        logf[i] = std::log2(c.freq[i]);
    for (size_t i = 0; i < n; ++i) {
        // Each weight is half the log2 distance to both neighbours, an end point using its one
        // neighbour twice; for 100, 200, 400 Hz every weight is 1 octave.
        const double left = i == 0 ? logf[1] - logf[0] : logf[i] - logf[i - 1];
        const double right = i + 1 == n ? logf[n - 1] - logf[n - 2] : logf[i + 1] - logf[i];
        w[i] = 0.5 * (left + right);
        // With prefix sums, the weight and weighted level of rows a..b-1 are cw[b] - cw[a] and
        // cwd[b] - cwd[a], so each window costs two binary searches.
        cw[i + 1] = cw[i] + w[i];
        cwd[i + 1] = cwd[i] + w[i] * c.db[i];
    }
    // Half the window in octaves: fraction 3 gives 1/6 octave on each side.
    const double half = 0.5 / fraction;
    Curve out = c;
    for (size_t i = 0; i < n; ++i) {
        // A little slack, so rows exactly half a window away count on both sides alike.
        constexpr double kSlack = 1e-9;
        const size_t a = size_t(
            std::lower_bound(logf.begin(), logf.end(), logf[i] - half - kSlack) - logf.begin());
        const size_t b = size_t(
            std::upper_bound(logf.begin(), logf.end(), logf[i] + half + kSlack) - logf.begin());
        const double sw = cw[b] - cw[a];
        // A window with zero total weight leaves the point's level unchanged.
        if (sw > 0) out.db[i] = (cwd[b] - cwd[a]) / sw;
    }
    return out;
}

double MeanLevel(const Curve& c, double lo, double hi) {
    // Sampled on a fine log grid so that the mean does not depend on how the rows are spaced.
    if (c.freq.empty() || !(hi > lo) || !(lo > 0)) return 0.0;
    // Samples sit at the midpoints (i + 0.5) / 256 of the log span, so neither lo nor hi is
    // sampled exactly; outside the curve CurveAt holds the end levels.
    constexpr int kPoints = 256;
    double sum = 0;
    const double span = std::log(hi / lo);
    for (int i = 0; i < kPoints; ++i)
        sum += CurveAt(c, lo * std::exp(span * (i + 0.5) / kPoints));
    return sum / kPoints;
}

Curve Normalise(const Curve& c, double lo, double hi) {
    Curve out = c;
    const double mean = MeanLevel(c, lo, hi);
    for (double& d : out.db)
        d -= mean;
    return out;
}

double Target::At(double f) const {
    switch (kind) {
    case Tilt:
        // At 4 kHz with 2 dB per octave: 2 * log2(4) = 4 dB.
        return tiltDbPerOctave * std::log2(f / 1000.0);
    case House:
        return CurveAt(house, f);
    case Flat:
        break;
    }
    // Flat and any kind not listed give 0 dB.
    return 0.0;
}

std::span<const double> GraphGrid() {
    // The function-local static is built once, on the first call, and the returned span refers to
    // it for the rest of the program.
    static const std::array<double, kResponsePoints> grid = [] {
        std::array<double, kResponsePoints> g{};
        for (int i = 0; i < kResponsePoints; ++i)
            g[i] = ResponseFreq(i);
        return g;
    }();
    return grid;
}

GraphCurve OnGraphGrid(const Curve& c) {
    GraphCurve out{};
    const auto grid = GraphGrid();
    for (int i = 0; i < kResponsePoints; ++i)
        out[i] = float(CurveAt(c, grid[i]));
    return out;
}

GraphCurve TargetOnGraphGrid(const Target& t) {
    GraphCurve out{};
    const auto grid = GraphGrid();
    for (int i = 0; i < kResponsePoints; ++i)
        out[i] = float(t.At(grid[i]));
    return out;
}

GraphCurve Predicted(const GraphCurve& measurement, const ResponseCurve& eqSum) {
    GraphCurve out{};
    for (int i = 0; i < kResponsePoints; ++i)
        out[i] = measurement[i] + eqSum[i];
    return out;
}

float Headroom(const ResponseCurve& eqSum) {
    return *std::max_element(eqSum.begin(), eqSum.end());
}

} // namespace fenno
