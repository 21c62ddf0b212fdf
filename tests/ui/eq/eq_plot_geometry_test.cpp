/*
 * Checks the EQ plot geometry's arithmetic without a widget: margins and empty clients, the log
 * frequency and linear gain axes, handle placement, the three hit tests, left and right drag
 * rules, key and wheel steps, value-label placement and info-line colours. Each table case copies
 * its data into a fresh band or geometry, so no case sees another's result. Most cases use the 436
 * x 338 client, whose plot is 300 px high for 30 dB, so one dB is 10 px and 0 dB sits at plot y
 * 150.
 */
#include "eq/eq_model.h"
#include "tests/support/eq_band_util.h"
#include "ui/eq/eq_plot_geometry.h"

#include <gtest/gtest.h>
#include <vector>

namespace fenno {
namespace {

using test::MakeBand;

// With the plot from (36, 18) to (430, 318), the margins are 36 left, 6 right, 18 top and 20
// bottom, 42 x 38 in all; the empty-client cases below rest on these sums.
constexpr int kClientW = 436; // plot 394 x 300 at (36, 18)
constexpr int kClientH = 338;

TEST(EqPlotGeometryTest, PlotRectAndEmptyClients) {
    struct Case {
        const char* what;
        int w, h;
        PlotRect plot;
        bool empty;
    };
    // A 42 x 38 client leaves a zero-size plot and 30 x 200 leaves right below left (24 < 36,
    // since 30 - 6 = 24); both count as empty, while 43 x 39 gives a 1 x 1 plot and does not.
    const std::vector<Case> cases = {
        {"normal client", kClientW, kClientH, {36, 18, 430, 318}, false},
        {"exactly the margins is empty", 42, 38, {36, 18, 36, 18}, true},
        {"narrower than the margins", 30, 200, {36, 18, 24, 180}, true},
        {"one pixel of plot", 43, 39, {36, 18, 37, 19}, false},
    };
    for (const auto& c : cases) {
        const EqPlotGeometry g(c.w, c.h);
        EXPECT_EQ(g.Plot().left, c.plot.left) << c.what;
        EXPECT_EQ(g.Plot().top, c.plot.top) << c.what;
        EXPECT_EQ(g.Plot().right, c.plot.right) << c.what;
        EXPECT_EQ(g.Plot().bottom, c.plot.bottom) << c.what;
        EXPECT_EQ(g.IsEmpty(), c.empty) << c.what;
    }
    // A default-constructed geometry has no client area and reports empty.
    EXPECT_TRUE(EqPlotGeometry().IsEmpty());
}

TEST(EqPlotGeometryTest, AxesMapEdgesAndRoundTrip) {
    const EqPlotGeometry g(kClientW, kClientH);
    // 18 Hz and 23 kHz fall on the plot's left and right edges and +15 / -15 dB on its top and
    // bottom, so 0 dB lands midway at 18 + 150 = 168.
    EXPECT_DOUBLE_EQ(g.FreqToX(18.0), 36.0);
    EXPECT_NEAR(g.FreqToX(23000.0), 430.0, 1e-9);
    EXPECT_DOUBLE_EQ(g.GainToY(15.0), 18.0);
    EXPECT_DOUBLE_EQ(g.GainToY(0.0), 168.0);
    EXPECT_DOUBLE_EQ(g.GainToY(-15.0), 318.0);
    // PlotXToFreq takes a plot-relative x, so the left inset is removed from the client x before
    // the round trip; the tolerance scales with the frequency.
    for (double hz : {20.0, 100.0, 1000.0, 15000.0})
        EXPECT_NEAR(g.PlotXToFreq(g.FreqToX(hz) - kPlotInsetLeft), hz, hz * 1e-9) << hz;
    // Client to plot uses the fixed margins.
    const PlotPoint p = EqPlotGeometry::ToPlot({100, 50});
    // (100, 50) minus the 36 px left and 18 px top margins.
    EXPECT_EQ(p.x, 64);
    EXPECT_EQ(p.y, 32);
}

TEST(EqPlotGeometryTest, HandlesArePlacedWithoutPainting) {
    EqModel model;
    model.SetBlock(6);
    const EqPlotGeometry g(kClientW, kClientH);
    // PlaceHandles writes plot-relative coordinates into the bands, so handleX is FreqToX minus
    // the 36 px inset and a flat band's handleY is 150, the 0 dB row.
    g.PlaceHandles(model.Bands(), model.BandCount());
    for (int i = 0; i < model.BandCount(); ++i) {
        const EqBand& b = model.Bands()[i];
        EXPECT_FLOAT_EQ(b.handleX, static_cast<float>(g.FreqToX(b.frequency) - 36)) << i;
        EXPECT_FLOAT_EQ(b.handleY, 150.0f) << i;
    }
    // Bands beyond the count keep their old positions.
    EXPECT_EQ(model.Bands()[10].handleX, 0.0f);
}

// One hit-test scenario: handles[i] gives the plot position of bands[i], and left, right and hover
// are the expected indices, -1 meaning no hit.
struct HitCase {
    const char* what;
    std::vector<EqBand> bands; // handles at (handleX, handleY) given below
    std::vector<PlotPoint> handles;
    int block;
    PlotPoint pointer;
    int left, right, hover;
};

TEST(EqPlotGeometryTest, HitTestsTable) {
    const EqBand peq = MakeBand(1, 1000, 0);
    const EqBand off = MakeBand(0, 1000, 0);
    // Distances count per axis: the left button hits only under 10 px in both x and y, the right
    // button and hover still reach 15 px and miss at 16. Kind 0 answers only the right button.
    // Where handles overlap, the buttons take the lowest index and hover the highest, and the left
    // button passes over a kind 0 band to the peq under it.
    const std::vector<HitCase> cases = {
        {"9 px away in x and y hits everything", {peq}, {{100, 100}}, 6, {109, 91}, 0, 0, 0},
        {"10 px in x misses left, right still hits", {peq}, {{100, 100}}, 6, {110, 100}, -1, 0, 0},
        {"10 px in y misses left", {peq}, {{100, 100}}, 6, {100, 90}, -1, 0, 0},
        {"15 px hits right and hover", {peq}, {{100, 100}}, 6, {85, 115}, -1, 0, 0},
        {"16 px misses everything", {peq}, {{100, 100}}, 6, {116, 100}, -1, -1, -1},
        {"kind 0 only by the right button", {off}, {{100, 100}}, 6, {100, 100}, -1, 0, -1},
        {"overlap: buttons pick lower, hover higher",
         {peq, peq, peq},
         {{100, 100}, {103, 100}, {300, 10}},
         6,
         {101, 100},
         0,
         0,
         1},
        {"kind 0 on top is skipped by left",
         {off, peq},
         {{100, 100}, {100, 100}},
         6,
         {100, 100},
         1,
         0,
         1},
    };
    for (const auto& c : cases) {
        std::vector<EqBand> bands = c.bands;
        for (size_t i = 0; i < bands.size(); ++i) {
            bands[i].handleX = static_cast<float>(c.handles[i].x);
            bands[i].handleY = static_cast<float>(c.handles[i].y);
        }
        // The hit tests scan only the first n bands, with n taken from the block, as the panel
        // limits them.
        const int n = EqPlotGeometry::PressableCount(c.block, static_cast<int>(bands.size()));
        EXPECT_EQ(EqPlotGeometry::HitLeft(bands, n, c.pointer), c.left) << c.what;
        EXPECT_EQ(EqPlotGeometry::HitRight(bands, n, c.pointer), c.right) << c.what;
        EXPECT_EQ(EqPlotGeometry::HitHover(bands, n, c.pointer), c.hover) << c.what;
    }
}

TEST(EqPlotGeometryTest, OutputBlockFollowersCannotBePicked) {
    EqModel model;
    model.SetBlock(7);
    const EqPlotGeometry g(kClientW, kClientH);
    g.PlaceHandles(model.Bands(), model.BandCount());
    // Bands 9..12 share 16 kHz and 0 dB; only the master (9) may answer.
    const EqBand& master = model.Bands()[9];
    const PlotPoint at{master.handleX, master.handleY};
    // For block 7 only the first ten bands are pressable, so the followers at indices 10 to 12 lie
    // past n and cannot shadow the master, not even for hover, which prefers higher indices.
    const int n = EqPlotGeometry::PressableCount(7, model.BandCount());
    EXPECT_EQ(n, 10);
    EXPECT_EQ(EqPlotGeometry::HitLeft(model.Bands(), n, at), 9);
    EXPECT_EQ(EqPlotGeometry::HitRight(model.Bands(), n, at), 9);
    EXPECT_EQ(EqPlotGeometry::HitHover(model.Bands(), n, at), 9);
    // Blocks 6 and 16 and the unknown block 30 leave the count as given.
    EXPECT_EQ(EqPlotGeometry::PressableCount(6, 10), 10);
    EXPECT_EQ(EqPlotGeometry::PressableCount(16, 8), 8);
    EXPECT_EQ(EqPlotGeometry::PressableCount(30, 13), 13); // unknown blocks have no group
}

TEST(EqPlotGeometryTest, LeftDragTable) {
    const EqPlotGeometry g(kClientW, kClientH); // height 300: 10 px per dB
    struct Case {
        const char* what;
        EqBand band;
        PlotPoint pointer;
        int grabY;
        float hz, gain;
    };
    // Plot-relative x of 1 kHz, so these pointers are in plot coordinates like the handles.
    const double x1k = g.FreqToX(1000) - 36;
    // Worked cases: y 103 with a 3 px grab offset becomes 100, 50 px above the 150 px centre, so
    // +5 dB; y 147.5 is 2.5 px or 0.25 dB up and rounds to +0.3, and 152.5 to -0.3. Kinds 2 and 3
    // keep gain 0 at any y. x 0 would be 18 Hz and x 394 23 kHz, which clamp into 20 Hz to 20 kHz.
    const std::vector<Case> cases = {
        {"PEQ to the top gives +15.0", MakeBand(1, 1000, 0), {x1k, 0}, 0, 1000, 15.0f},
        {"above the top clamps", MakeBand(1, 1000, 0), {x1k, -50}, 0, 1000, 15.0f},
        {"below the bottom clamps", MakeBand(4, 1000, 0), {x1k, 400}, 0, 1000, -15.0f},
        {"grab offset removed from y", MakeBand(5, 1000, 0), {x1k, 103}, 3, 1000, 5.0f},
        {"half tenths round away from zero (+)", MakeBand(1, 1000, 0), {x1k, 147.5}, 0, 1000, 0.3f},
        {"half tenths round away from zero (-)",
         MakeBand(1, 1000, 0),
         {x1k, 152.5},
         0,
         1000,
         -0.3f},
        {"LP keeps gain 0", MakeBand(2, 1000, 0, 0.7f), {x1k, 0}, 0, 1000, 0.0f},
        {"HP keeps gain 0", MakeBand(3, 1000, 0, 0.7f), {x1k, 290}, 0, 1000, 0.0f},
        {"left edge clamps to 20 Hz", MakeBand(1, 1000, 0), {0, 150}, 0, 20, 0.0f},
        {"right edge clamps to 20 kHz", MakeBand(1, 1000, 0), {394, 150}, 0, 20000, 0.0f},
    };
    for (const auto& c : cases) {
        EqBand b = c.band;
        ASSERT_TRUE(g.ApplyDrag(b, c.pointer, c.grabY)) << c.what;
        EXPECT_NEAR(b.frequency, c.hz, c.hz * 1e-4) << c.what;
        EXPECT_FLOAT_EQ(b.gain, c.gain) << c.what;
    }
    // A 40 x 30 client is smaller than the 42 x 38 margins, so the plot is empty; ApplyDrag then
    // returns false and leaves the band as it was.
    EqBand b = MakeBand(1, 1000, 3);
    EXPECT_FALSE(EqPlotGeometry(40, 30).ApplyDrag(b, {10, 10}, 0));
    EXPECT_EQ(b.frequency, 1000.0f);
    EXPECT_EQ(b.gain, 3.0f);
}

TEST(EqPlotGeometryTest, RightDragQTable) {
    struct Case {
        const char* what;
        float q;
        int dx, kind;
        float expected;
    };
    // Q moves by dx over a pixels-per-unit rate: 12 px for peq (1.41 + 12 / 12 = 2.41), kind 0 and
    // section 18, and 80 px for kinds 2 and 4 (0.7 - 40 / 80 = 0.2). Peq stays within 0.1 to 30,
    // and kind 5 is capped at 2.
    const std::vector<Case> cases = {
        {"PEQ 12 px per unit", 1.41f, 12, 1, 2.41f},
        {"PEQ clamps at 30", 29.0f, 600, 1, 30.0f},
        {"PEQ clamps at 0.1", 1.41f, -100, 1, 0.1f},
        {"LP 80 px per unit", 0.7f, 80, 2, 1.7f},
        {"HS clamps at 2", 0.7f, 200, 5, 2.0f},
        {"LS moving left", 0.7f, -40, 4, 0.2f},
        {"kind 0 uses 12 px", 1.0f, 6, 0, 1.5f},
        {"crossover section uses 12 px", 1.0f, 12, 18, 2.0f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(EqPlotGeometry::RightDragQ(c.q, c.dx, c.kind), c.expected, 1e-5) << c.what;
}

TEST(EqPlotGeometryTest, KeyStepTable) {
    struct Case {
        const char* what;
        EqBand band;
        EqKey key;
        bool ctrl;
        float hz, gain, q;
    };
    // Frequency steps grow with frequency: 1 Hz with Ctrl, otherwise 100 Hz above 10 kHz, 10 Hz at
    // 10 kHz, 5 Hz at 1 kHz and 2 Hz at 100 Hz, stopping at 20 Hz and 20 kHz. Gain steps are 0.2
    // dB, 0.1 with Ctrl, clamped at +15 and held at 0 for kind 2; Q steps are 0.1, 0.01 with Ctrl,
    // within the kind's limits.
    const std::vector<Case> cases = {
        {"Ctrl+Right at 15 kHz", MakeBand(1, 15000, 0), EqKey::Right, true, 15001, 0, 1.41f},
        {"Right at 15 kHz", MakeBand(1, 15000, 0), EqKey::Right, false, 15100, 0, 1.41f},
        {"Right at 20 kHz stays", MakeBand(1, 20000, 0), EqKey::Right, false, 20000, 0, 1.41f},
        {"10 kHz is not above 10 kHz", MakeBand(1, 10000, 0), EqKey::Right, false, 10010, 0, 1.41f},
        {"Left at 1 kHz steps 5", MakeBand(1, 1000, 0), EqKey::Left, false, 995, 0, 1.41f},
        {"Left at 100 Hz steps 2", MakeBand(1, 100, 0), EqKey::Left, false, 98, 0, 1.41f},
        {"Left at 20 Hz stays", MakeBand(1, 20, 0), EqKey::Left, false, 20, 0, 1.41f},
        {"Up on PEQ", MakeBand(1, 1000, 0), EqKey::Up, false, 1000, 0.2f, 1.41f},
        {"Ctrl+Down on LS", MakeBand(4, 1000, 0, 0.7f), EqKey::Down, true, 1000, -0.1f, 0.7f},
        {"Up clamps at +15", MakeBand(5, 1000, 14.9f, 0.7f), EqKey::Up, false, 1000, 15, 0.7f},
        {"Up on LP keeps 0", MakeBand(2, 1000, 0, 0.7f), EqKey::Up, false, 1000, 0, 0.7f},
        {"Q up", MakeBand(1, 1000, 0), EqKey::QUp, false, 1000, 0, 1.51f},
        {"Ctrl Q up", MakeBand(1, 1000, 0), EqKey::QUp, true, 1000, 0, 1.42f},
        {"Q down stops at 0.1", MakeBand(1, 1000, 0, 0.1f), EqKey::QDown, false, 1000, 0, 0.1f},
        {"HS Q stops at 2", MakeBand(5, 1000, 0, 2.0f), EqKey::QUp, false, 1000, 0, 2.0f},
        {"PEQ Q stops at 30", MakeBand(1, 1000, 0, 29.95f), EqKey::QUp, false, 1000, 0, 30.0f},
    };
    for (const auto& c : cases) {
        EqBand b = c.band;
        EqPlotGeometry::ApplyKeyStep(b, c.key, c.ctrl);
        EXPECT_FLOAT_EQ(b.frequency, c.hz) << c.what;
        EXPECT_FLOAT_EQ(b.gain, c.gain) << c.what;
        EXPECT_NEAR(b.q, c.q, 1e-5) << c.what;
    }
}

TEST(EqPlotGeometryTest, GainStepsDoNotDrift) {
    // Thirty 0.2 dB steps down must land on -6.0 exactly (green), not -6.0000005 (yellow).
    EqBand b = MakeBand(1, 1000, 0);
    for (int i = 0; i < 30; ++i)
        EqPlotGeometry::ApplyKeyStep(b, EqKey::Down, false);
    EXPECT_FLOAT_EQ(b.gain, -6.0f);
    // A delta of 120 is one wheel notch of +0.1 dB, so three notches from -6.0 give -5.7.
    for (int i = 0; i < 3; ++i)
        EqPlotGeometry::ApplyWheelStep(b, 120);
    EXPECT_FLOAT_EQ(b.gain, -5.7f);
}

TEST(EqPlotGeometryTest, WheelStepTable) {
    struct Case {
        const char* what;
        EqBand band;
        int delta;
        bool handled;
        float gain;
    };
    // One notch moves the gain 0.1 dB and the step reports handled for peq and both shelves, even
    // when clamped at +15; for kind 2, kind 0 and a zero delta it returns false and leaves the
    // gain alone.
    const std::vector<Case> cases = {
        {"PEQ up", MakeBand(1, 1000, 0), 120, true, 0.1f},
        {"LS down", MakeBand(4, 1000, 0, 0.7f), -120, true, -0.1f},
        {"HS at the top stays", MakeBand(5, 1000, 15, 0.7f), 120, true, 15},
        {"LP left to default handling", MakeBand(2, 1000, 0, 0.7f), 120, false, 0},
        {"kind 0 left to default handling", MakeBand(0, 1000, 2), -120, false, 2},
        {"zero delta", MakeBand(1, 1000, 1), 0, false, 1},
    };
    for (const auto& c : cases) {
        EqBand b = c.band;
        EXPECT_EQ(EqPlotGeometry::ApplyWheelStep(b, c.delta), c.handled) << c.what;
        EXPECT_FLOAT_EQ(b.gain, c.gain) << c.what;
    }
}

TEST(EqPlotGeometryTest, ValueLabelsSitBelowOrAboveTheHandle) {
    // "1000Hz" (6), "+0.0dB" (6), "1.41" (4): h = 24, 24, 18.
    const std::array<int, 3> lens{6, 6, 4};
    // Handle at plot (100.5, 60.4), band index 3, flat gain, so the rows go below.
    const ValueLabelRows below = EqPlotGeometry::PlaceValueLabels({100.5, 60.4}, 3, 0.0f, lens);
    // lx = round(96.5) = 97 (half away from zero), ly = round(56.4) = 56.
    EXPECT_EQ(below[0].captionX, 97 - 24 + 1);
    EXPECT_EQ(below[0].valueX, 97 - 24 + 13);
    EXPECT_EQ(below[2].captionX, 97 - 18 + 1);
    EXPECT_EQ(below[0].y, 56 + 18);
    EXPECT_EQ(below[1].y, 56 + 27);
    EXPECT_EQ(below[2].y, 56 + 36);
    // A cut puts them above; two-digit band numbers shift the base 7 px instead of 4.
    const ValueLabelRows above = EqPlotGeometry::PlaceValueLabels({100, 60}, 9, -0.02f, lens);
    // With a cut the x base is 100 - 7 = 93 while the y base stays 60 - 4 = 56; the rows then sit
    // from 42 up to 24 px above it.
    EXPECT_EQ(above[0].captionX, 93 - 24 + 1);
    EXPECT_EQ(above[0].y, 56 - 42);
    EXPECT_EQ(above[2].y, 56 - 24);
    // -0.01 dB still counts as flat.
    EXPECT_EQ(EqPlotGeometry::PlaceValueLabels({100, 60}, 0, -0.01f, lens)[0].y, 56 + 18);
}

TEST(EqPlotGeometryTest, InfoLineGainColours) {
    struct Case {
        float db;
        GainColour colour;
    };
    // The colour ranges are closed at their upper ends: up to 6 dB either way is green, up to 10
    // dB yellow, and beyond that red.
    const std::vector<Case> cases = {
        {0.0f, GainColour::Green},   {-6.0f, GainColour::Green},  {6.0f, GainColour::Green},
        {-6.1f, GainColour::Yellow}, {10.0f, GainColour::Yellow}, {-10.1f, GainColour::Red},
        {10.1f, GainColour::Red},    {15.0f, GainColour::Red},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EqPlotGeometry::InfoGainColour(c.db), c.colour) << c.db;
}

} // namespace
} // namespace fenno
