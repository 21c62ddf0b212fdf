// Measurement and house-curve files, smoothing, normalisation, targets and the graph's curves.
#include "eq/eq_response.h"
#include "measure/measurement.h"

#include <cmath>
#include <gtest/gtest.h>

namespace fenno {
namespace {

TEST(ReadMeasurement, EverySeparatorAndDecimalMarkOfTheField) {
    const struct {
        const char* fault;
        const char* text;
    } cases[] = {
        {"REW export, comma and blank", "* Measurement data measured by REW V5.20\n"
                                        "* Freq(Hz), SPL(dB), Phase(degrees)\n"
                                        "20.000, 70.5, -10.0\n100.000, 80.25, 5.0\n"
                                        "1000.000, 75.0, 0.0\n"},
        {"commas alone", "20,70.5,-10\n100,80.25,5\n1000,75,0\n"},
        {"semicolons with decimal commas", "* x\r\n20;70,5;-10\r\n100;80,25;5\r\n1000;75;0\r\n"},
        {"tabs with decimal commas", "20\t70,5\n100\t80,25\n1000\t75\n"},
        {"FRD with blanks and a heading", "Freq SPL Phase\n  20   70.5 -10\n100 80.25 5\n"
                                          "1000 75.0 0\n"},
        {"blanks with decimal commas", "20 70,5\n100 80,25\n1000 75\n"},
        {"rows out of order, a repeat", "100 80.25\n20 70.5\n1000 75\n100 99\n"},
        {"scientific notation", "2.0e1 70.5\n1.0e2 80.25\n1e3 75\n"},
    };
    // Every case holds the same three rows, so each must give exactly these frequencies and
    // levels. Headers, comment lines and phase columns are ignored. The out-of-order case comes
    // back sorted, with the second 100 Hz row dropped.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        TextPair why;
        // When reading fails, why receives the reason, which the assertion prints.
        const auto m = ReadMeasurement(c.text, &why);
        ASSERT_TRUE(m) << why.en;
        EXPECT_EQ(m->freq, (std::vector<double>{20, 100, 1000}));
        EXPECT_EQ(m->db, (std::vector<double>{70.5, 80.25, 75}));
    }
}

TEST(ReadMeasurement, RefusesWhatHoldsNoCurve) {
    // None of these holds a usable curve: no rows, a single row, frequencies not above zero,
    // non-finite or out-of-range levels, or binary bytes. Every refusal must give a reason in both
    // languages.
    for (const char* text : {"", "* only a header\n", "hello world\n", "100 80\n", "0 80\n-5 70\n",
                             "20 nan\n100 inf\n", "20 1e300\n100 -4000\n", "\x00\x01\x02"}) {
        TextPair why;
        EXPECT_FALSE(ReadMeasurement(text, &why)) << text;
        EXPECT_FALSE(why.en.empty());
        EXPECT_FALSE(why.zh.empty());
    }
    TextPair why;
    EXPECT_FALSE(ReadMeasurement("20 70\ngarbage here\n", &why));
    EXPECT_NE(why.en.find("line 2"), std::string::npos) << why.en;
}

TEST(CurveAt, InterpolatesOnLogFrequencyAndHoldsTheEnds) {
    const Curve house{{100, 1000}, {6, 0}};
    EXPECT_DOUBLE_EQ(CurveAt(house, 20), 6);
    EXPECT_DOUBLE_EQ(CurveAt(house, 20000), 0);
    // Interpolation runs on log frequency, so √(100·1000) ≈ 316 Hz lies half way between the
    // points and gives 3 dB.
    EXPECT_NEAR(CurveAt(house, std::sqrt(100.0 * 1000.0)), 3, 1e-12) << "the log midpoint";
    const auto read = ReadHouseCurve("* house\n100 6\n1000 0\n");
    ASSERT_TRUE(read);
    Target t;
    t.kind = Target::House;
    t.house = *read;
    // Below the house curve's first row, the first level holds.
    EXPECT_DOUBLE_EQ(t.At(10), 6);
    // A tilt of −1 dB per octave is pivoted at 1000 Hz. 2000 Hz is one octave up, giving −1 dB,
    // and 250 Hz is two octaves down, giving +2 dB.
    t = Target{Target::Tilt, -1.0, {}};
    EXPECT_DOUBLE_EQ(t.At(2000), -1.0);
    EXPECT_DOUBLE_EQ(t.At(250), 2.0);
    EXPECT_DOUBLE_EQ(Target{}.At(123), 0.0);
}

// Each row's frequency is the last one times 2^(1/perOctave), so rows are evenly spaced in octaves
// from lo up to at most hi.
Curve LogRows(double lo, double hi, int perOctave, double (*level)(double)) {
    Curve c;
    for (double f = lo; f <= hi; f *= std::pow(2.0, 1.0 / perOctave)) {
        c.freq.push_back(f);
        c.db.push_back(level(f));
    }
    return c;
}

TEST(Smooth, AveragesOverTheFractionOfAnOctave) {
    // A one-point spike of 24 dB at 48 rows per octave.
    Curve c = LogRows(20, 20000, 48, [](double) { return 0.0; });
    const size_t spike = c.freq.size() / 2;
    c.db[spike] = 24;
    // 1/3 octave covers 16 rows plus the ends; 1/24 covers about 2 plus the point itself.
    EXPECT_NEAR(Smooth(c, 3).db[spike], 24.0 / 17.0, 0.2);
    EXPECT_GT(Smooth(c, 24).db[spike], 6.0);
    EXPECT_LT(Smooth(c, 24).db[spike], Smooth(c, 24).db[spike] + 1e-9);
    EXPECT_EQ(Smooth(c, 5).db, c.db) << "fractions other than 3, 6, 12, 24 change nothing";
    // A straight slope over log frequency stays straight away from the ends.
    const Curve slope = LogRows(20, 20000, 48, [](double f) { return 3.0 * std::log2(f); });
    const Curve s = Smooth(slope, 6);
    // 20 rows at each end are skipped, where the smoothing window is cut short.
    for (size_t i = 20; i + 20 < s.db.size(); ++i)
        EXPECT_NEAR(s.db[i], slope.db[i], 1e-9);
}

TEST(Smooth, LinearlySpacedRowsDoNotTiltTheResult) {
    // FFT-style rows: many per octave at the top, few at the bottom.
    Curve c;
    // Rows every 10 Hz give about 100 rows below the step and 1900 above. The middle must still
    // land near 3 dB, so rows must not count by their number.
    for (double f = 10; f <= 20000; f += 10) {
        c.freq.push_back(f);
        c.db.push_back(f < 1000 ? 0.0 : 6.0);
    }
    const Curve s = Smooth(c, 3);
    EXPECT_NEAR(CurveAt(s, 1000), 3.0, 0.6) << "the step's middle lies between its levels";
}

TEST(Normalise, MeanLevelOverTheRangeBecomesZero) {
    const Curve c = LogRows(20, 20000, 12, [](double f) { return 80.0 + (f > 1000 ? 6.0 : 0.0); });
    // Between 100 and 10000 Hz the curve is 80 dB for one decade and 86 dB for the other, a mean
    // of 83. After normalising, 200 Hz therefore sits at −3.
    const Curve n = Normalise(c, 100, 10000);
    EXPECT_NEAR(MeanLevel(n, 100, 10000), 0.0, 1e-9);
    EXPECT_NEAR(CurveAt(n, 200), -3.0, 0.1) << "two decades, half at each level";
}

TEST(GraphCurves, PredictionIsMeasurementPlusTheBlockSum) {
    const Curve c = LogRows(10, 24000, 24, [](double f) { return std::log10(f); });
    // m[0] equal to log10 of DisplayFreqMin shows the graph grid starts at that frequency.
    const GraphCurve m = OnGraphGrid(c);
    EXPECT_NEAR(m[0], std::log10(DisplayFreqMin), 1e-4);
    ResponseCurve sum{};
    sum[100] = 4.5f;
    sum[200] = -2.0f;
    // The prediction adds the block sum point by point. Headroom takes the highest value in the
    // sum, here 4.5.
    const GraphCurve p = Predicted(m, sum);
    EXPECT_FLOAT_EQ(p[100], m[100] + 4.5f);
    EXPECT_FLOAT_EQ(p[300], m[300]);
    EXPECT_FLOAT_EQ(Headroom(sum), 4.5f);
    // A tilt of +1 dB per octave appears on the grid as log2(f/1000).
    EXPECT_FLOAT_EQ(TargetOnGraphGrid(Target{Target::Tilt, 1.0, {}})[0],
                    float(std::log2(GraphGrid()[0] / 1000.0)));
}

} // namespace
} // namespace fenno
