// The echo and reverb graphs' axes and bars, apart from painting.
#include "ui/effects/effect_graph_geometry.h"
#include "ui/effects/effect_graph_panel.h"

#include <QImage>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace fenno {
namespace {

// ---- axes ----

struct AxisCase {
    const char* name;
    // Client size in pixels and the time span of the axis in ms.
    int width, height, span;
    double ms;
    double x;
};

TEST(EffectGraphGeometry, TimeAxisMapsOntoSixtyToWidthLessTwenty) {
    // TimeToX is 60 + (width - 80) × ms / span: at 480 px the echo span gets 400 px, so 2000 ms
    // lands at 260.
    const std::vector<AxisCase> cases{
        {"EchoStart", 480, 245, kEchoGraphSpanMs, 0, 60},
        {"EchoEnd", 480, 245, kEchoGraphSpanMs, 4000, 460},
        {"EchoMiddle", 480, 245, kEchoGraphSpanMs, 2000, 260},
        {"ReverbEnd", 600, 245, kReverbGraphSpanMs, 5200, 580},
        {"ReverbFirstLabel", 600, 245, kReverbGraphSpanMs, 1000, 60 + 520.0 * 1000 / 5200},
    };
    for (const AxisCase& c : cases) {
        const EffectGraphGeometry g(c.width, c.height, c.span);
        EXPECT_DOUBLE_EQ(g.TimeToX(c.ms), c.x) << c.name;
    }
}

TEST(EffectGraphGeometry, LevelLinesUseAWholePixelStep) {
    // 205 px of level: the step is 20, so line 10 sits 5 px above the baseline.
    const EffectGraphGeometry uneven(400, 250, kEchoGraphSpanMs);
    // FullHeight is the height less 45, and the step is FullHeight / 10 rounded down.
    EXPECT_EQ(uneven.FullHeight(), 205);
    EXPECT_EQ(uneven.LevelStep(), 20);
    EXPECT_EQ(uneven.LevelLineY(0), 20);
    EXPECT_EQ(uneven.LevelLineY(10), 220);
    EXPECT_EQ(uneven.Baseline(), 225);
    const EffectGraphGeometry even(400, 245, kEchoGraphSpanMs);
    EXPECT_EQ(even.LevelLineY(10), even.Baseline());
    EXPECT_EQ(EffectGraphGeometry::LevelLineValue(0), 100);
    EXPECT_EQ(EffectGraphGeometry::LevelLineValue(10), 0);
}

TEST(EffectGraphGeometry, TicksEveryHundredAndLabelsEveryThousandMs) {
    const EffectGraphGeometry echo(400, 200, kEchoGraphSpanMs),
        reverb(400, 200, kReverbGraphSpanMs);
    // Ticks fall every 100 ms from 0 to the span inclusive, 41 for echo and 53 for reverb; labels
    // fall every 1000 ms up to the span.
    EXPECT_EQ(echo.TickTimes().size(), 41u);
    EXPECT_EQ(echo.LabelTimes(), (std::vector<int>{0, 1000, 2000, 3000, 4000}));
    EXPECT_EQ(reverb.TickTimes().size(), 53u);
    EXPECT_EQ(reverb.LabelTimes(), (std::vector<int>{0, 1000, 2000, 3000, 4000, 5000}));
}

TEST(EffectGraphGeometry, TooSmallClientIsEmpty) {
    // A plot needs width above 80 and height above 45, the margins that the axis and level
    // formulas subtract.
    EXPECT_TRUE(EffectGraphGeometry(80, 200, kEchoGraphSpanMs).IsEmpty());
    EXPECT_TRUE(EffectGraphGeometry(400, 45, kEchoGraphSpanMs).IsEmpty());
    EXPECT_FALSE(EffectGraphGeometry(81, 46, kEchoGraphSpanMs).IsEmpty());
}

// ---- reverb ----

struct ReverbTimeCase {
    int pos;
    double ms;
    int bars;
};

TEST(EffectGraphGeometry, ReverbTimeAndBarCount) {
    // Time is 40 + 49.6 × position ms and the bar count is position / 2 + 1; positions outside
    // 0..100 behave as the nearest end.
    const std::vector<ReverbTimeCase> cases{
        {0, 40, 1},       {1, 89.6, 1},    {2, 139.2, 2}, {50, 2520, 26},
        {99, 4950.4, 50}, {100, 5000, 51}, {-7, 40, 1},   {100000, 5000, 51},
    };
    for (const ReverbTimeCase& c : cases) {
        EXPECT_NEAR(ReverbTimeMs(c.pos), c.ms, 1e-9) << c.pos;
        EXPECT_EQ(ReverbBarCount(c.pos), c.bars) << c.pos;
    }
}

TEST(EffectGraphGeometry, ReverbBarsFallLinearlyAHundredMsApart) {
    const EffectGraphGeometry g(600, 245, kReverbGraphSpanMs); // 200 px for 100 %
    // The direct bar at level 80 is 80 % of 200 px, so it is 160 px tall.
    const std::vector<GraphBar> bars = g.ReverbBars({20, 100, 80});
    ASSERT_EQ(bars.size(), 51u);
    EXPECT_EQ(bars[0].kind, BarKind::Direct);
    EXPECT_DOUBLE_EQ(bars[0].timeMs, 20);
    EXPECT_DOUBLE_EQ(bars[0].height, 160);
    EXPECT_DOUBLE_EQ(bars[0].x, g.TimeToX(20) - kGraphBarWidth / 2.0);
    // Repeat i sits i × 100 ms after the direct bar, at (51 - i) / 51 × 0.95 of its height,
    // falling linearly.
    for (int i = 1; i <= 50; ++i) {
        EXPECT_EQ(bars[size_t(i)].kind, BarKind::Repeat);
        EXPECT_DOUBLE_EQ(bars[size_t(i)].timeMs, i * 100 + 20);
        EXPECT_NEAR(bars[size_t(i)].height, (51 - i) * 0.95 / 51 * 160, 1e-9) << i;
    }
    EXPECT_EQ(g.ReverbBars({20, 0, 80}).size(), 1u) << "position 0 draws the direct bar only";
}

// ---- echo ----

TEST(EffectGraphGeometry, EchoWithoutRightChannelDrawsElevenBars) {
    const EffectGraphGeometry g(480, 245, kEchoGraphSpanMs);
    // Default values give a direct bar at 30 ms of height 100, then ten repeats 200 ms apart, each
    // half the one before.
    const std::vector<GraphBar> bars = g.EchoBars({});
    ASSERT_EQ(bars.size(), 11u);
    EXPECT_EQ(bars[0].kind, BarKind::Direct);
    EXPECT_DOUBLE_EQ(bars[0].timeMs, 30);
    EXPECT_DOUBLE_EQ(bars[0].height, 100);
    for (int i = 1; i <= 10; ++i) {
        EXPECT_EQ(bars[size_t(i)].kind, BarKind::Repeat);
        EXPECT_DOUBLE_EQ(bars[size_t(i)].timeMs, i * 200 + 30);
        EXPECT_NEAR(bars[size_t(i)].height, 100 * std::pow(0.5, i), 1e-12);
    }
}

struct RightCase {
    const char* name;
    EchoGraphValues values;
    std::vector<int> rightTimes; // j = 1 and j = 10
};

TEST(EffectGraphGeometry, RightChannelRepeatsAreTruncatedToWholeMs) {
    // Right repeat j is at predelay + time × right predelay % + j × time × (1 + right time %); for
    // PredelayOnly, j = 1 gives 30 + 20 + 200 = 250.
    const std::vector<RightCase> cases{
        {"PredelayOnly", {30, 200, 50, 50, 10, 0}, {250, 2050}},
        {"ShorterTime", {30, 200, 50, 50, 10, -30}, {190, 1450}},
        {"TimeOnly", {0, 128, 50, 50, 0, 50}, {192, 1920}},
        // 133·1.13 + 133·0.07 + 5 = 164.6 and 1517.21: fractions dropped.
        {"Fractions", {5, 133, 50, 50, 7, 13}, {164, 1517}},
    };
    const EffectGraphGeometry g(480, 245, kEchoGraphSpanMs);
    for (const RightCase& c : cases) {
        const std::vector<GraphBar> bars = g.EchoBars(c.values);
        ASSERT_EQ(bars.size(), 21u) << c.name;
        EXPECT_EQ(bars[11].kind, BarKind::Right) << c.name;
        EXPECT_DOUBLE_EQ(bars[11].timeMs, c.rightTimes[0]) << c.name;
        EXPECT_DOUBLE_EQ(bars[20].timeMs, c.rightTimes[1]) << c.name;
        EXPECT_DOUBLE_EQ(bars[11].height, bars[1].height) << c.name << ": same height as left";
    }
}

// Values from a device or a file may be anything: the bars stay countable and inside the plot.
TEST(EffectGraphGeometry, OutOfRangeValuesAreHeldToTheSliderRanges) {
    // EchoBars receives the unheld values and must hold them itself.
    const EchoGraphValues wild{-5, 100000, 1000, -20, 999, -999};
    const EchoGraphValues held = wild.Clamped();
    EXPECT_EQ(held, (EchoGraphValues{0, kEchoTimeMax, 100, 0, 50, -50}));
    const EffectGraphGeometry g(480, 245, kEchoGraphSpanMs);
    const std::vector<GraphBar> bars = g.EchoBars(wild);
    ASSERT_EQ(bars.size(), 21u);
    for (const GraphBar& b : bars) {
        EXPECT_GE(b.height, 0.0);
        EXPECT_LE(b.height, g.FullHeight());
    }
    // Each reverb field is held to 0..100 separately.
    EXPECT_EQ(ReverbGraphValues({-1, 500, 300}).Clamped(), (ReverbGraphValues{0, 100, 100}));
}

// ---- painting follows the geometry ----

TEST(EffectGraphPanel, PaintsBarsWhereTheGeometryPutsThem) {
    CEchoGraphicPanel panel;
    panel.resize(480, 245);
    panel.SetValues({100, 260, 100, 90, 0, 0});
    // The grabbed image may be scaled by the device pixel ratio, so logical points are multiplied
    // by it before pixels are read.
    const QImage image = panel.grab().toImage();
    const double dpr = image.devicePixelRatio();
    auto at = [&](double x, double y) { return image.pixelColor(int(x * dpr), int(y * dpr)); };
    const EffectGraphGeometry g = panel.Geometry();
    const std::vector<GraphBar> bars = panel.Bars();
    // Samples taken 10 px above the baseline inside each bar expect the direct bar and the first
    // repeat in distinct colours.
    EXPECT_EQ(at(bars[0].x + 2.5, g.Baseline() - 10), QColor(0x62, 0x2F, 0xC0));
    EXPECT_EQ(at(bars[1].x + 2.5, g.Baseline() - 10), QColor(0x28, 0x47, 0x87));
    // Between bars, well above the first repeat, the background shows.
    EXPECT_EQ(at(g.TimeToX(200), g.Baseline() - 3 * g.LevelStep() + 3), QColor(0x14, 0x14, 0x14));
}

TEST(EffectGraphPanel, ReverbPanelHoldsItsValuesInRange) {
    CRevbGraphicPanel panel;
    panel.resize(480, 245);
    // Time position 1000 is held to 100, which gives the full 51 bars.
    panel.SetValues({30, 1000, 50});
    EXPECT_EQ(panel.Values().timePos, 100);
    EXPECT_EQ(panel.Bars().size(), 51u);
}

} // namespace
} // namespace fenno
