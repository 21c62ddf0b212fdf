// DelayGraphGeometry and typed delays: mappings, hit tests and drag steps as tables.
#include "ui/channels/delay/delay_graph_geometry.h"

#include <cmath>
#include <gtest/gtest.h>
#include <optional>

namespace fenno {
namespace {

// 202 x 225 leaves a plot one pixel per ms wide and rows 25 px high.
constexpr int kW = 202, kH = 225;

// At this size the time axis starts at x 78 and moves one pixel per millisecond, so 100 ms lands
// at 178. 106 ms maps to 184, so the mapping runs past the range instead of clamping. Rows start
// at y 5, so row 0's centre is 5 + 12.5, and the plot ends at 205, eight rows below.
TEST(DelayGraphGeometry, TimeAxisAndRows) {
    const DelayGraphGeometry g(kW, kH);
    EXPECT_DOUBLE_EQ(g.XOfTime(0), 78);
    EXPECT_DOUBLE_EQ(g.XOfTime(100), 178);
    EXPECT_DOUBLE_EQ(g.XOfTime(106), 184);
    EXPECT_DOUBLE_EQ(g.MarkerCentreX(50), 78 + 50 + kDelayMarkerWidth / 2.0);
    EXPECT_DOUBLE_EQ(g.RowHeight(), 25);
    EXPECT_DOUBLE_EQ(g.RowCentreY(0), 17.5);
    EXPECT_DOUBLE_EQ(g.RowCentreY(7), 5 + 7 * 25 + 12.5);
    EXPECT_DOUBLE_EQ(g.PlotBottom(), 205);
}

struct DragCase {
    double pointerX;
    int tenths;
};

// The pointer stands for the marker's centre, so half a marker width comes off before the time is
// read: 78 + 12.3 + half gives 123 tenths. Any point left of the range, even far off the widget,
// gives 14, and any point right of it gives 1000.
TEST(DelayGraphGeometry, DragStepsStayInTheDelayRange) {
    const DelayGraphGeometry g(kW, kH);
    const double half = kDelayMarkerWidth / 2.0;
    for (const DragCase& c : {DragCase{78 + 50 + half, 500}, DragCase{78 + 12.3 + half, 123},
                              DragCase{78 + 1.44 + half, 14}, DragCase{0, 14}, DragCase{-1e6, 14},
                              DragCase{2000, 1000}, DragCase{78 + 100 + half, 1000}}) {
        SCOPED_TRACE(c.pointerX);
        EXPECT_EQ(g.DragTenths(c.pointerX), std::optional<int>(c.tenths));
    }
}

struct HitCase {
    const char* name;
    double x;
    double y;
    std::optional<int> row;
};

// Rows 0 and 1 both sit at 10 ms, and y 30 is their shared boundary, so both are in reach there;
// the lower row index wins. Reach is under 15 px from a marker's centre, and row 6's NaN time
// leaves it without a marker.
TEST(DelayGraphGeometry, HitTestTakesTheFirstMarkerInReach) {
    const DelayGraphGeometry g(kW, kH);
    std::array<double, kDelayRows> ms{10, 10, 20, 30, 40, 50, 60, 70};
    ms[6] = std::nan("");
    const double c0 = g.MarkerCentreX(10);
    const HitCase cases[] = {
        {"OnRowZero", c0, 17.5, 0},
        {"JustInsideHorizontally", c0 + 14.9, 17.5, 0},
        {"JustOutsideHorizontally", c0 + 15, 17.5, std::nullopt},
        {"BetweenTwoRowsTakesTheFirst", c0, 30, 0},
        {"RowOne", c0, 42.5, 1},
        {"RowFive", g.MarkerCentreX(50), g.RowCentreY(5), 5},
        {"NoTimeNoMarker", g.MarkerCentreX(60), g.RowCentreY(6), std::nullopt},
        {"EmptyPlotArea", 150, 17.5, std::nullopt},
    };
    for (const HitCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(g.HitRow(c.x, c.y, ms), c.row);
    }
}

// Zero, negative, 96-wide or 25-high graphs are empty, and an empty geometry gives no drag time
// and no row. 97 by 26 is the smallest size here that is usable.
TEST(DelayGraphGeometry, TooNarrowForItsMarginsIgnoresDrags) {
    const std::array<double, kDelayRows> ms{};
    for (auto [w, h] :
         {std::pair{96, 225}, std::pair{0, 225}, std::pair{-5, 100}, std::pair{202, 25}}) {
        SCOPED_TRACE(w);
        const DelayGraphGeometry g(w, h);
        EXPECT_TRUE(g.IsEmpty());
        EXPECT_EQ(g.DragTenths(100), std::nullopt);
        EXPECT_EQ(g.HitRow(80, 10, ms), std::nullopt);
    }
    EXPECT_FALSE(DelayGraphGeometry(97, 26).IsEmpty());
}

struct TypedCase {
    const char* text;
    std::optional<int> tenths;
};

// A leading space and text after the number, such as ms, are accepted, and finite values clamp to
// 14..1000 tenths. NaN, infinities, overflowing 1e999, empty and a bare dot give nullopt; 0x10
// comes out at the floor, not as sixteen.
TEST(TypedDelay, NumbersClampAndNonNumbersAreRejected) {
    const TypedCase cases[] = {
        {"12.3", 123},
        {"12.3ms", 123},
        {" 7", 70},
        {"0.5", 14},
        {"250", 1000},
        {"-3", 14},
        {".5", 14},
        {"100.04", 1000},
        {"1e1", 100},
        {"0", 14},
        {"nan", std::nullopt},
        {"NaN", std::nullopt},
        {"inf", std::nullopt},
        {"-inf", std::nullopt},
        {"abc", std::nullopt},
        {"", std::nullopt},
        {".", std::nullopt},
        {"1e999", std::nullopt},
        {"0x10", 14},
    };
    for (const TypedCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TypedDelayTenths(c.text), c.tenths);
    }
}

} // namespace
} // namespace fenno
