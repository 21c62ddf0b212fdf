// Where the measurement, target and prediction lie on the EQ graph, and the headroom text.
#include "ui/eq/eq_overlay.h"

#include <gtest/gtest.h>

namespace fenno {
namespace {

TEST(EqOverlayTest, CurvesLieOnTheSameGridAsTheBandCurvesAndAreHeldNearThePlot) {
    const EqPlotGeometry g(436, 338); // plot 394 x 300 at (36, 18)
    GraphCurve curve{};
    curve[0] = 15.0f;
    curve[100] = 0.0f;
    curve[200] = -40.0f;
    curve[300] = 60.0f;
    const OverlayPoints pts = OverlayCurvePoints(g, curve, 20.0);
    const PlotRect& r = g.Plot();
    EXPECT_DOUBLE_EQ(pts[0].y, r.top);
    EXPECT_DOUBLE_EQ(pts[100].y, g.GainToY(0.0));
    EXPECT_DOUBLE_EQ(pts[200].y, r.bottom + 20.0);
    EXPECT_DOUBLE_EQ(pts[300].y, r.top - 20.0);
    // Each grid point sits where the frequency axis puts its frequency (within a pixel), so
    // the measurement lines up with the handles and the sum curve.
    const auto grid = GraphGrid();
    for (int i : {0, 1, 137, 256, 400, kResponsePoints - 1})
        EXPECT_NEAR(pts[size_t(i)].x, g.FreqToX(grid[size_t(i)]), 1.0) << i;
}

TEST(EqOverlayTest, HeadroomWarnsOnlyAboveZeroAsShown) {
    const struct {
        float peak;
        int language;
        const char* text;
        bool warn;
    } cases[] = {
        {0.0f, 1, "Peak boost +0.0dB", false},
        {0.04f, 1, "Peak boost +0.0dB", false}, // rounds to what is shown
        {0.06f, 1, "Peak boost +0.1dB", true},
        {-3.0f, 1, "Peak boost -3.0dB", false},
        {6.5f, 0, "最大提升 +6.5dB", true},
    };
    for (const auto& c : cases) {
        ResponseCurve sum;
        sum.fill(-20.0f);
        sum[300] = c.peak;
        const HeadroomLabel h = MakeHeadroomLabel(sum, c.language);
        EXPECT_EQ(h.text, c.text) << c.peak;
        EXPECT_EQ(h.warn, c.warn) << c.peak;
    }
}

} // namespace
} // namespace fenno
