// CompressorCurveGeometry: the level axes and the transfer curve's corners, as tables.
#include "ui/channels/compressor/compressor_curve_geometry.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace fenno {
namespace {

// 156 x 141 leaves a 96 x 96 plot: one pixel per dB on both axes.
constexpr int kW = 156, kH = 141;

struct AxisCase {
    double db;
    double x;
    double y;
};

TEST(CompressorCurveGeometry, AxesMapTheLevelRange) {
    const CompressorCurveGeometry g(kW, kH);
    for (const AxisCase& c : {AxisCase{-90, 40, 116}, AxisCase{6, 136, 20}, AxisCase{0, 130, 26},
                              AxisCase{-20, 110, 46}}) {
        SCOPED_TRACE(c.db);
        EXPECT_DOUBLE_EQ(g.XOfInput(c.db), c.x);
        EXPECT_DOUBLE_EQ(g.YOfOutput(c.db), c.y);
    }
    // Wider and taller clients stretch the plot, not the margins.
    const CompressorCurveGeometry wide(252, 237);
    EXPECT_DOUBLE_EQ(wide.XOfInput(6), 252 - 20);
    EXPECT_DOUBLE_EQ(wide.YOfOutput(-90), 237 - 25);
}

struct ShapeCase {
    const char* name;
    CurveParams params;
    std::array<CurvePoint, 4> points;
};

TEST(CompressorCurveGeometry, CurveCorners) {
    const CompressorCurveGeometry g(kW, kH);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const ShapeCase cases[] = {
        // 0 dB at 1:1 is one straight diagonal from the bottom-left to the top-right corner.
        {"UnityAtZero", {0, -90, 1, 1}, {{{40, 116}, {40, 116}, {130, 26}, {136, 20}}}},
        // 4:1 above -20 dB: 26 dB of input rise 6.5 px, cut to whole pixels.
        {"FourToOne", {-20, -90, 1, 0.25}, {{{40, 116}, {40, 116}, {110, 46}, {136, 40}}}},
        // Infinite ratio: flat above the threshold.
        {"Limiter", {-30, -90, 1, 0}, {{{40, 116}, {40, 116}, {100, 56}, {136, 56}}}},
        // A knee above the floor bends the lower segment by its slope.
        {"KneeHalfSlope", {-20, -50, 0.5, 1}, {{{40, 96}, {80, 76}, {110, 46}, {136, 20}}}},
        // Corrupt values stay on the axes instead of drawing off the graph.
        {"NonFiniteAndHuge", {nan, -1e9, 1e9, -5}, {{{40, 116}, {40, 116}, {130, 26}, {136, 26}}}},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const CurveShape s = g.Shape(c.params);
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_DOUBLE_EQ(s.points[i].x, c.points[i].x) << i;
            EXPECT_DOUBLE_EQ(s.points[i].y, c.points[i].y) << i;
        }
        EXPECT_DOUBLE_EQ(s.bandTop, c.points[3].y);
        EXPECT_DOUBLE_EQ(s.bandBottom, c.points[0].y);
    }
}

TEST(CompressorCurveGeometry, TooSmallForItsMarginsIsEmpty) {
    EXPECT_TRUE(CompressorCurveGeometry(60, 200).IsEmpty());
    EXPECT_TRUE(CompressorCurveGeometry(200, 45).IsEmpty());
    EXPECT_TRUE(CompressorCurveGeometry(0, 0).IsEmpty());
    EXPECT_FALSE(CompressorCurveGeometry(61, 46).IsEmpty());
}

} // namespace
} // namespace fenno
