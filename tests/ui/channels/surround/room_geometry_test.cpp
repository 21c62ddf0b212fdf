// RoomGeometry and the surround rules as tables: pixel mapping, picking, grid labels, clamps
// and distance levels.
#include "ui/channels/surround/room_geometry.h"
#include "ui/channels/surround/surround_logic.h"

#include <QRect>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace fenno {
namespace {

// 400 × 300 pixels inside the margins.
const QRect kClient(0, 0, 460, 360);

// One row of the pixel table: a room of width × length metres laid into kClient, a point in
// metres, and the pixel it must map to.
struct PixelCase {
    const char* name;
    double width, length;
    RoomPoint metres;
    QPoint pixel;
};

TEST(RoomGeometry, MetresToPixelsTruncated) {
    const std::vector<PixelCase> cases{
        {"CentreOfA4mRoom", 4, 4, {0, 0}, {230, 180}},
        {"LeftFrontCorner", 4, 4, {-2, 2}, {30, 30}},
        {"RightBackCorner", 4, 4, {2, -2}, {430, 330}},
        {"FrontIsUp", 4, 4, {0, 1}, {230, 105}},
        {"ThirdsTruncate", 3, 3, {0.5, -0.5}, {296, 230}},
        {"OutsideAShrunkenRoomStaysOffTheGrid", 2, 2, {4.5, 0}, {1130, 180}},
        {"RoomZeroMapsAsOneMetre", 0, 0, {0.5, 0.5}, {430, 30}},
        {"RoomAboveTenMapsAsTen", 200, 11, {5, 0}, {430, 180}},
    };
    for (const PixelCase& c : cases) {
        const RoomGeometry g(kClient, c.width, c.length);
        EXPECT_EQ(g.ToPixel(c.metres), c.pixel) << c.name;
    }
}

TEST(RoomGeometry, PixelsToMetresInvertTheMapping) {
    // Shifting the client by (10,20) moves the centre to (240,200). A 4 × 6 room gives 100 px per
    // metre across and 50 px down, so (40,50) is 200 px left and 150 px up, which is (-2,3). Each
    // case must also map back to the same pixel through ToPixel.
    const RoomGeometry g(kClient.translated(10, 20), 4, 6);
    struct Case {
        QPoint pixel;
        RoomPoint metres;
    };
    for (const Case& c : std::vector<Case>{{{240, 200}, {0, 0}},
                                           {{340, 200}, {1, 0}},
                                           {{40, 50}, {-2, 3}},
                                           {{440, 350}, {2, -3}}}) {
        const RoomPoint m = g.ToMetres(c.pixel);
        EXPECT_DOUBLE_EQ(m.x, c.metres.x) << c.pixel.x();
        EXPECT_DOUBLE_EQ(m.y, c.metres.y) << c.pixel.y();
        EXPECT_EQ(g.ToPixel(m), c.pixel);
    }
}

// Each axis is clamped into the area with its edges included, so (459,0) in the right margin lands
// at (430,30) and the corner (430,330) stays where it is.
TEST(RoomGeometry, DragPointerStaysInsideTheMargin) {
    const RoomGeometry g(kClient, 4, 4);
    struct Case {
        QPoint in, out;
    };
    for (const Case& c : std::vector<Case>{{{-5, 500}, {30, 330}},
                                           {{100, 100}, {100, 100}},
                                           {{459, 0}, {430, 30}},
                                           {{430, 330}, {430, 330}}})
        EXPECT_EQ(g.ClampToArea(c.in), c.out) << c.in.x() << ',' << c.in.y();
}

// Pick scans the list in order and returns the first centre whose x and y both differ by less than
// 16, or -1 if none does. At (105,100) both of the first two qualify and index 0 wins. A
// difference of exactly 16 on either axis is a miss.
TEST(RoomGeometry, PickTakesTheFirstPointCloserThan16InBothAxes) {
    const std::vector<QPoint> centres{{100, 100}, {110, 100}, {200, 200}};
    struct Case {
        const char* name;
        QPoint at;
        int picked;
    };
    for (const Case& c : std::vector<Case>{
             {"ListenerWinsAnOverlap", {105, 100}, 0},
             {"SecondWhenOnlyItIsNear", {125, 100}, 1},
             {"SixteenAwayIsOutside", {216, 200}, -1},
             {"FifteenAwayIsInside", {215, 185}, 2},
             {"FarFromAll", {0, 0}, -1},
         })
        EXPECT_EQ(RoomGeometry::Pick(centres, c.at), c.picked) << c.name;
}

TEST(RoomGeometry, TooSmallAPanelMapsNothing) {
    // Taking the two 30-pixel margins from a 60-pixel width leaves no area, so the geometry is
    // empty and yields no grid lines.
    const RoomGeometry g(QRect(0, 0, 60, 200), 4, 4);
    EXPECT_TRUE(g.IsEmpty());
    EXPECT_TRUE(g.XLines().empty());
    EXPECT_EQ(RoomGeometry::Pick(std::vector<QPoint>{}, {0, 0}), -1);
}

// XLines gives the centre first, then whole metres in +/- pairs inside half the room, then the two
// edges, right before left. In a 4 m room half the room is a whole 2 m, so that pair is itself the
// edge pair. A 1 m room has only the centre and the ±0.5 m edges.
TEST(RoomGeometry, GridLinesAndLabels) {
    struct Case {
        const char* name;
        double size;
        std::vector<QString> labels; // centre, then ±1, ±2 …, then the edges
        int firstEdgePixel;          // x of the right edge
    };
    const std::vector<Case> cases{
        {"FiveMetresHasHalfMetreEdges",
         5,
         {"0", "+1m", "-1m", "+2m", "-2m", "+2.5m", "-2.5m"},
         430},
        {"FourMetresHasWholeEdges", 4, {"0", "+1m", "-1m", "+2m", "-2m"}, 430},
        {"OneMetre", 1, {"0", "+0.5m", "-0.5m"}, 430},
        {"TenMetres",
         10,
         {"0", "+1m", "-1m", "+2m", "-2m", "+3m", "-3m", "+4m", "-4m", "+5m", "-5m"},
         430},
    };
    for (const Case& c : cases) {
        const RoomGeometry g(kClient, c.size, c.size);
        const std::vector<RoomGridLine> lines = g.XLines();
        std::vector<QString> labels;
        for (const RoomGridLine& l : lines)
            labels.push_back(l.label);
        EXPECT_EQ(labels, c.labels) << c.name;
        // The centre and two edges always exist here, so indexing size() - 2 stays in range.
        ASSERT_GE(lines.size(), 3u);
        EXPECT_TRUE(lines[lines.size() - 2].edge && lines.back().edge) << c.name;
        EXPECT_EQ(lines[lines.size() - 2].pixel, c.firstEdgePixel) << c.name;
        EXPECT_EQ(lines.back().pixel, 30) << c.name;
        // Square rooms must give the same number of lines on both axes.
        EXPECT_EQ(g.YLines().size(), lines.size()) << c.name;
    }
}

// Sizes are truncated to whole metres and clamped to 1..10, so 5.9 becomes 5 and NaN becomes the
// minimum. ClampedRoom applies this to both sides of a device layout.
TEST(SurroundRules, RoomSizesAreClampedBeforeAnyMapping) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double in;
        int out;
    };
    for (const Case& c : std::vector<Case>{
             {0, 1}, {-3, 1}, {1, 1}, {5.9, 5}, {10, 10}, {11, 10}, {255, 10}, {nan, 1}})
        EXPECT_EQ(ClampRoomSize(c.in), c.out) << c.in;
    SurroundLayout device;
    device.width = 0;
    device.length = 200;
    const RoomSize room = ClampedRoom(device);
    EXPECT_EQ(room.width, 1);
    EXPECT_EQ(room.length, 10);
}

// Values are shown with one decimal and an explicit sign. -0.04 rounds to zero and is shown with a
// plus, never as "-0.0m".
TEST(SurroundRules, MetreTexts) {
    struct Case {
        double in;
        const char* out;
    };
    for (const Case& c : std::vector<Case>{
             {2.0, "+2.0m"}, {-1.5, "-1.5m"}, {0.0, "+0.0m"}, {-0.04, "+0.0m"}, {4.5, "+4.5m"}})
        EXPECT_EQ(FormatMetres(c.in), QString::fromLatin1(c.out)) << c.in;
}

// Each axis is clamped to half the room, so a 5 × 3 room bounds x to ±2.5 and y to ±1.5. A NaN
// coordinate becomes 0.
TEST(SurroundRules, TypedPositionsStayInTheRoom) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        RoomPoint in;
        RoomSize room;
        RoomPoint out;
    };
    for (const Case& c : std::vector<Case>{
             {{9.9, 0}, {4, 4}, {2.0, 0}},
             {{-9.9, 7}, {5, 3}, {-2.5, 1.5}},
             {{1.2, -0.3}, {4, 4}, {1.2, -0.3}},
             {{nan, nan}, {4, 4}, {0, 0}},
         })
        EXPECT_EQ(ClampToRoom(c.in, c.room), c.out) << c.in.x;
}

// The level is 3 dB minus 3 dB per metre of straight-line distance: 0 m gives +3, 2 m gives -3,
// and the 3 m from (0,1) to (0,-2) gives -6. The diagonal of √200 ≈ 14.1 m gives about -39.4, with
// no floor.
TEST(SurroundRules, DistanceLevels) {
    struct Case {
        const char* name;
        RoomPoint listener, source;
        float level;
    };
    for (const Case& c : std::vector<Case>{
             {"SamePointIsPlusThree", {1, 1}, {1, 1}, 3.0f},
             {"TwoMetresIsMinusThree", {0, 0}, {2, 0}, -3.0f},
             {"ThreeMetresIsMinusSix", {0, 1}, {0, -2}, -6.0f},
             {"NoLowerLimit", {-5, -5}, {5, 5}, float(3 - 3 * std::sqrt(200.0))},
         })
        EXPECT_FLOAT_EQ(DistanceLevel(c.listener, c.source), c.level) << c.name;
}

} // namespace
} // namespace fenno
