// ExciterGraphGeometry and CExciterPanel: slots, levels and curves as tables, and what the
// panel paints for them.
#include "tests/ui/grab_util.h"
#include "ui/tools/features/exciter_graph_geometry.h"
#include "ui/tools/features/exciter_panel.h"

#include <QAccessible>
#include <gtest/gtest.h>
#include <limits>

namespace fenno {
namespace {

// 500 x 248: slot width 17, level step e = 20, baseline 228.
constexpr int kW = 500, kH = 248;

// Expected geometry for one widget size: whether it is too small to plot, the slot width, the
// level step, and the left edge of slot 17, the last of the 18 slots.
struct SizeCase {
    const char* name;
    int w, h;
    bool empty;
    int slotWidth, levelStep, lastSlotLeft;
};

// Slots start at 50 and sit a pitch apart. At 500 wide SlotLeft(17) = 50 + 17 × 25 with 17-pixel
// slots; at 212 the pitch is 9 and slots are 1 pixel wide, and one pixel less leaves a zero width
// and an empty plot. Levels run from y 8 to h − 20 in 11 steps, so 248 gives 220 / 11 = 20, 39
// gives 1, and 38 gives less than one, which is 0 and empty. With no size yet, both come out
// negative.
TEST(ExciterGraphGeometry, SlotsAndLevelsBySize) {
    const std::vector<SizeCase> cases{
        {"Typical", kW, kH, false, 17, 20, 50 + 17 * 25},
        {"OnePixelSlotsAndSteps", 212, 39, false, 1, 1, 50 + 17 * 9},
        {"SlotsTooNarrow", 211, 248, true, 0, 20, 0},
        {"LevelsTooShort", 500, 38, true, 17, 0, 0},
        {"NoSizeYet", 0, 0, true, -10, -2, 0},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ExciterGraphGeometry g(c.w, c.h);
        EXPECT_EQ(g.IsEmpty(), c.empty);
        EXPECT_EQ(g.SlotWidth(), c.slotWidth);
        EXPECT_EQ(g.LevelStep(), c.levelStep);
        if (c.empty) {
            // An empty geometry must yield no curves rather than divide by a zero or negative
            // step.
            EXPECT_TRUE(g.Curves({}).empty()) << "nothing to divide by";
            continue;
        }
        EXPECT_EQ(g.SlotLeft(17), c.lastSlotLeft);
        EXPECT_EQ(g.LevelY(0), 8);
        EXPECT_EQ(g.LevelY(11), c.h - 20) << "the lowest line is the baseline";
    }
}

// Widths from the smallest plottable one up to 2400, in steps of 37, hit many remainders; both the
// whole slot and the fractional curve width must end at or before PlotRight, the latter within a
// tolerance.
TEST(ExciterGraphGeometry, EverySlotStaysInsideThePlot) {
    for (int w = 212; w <= 2400; w += 37) {
        const ExciterGraphGeometry g(w, kH);
        EXPECT_LE(g.SlotLeft(17) + g.SlotWidth(), g.PlotRight()) << w;
        EXPECT_LE(g.SlotLeft(17) + g.CurveWidth(), g.PlotRight() + 1e-9) << w;
    }
}

TEST(ExciterGraphGeometry, LevelLabelsRunFromPlusTenToMinusHundred) {
    EXPECT_EQ(ExciterGraphGeometry::LevelDb(0), 10);
    EXPECT_EQ(ExciterGraphGeometry::LevelDb(1), 0);
    EXPECT_EQ(ExciterGraphGeometry::LevelDb(11), -100);
}

// The count includes the fundamental, so 18 means 17 harmonics; harmony outside 0..100 counts as
// its nearest end, and even int's minimum gives 1.
TEST(ExciterGraphGeometry, HarmonicCountByHarmony) {
    const std::vector<std::pair<int, int>> cases{
        {0, 1},   {5, 1},          {6, 2},
        {50, 9},  {99, 17},        {100, 18},
        {-40, 1}, {100000000, 18}, {std::numeric_limits<int>::min(), 1},
    };
    for (auto [harmony, n] : cases)
        EXPECT_EQ(ExciterGraphGeometry::HarmonicCount(harmony), n) << harmony;
}

struct FundamentalCase {
    int gain;
    int top;
    int height;
};

// Every case ends at the baseline 228: top 28 + height 200, 22 + 206, 16 + 212; gain 50 adds
// trunc(0.3 × 20) = 6. Gains below 0 or above 100 draw as 0 or 100.
TEST(ExciterGraphGeometry, FundamentalByGain) {
    const ExciterGraphGeometry g(kW, kH);
    // Gain 0: H - 28 - e high; gain 100: trunc(0.6 e) = 12 taller.
    const std::vector<FundamentalCase> cases{
        {0, 28, 200}, {50, 22, 206}, {100, 16, 212}, {-7, 28, 200}, {1000, 16, 212}};
    for (const FundamentalCase& c : cases) {
        EXPECT_EQ(g.FundamentalTop(c.gain), c.top) << c.gain;
        EXPECT_EQ(g.FundamentalHeight(c.gain), c.height) << c.gain;
    }
}

// Curve values are {gain, harmony, mix}, as the panel's Values() show. At harmony 100, gain 0 and
// mix 100, harmonic i is 200 × 0.9^i tall, each shorter than the one before, and mix 0 flattens
// every harmonic to zero height.
TEST(ExciterGraphGeometry, CurvesStandOnTheBaseline) {
    const ExciterGraphGeometry g(kW, kH);
    {
        const auto curves = g.Curves({0, 0, 50});
        ASSERT_EQ(curves.size(), 1u) << "harmony 0: the fundamental alone";
        EXPECT_TRUE(curves[0].fundamental);
        EXPECT_EQ(curves[0].topY, 28);
        EXPECT_EQ(curves[0].baseY, 228);
    }
    const auto curves = g.Curves({0, 100, 100});
    ASSERT_EQ(curves.size(), 18u) << "harmony 100: 17 harmonics";
    for (size_t i = 1; i < curves.size(); ++i) {
        EXPECT_EQ(curves[i].slot, int(i));
        EXPECT_FALSE(curves[i].fundamental);
        EXPECT_EQ(curves[i].baseY, 228);
        EXPECT_NEAR(curves[i].Height(), 200 * std::pow(0.9, double(i)), 1e-9);
        EXPECT_LT(curves[i].Height(), curves[i - 1].Height());
    }
    for (const ExciterCurve& c : g.Curves({50, 50, 0}))
        if (!c.fundamental) {
            EXPECT_EQ(c.Height(), 0) << "mix 0: flat harmonics";
        }
    // Values past the sliders' ends draw what the ends draw.
    const auto huge = g.Curves({1 << 30, 1 << 30, 1 << 30});
    const auto full = g.Curves({100, 100, 100});
    ASSERT_EQ(huge.size(), full.size());
    for (size_t i = 0; i < huge.size(); ++i)
        EXPECT_EQ(huge[i].topY, full[i].topY) << i;
}

// With 32 segments, the 33 points span slot 0 from x 50 to 67, with the foot on the baseline at
// both ends and the crest at x 58.5 at the fundamental's top, 16 for gain 100. Zero segments and
// an empty geometry both give no points.
TEST(ExciterGraphGeometry, OneCosinePeriodAcrossTheSlot) {
    const ExciterGraphGeometry g(kW, kH);
    const ExciterCurve fundamental = g.Curves({100, 0, 0})[0];
    const auto pts = g.CurvePoints(fundamental, 32);
    ASSERT_EQ(pts.size(), 33u);
    EXPECT_DOUBLE_EQ(pts.front().first, 50.0);
    EXPECT_DOUBLE_EQ(pts.front().second, 228.0) << "the foot at the left edge";
    EXPECT_DOUBLE_EQ(pts[16].first, 50.0 + 8.5);
    EXPECT_NEAR(pts[16].second, 16.0, 1e-9) << "the crest in the middle";
    EXPECT_DOUBLE_EQ(pts.back().first, 50.0 + 17.0);
    EXPECT_NEAR(pts.back().second, 228.0, 1e-9);
    EXPECT_TRUE(g.CurvePoints(fundamental, 0).empty());
    EXPECT_TRUE(ExciterGraphGeometry(100, 100).CurvePoints(fundamental, 8).empty());
}

// ---- the panel ----

bool Near(QColor a, QColor b, int tolerance) {
    // Red, green and blue must each be within the tolerance; alpha is not compared.
    return std::abs(a.red() - b.red()) <= tolerance &&
           std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// True when some pixel of the logical rectangle is close to the colour.
bool Shows(const QImage& img, QRect logical, QColor colour, int tolerance = 60) {
    // Any single pixel of the region near the colour is enough.
    const QImage part = test::Region(img, logical);
    for (int y = 0; y < part.height(); ++y)
        for (int x = 0; x < part.width(); ++x)
            if (Near(part.pixelColor(x, y), colour, tolerance)) return true;
    return false;
}

// Out-of-range values are held when they are set, not only when drawn. After shrinking to 100 × 40
// the geometry is empty, so there are no curves, and the grab checks that painting copes with
// that.
TEST(ExciterPanel, HoldsHostileValuesToTheirRanges) {
    CExciterPanel panel;
    panel.resize(kW, kH);
    panel.SetValues({std::numeric_limits<int>::max(), 100000000, -5});
    EXPECT_EQ(panel.Values(), (ExciterGraphValues{100, 100, 0}));
    EXPECT_EQ(panel.Curves().size(), 18u) << "a corrupt harmony paints 17 harmonics, no more";
    panel.resize(100, 40);
    EXPECT_TRUE(panel.Curves().empty());
    (void)panel.grab(); // paints without a plot
}

TEST(ExciterPanel, PaintsTheFundamentalRedAndTheHarmonicsYellow) {
    CExciterPanel panel;
    panel.resize(kW, kH);
    panel.SetValues({100, 100, 100});
    const ExciterGraphGeometry g = panel.Geometry();
    const QImage img = test::Grab(&panel);
    const int crest = g.FundamentalTop(100);
    // A 3 × 4 box at the crest of slot 0 must hold red and one at the crest of slot 1 yellow;
    // while the panel is on, the middle must show none of the blue that the off state paints.
    EXPECT_TRUE(Shows(img, QRect(g.SlotCentre(0) - 1, crest - 1, 3, 4), QColor(255, 0, 0)));
    const int harmonicTop = int(panel.Curves()[1].topY);
    EXPECT_TRUE(Shows(img, QRect(g.SlotCentre(1) - 1, harmonicTop - 1, 3, 4), QColor(255, 255, 0)));
    EXPECT_FALSE(Shows(img, QRect(g.Width() / 2 - 40, 60, 80, 60), QColor(0, 0x96, 0xFF), 20));

    panel.SetValues({100, 0, 100});
    const QImage alone = test::Grab(&panel);
    // The region spans slots 1 to 17, from the top line at 8 down to the baseline at 228.
    EXPECT_FALSE(Shows(alone, QRect(g.SlotLeft(1), 8, g.SlotLeft(17) - g.SlotLeft(1), 220),
                       QColor(255, 255, 0), 40))
        << "harmony 0 draws no harmonic";
}

TEST(ExciterPanel, OffOverlayAndNames) {
    CExciterPanel panel;
    panel.resize(kW, kH);
    panel.SetOn(false);
    const QImage img = test::Grab(&panel);
    // Off paints the blue overlay over the middle of the plot.
    EXPECT_TRUE(Shows(img, QRect(kW / 2 - 80, kH / 2 - 40, 160, 80), QColor(0, 0x96, 0xFF), 20));
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&panel);
    ASSERT_TRUE(iface);
    // The default accessible name is Chinese, and SetLanguage(1) switches it to English on the
    // same interface; the description then counts the harmonics, 17 for harmony 100.
    EXPECT_EQ(iface->text(QAccessible::Name), QString::fromUtf8("谐波图"));
    panel.SetLanguage(1);
    EXPECT_EQ(iface->text(QAccessible::Name), "Harmonics graph");
    panel.SetValues({50, 100, 50});
    EXPECT_TRUE(iface->text(QAccessible::Description).startsWith("17 harmonics"))
        << iface->text(QAccessible::Description).toStdString();
}

} // namespace
} // namespace fenno
