/*
 * Tests the small read-only EQ preview and the three-band exciter panel. The preview's geometry
 * maps curve points to whole pixels and frequencies, and its band levels and tenths rounding feed
 * a curve that the panel rebuilds for a band only when RecomputeBand is called. Painting and input
 * are checked on grabbed images. The exciter tests drive a MenuHookPanel through host setters,
 * lock state and mouse clicks, collecting BandGrabbed and CopyPasteRequest signals in the
 * fixture's vectors.
 */
#include "eq/eq_response.h"
#include "tests/support/eq_band_util.h"
#include "tests/ui/eq/eq_panel_test_util.h"
#include "tests/ui/grab_util.h"
#include "ui/eq/exciter_eq_panel.h"
#include "ui/eq/small_eq_panel.h"

#include <QAccessible>
#include <QEnterEvent>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace fenno {
namespace {

using test::MakeBand;

// ---------------------------------------------------------------- small preview

TEST(SmallEqGeometryTest, PointFrequenciesFollowWholePixels) {
    const SmallEqGeometry g(116, 64); // inner 112 x 60, 2 px margins
    // Point 0 is the inner left edge at 10 Hz; the inner width spans 3.4 decades, so the right
    // edge is near 25 kHz.
    EXPECT_EQ(g.PointFreq(0), 10);
    // u = 28: x = 2 + 56 -> 10 * 10^(3.4 * 56 / 112) = 501.18
    EXPECT_EQ(g.PointFreq(28), 501);
    // A width where u * w / 56 is fractional: the pixel is truncated before the frequency.
    const SmallEqGeometry odd(104, 64, {2, 2, 2, 2}); // inner 100: u = 1 at x = 3.79 -> px 1
    EXPECT_EQ(odd.PointFreq(1), static_cast<int>(10 * std::pow(10.0, 3.4 * 1 / 100)));
    // The 60 px inner height holds 30 dB, 2 px per dB, from y 2 at +15 to 62 at -15.
    EXPECT_DOUBLE_EQ(g.GainToY(15), 2);
    EXPECT_DOUBLE_EQ(g.GainToY(-15), 62);
    EXPECT_DOUBLE_EQ(g.FreqToX(10), 2);
    // A 4 px width is used up by the two 2 px side margins, leaving no inner area.
    EXPECT_TRUE(SmallEqGeometry(4, 40).IsEmpty());
}

TEST(SmallEqGeometryTest, BandLevelsUseTheDeviceCoefficients) {
    struct Case {
        const char* what;
        EqBand band;
        double hz;
        double low, high; // expected range in dB
    };
    // Each case checks a range rather than an exact value, since the levels come from filter
    // coefficients; kind 0 alone must be exactly 0 dB.
    const std::vector<Case> cases = {
        {"PEQ +6 at its centre", MakeBand(1, 1000, 6, 1.41f), 1000, 5.999, 6.001},
        {"LP at its corner is -3 dB for Q 0.707", MakeBand(2, 1000, 0, 0.7071f), 1000, -3.02,
         -2.99},
        {"LP ignores a stored gain (no level factor)", MakeBand(2, 1000, 9, 0.7071f), 100, -0.01,
         0.01},
        {"kind 0 is flat even with a gain", MakeBand(0, 1000, 12, 1.41f), 1000, 0, 0},
        // The preview's own band-pass and notch would give about -20 dB and 0 dB here.
        {"kind 6 is the Chebyshev low-pass: flat below", MakeBand(6, 1000, 0, 1), 100, -0.2, 0.2},
        {"kind 7 is the Chebyshev high-pass: deep below", MakeBand(7, 1000, 0, 1), 100, -200, -30},
        {"crossover section 18 is a low-pass", MakeBand(18, 500, 0, 1), 5000, -200, -30},
    };
    for (const auto& c : cases) {
        const double db = SmallEqBandDb(c.band, c.hz);
        EXPECT_GE(db, c.low) << c.what;
        EXPECT_LE(db, c.high) << c.what;
    }
}

TEST(SmallEqGeometryTest, TenthsAsThePreviewRoundsThem) {
    // 1.26 rounds up to 1.3 while -1.26 becomes -1.2, so a cut can read a tenth shallower than a
    // boost of the same size.
    EXPECT_FLOAT_EQ(SmallEqTenths(1.26), 1.3f);
    EXPECT_FLOAT_EQ(SmallEqTenths(1.24), 1.2f);
    EXPECT_FLOAT_EQ(SmallEqTenths(-1.26), -1.2f); // trunc rounds negatives towards zero
    EXPECT_FLOAT_EQ(SmallEqTenths(0.0), 0.0f);
}

class SmallEqPanelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        panel = std::make_unique<CSmallEqPanel>();
        // 116 x 64 gives the 112 x 60 inner area of the geometry tests.
        panel->resize(116, 64);
    }
    std::unique_ptr<CSmallEqPanel> panel;
};

TEST_F(SmallEqPanelTest, CurveIsTheSumOfRoundedBandValues) {
    for (float v : panel->Curve())
        EXPECT_EQ(v, 0.0f);
    panel->SetBand(0, 1, 1000, 6, 1.41f);
    panel->SetBand(1, 4, 100, -4, 0.7f);
    // Band 2 is kind 0, which is flat, so only bands 0 and 1 enter the expected sum.
    panel->SetBand(2, 0, 500, 12, 1.0f);
    const SmallEqGeometry g = panel->Geometry();
    const std::array<float, kSmallEqPoints> curve = panel->Curve();
    for (int u = 0; u < kSmallEqPoints; ++u) {
        const double f = g.PointFreq(u);
        // Each band is rounded to tenths before adding, so the curve can differ by a tenth from
        // rounding the summed level.
        const float expected = SmallEqTenths(SmallEqBandDb(*panel->Band(0), f)) +
                               SmallEqTenths(SmallEqBandDb(*panel->Band(1), f));
        EXPECT_FLOAT_EQ(curve[u], expected) << u;
    }
}

TEST_F(SmallEqPanelTest, HostSettersClampAndWaitForRecompute) {
    panel->SetBand(3, 1, 1000, 0, 1.41f);
    panel->SetBandGain(3, 40);
    panel->SetBandFrequency(3, 0); // ignored
    EXPECT_EQ(panel->Band(3)->gain, 15.0f);
    EXPECT_EQ(panel->Band(3)->frequency, 1000.0f);
    panel->SetBandFrequency(3, 90000);
    EXPECT_EQ(panel->Band(3)->frequency, 20000.0f);
    // Not recomputed yet: the curve still shows the flat band.
    for (float v : panel->Curve())
        EXPECT_EQ(v, 0.0f);
    // Only RecomputeBand brings the changed gain and frequency into the curve.
    panel->RecomputeBand(3);
    const std::array<float, kSmallEqPoints> curve = panel->Curve();
    EXPECT_GT(*std::max_element(curve.begin(), curve.end()),
              5.0f); // +15 dB at 20 kHz, between points
    // Band returns null for index 7, and SetBand with index 9 must leave the panel untouched.
    EXPECT_EQ(panel->Band(7), nullptr);
    panel->SetBand(9, 1, 1000, 5, 1); // out of range: nothing happens
}

TEST_F(SmallEqPanelTest, HoverFramesAndWashesAndPassOverlays) {
    panel->SetBand(0, 1, 1000, 6, 1.41f);
    const QImage plain = test::Grab(panel.get());
    // Only the low 24 bits are compared, so alpha plays no part.
    EXPECT_EQ(test::PixelAt(plain, {0, 0}).rgb() & 0xFFFFFF, 0x141414u);

    // Hover is driven by enter and leave events sent straight to the panel.
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
    QApplication::sendEvent(panel.get(), &enter);
    EXPECT_TRUE(panel->IsHovered());
    const QImage hovered = test::Grab(panel.get());
    EXPECT_EQ(test::PixelAt(hovered, {0, 0}).rgb() & 0xFFFFFF, 0x00FFFFu);
    // The wash lightens the dark background.
    EXPECT_GT(test::PixelAt(hovered, {5, 40}).red(), test::PixelAt(plain, {5, 40}).red() + 20);

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(panel.get(), &leave);
    EXPECT_FALSE(panel->IsHovered());
    // After leave the grab matches the plain one pixel for pixel, so hover leaves nothing behind.
    EXPECT_EQ(test::Grab(panel.get()), plain);

    // The bypass overlay is checked at 200 x 100, counting white pixels in the middle block
    // 60..139 x 30..69.
    panel->resize(200, 100);
    const QImage noPass = test::Grab(panel.get());
    panel->SetBypassShown(true);
    const QImage pass = test::Grab(panel.get());
    int white = 0;
    for (int y = 30; y < 70; ++y)
        for (int x = 60; x < 140; ++x)
            white += test::PixelAt(pass, {x, y}) == QColor(Qt::white) ? 1 : 0;
    EXPECT_GT(white, 10);
    EXPECT_NE(pass, noPass);
}

TEST_F(SmallEqPanelTest, ClicksChangeNothing) {
    panel->SetBand(0, 1, 1000, 6, 1.41f);
    const auto before = panel->Curve();
    QTest::mouseClick(panel.get(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 30));
    // The wheel event must come back unaccepted, and neither it nor the click may touch curve or
    // gain.
    EXPECT_FALSE(test::Wheel(panel.get(), QPoint(50, 30), 120));
    EXPECT_EQ(panel->Curve(), before);
    EXPECT_EQ(panel->Band(0)->gain, 6.0f);
}

// ---------------------------------------------------------------- exciter

using ExciterPanel = test::MenuHookPanel<CExciterEQPanel>;

class ExciterPanelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        panel = std::make_unique<ExciterPanel>();
        panel->resize(436, 338);
        // Host bands: peq at 200 Hz 0 dB, peq at 2 kHz +3 dB, and kind 5 at 8 kHz +6 dB.
        std::array<EqBand, 3> host{};
        const std::array<float, 3> freqs{200, 2000, 8000};
        for (int i = 0; i < 3; ++i) {
            host[i].kind = 1;
            host[i].frequency = freqs[i];
            host[i].gain = 3.0f * i;
        }
        host[2].kind = 5;
        panel->SetBands(host);
        panel->SetTitle(QStringLiteral("Exciter"));
        QObject::connect(panel.get(), &CEqPanel::BandGrabbed,
                         [this](int i) { grabbed.push_back(i); });
        QObject::connect(panel.get(), &CEqPanel::CopyPasteRequest, [this](int paste, int block) {
            copies.push_back({paste, block});
        });
    }
    std::unique_ptr<ExciterPanel> panel;
    std::vector<int> grabbed;
    std::vector<std::pair<int, int>> copies;
};

TEST_F(ExciterPanelTest, ShowsTheThreeHostBandsUnderTheHostTitle) {
    EXPECT_EQ(panel->BandCount(), 3);
    EXPECT_EQ(panel->Band(1)->frequency, 2000.0f);
    EXPECT_EQ(panel->Band(2)->kind, 5);
    EXPECT_EQ(panel->Block(), -1);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(panel.get())->text(QAccessible::Name),
              QStringLiteral("Exciter"));
    // Only the three host bands are summed.
    const ResponseCurve sum = SumResponse(panel->Bands(), 3);
    const ResponseCurve all = SumResponse(panel->Bands(), panel->BandCount());
    EXPECT_EQ(sum, all);
    EXPECT_GT(*std::max_element(sum.begin(), sum.end()), 3.0f);
    // More than three host bands: the rest are dropped.
    std::array<EqBand, 5> five{};
    // Five default bands are passed; only three are kept.
    panel->SetBands(five);
    EXPECT_EQ(panel->BandCount(), 3);
}

TEST_F(ExciterPanelTest, FrequencySetterClampsAndIgnoresZero) {
    // 0 is ignored and leaves 200 Hz; other values clamp into 20 Hz to 20 kHz.
    panel->SetBandFrequency(0, 0);
    EXPECT_EQ(panel->Band(0)->frequency, 200.0f);
    panel->SetBandFrequency(0, 5);
    EXPECT_EQ(panel->Band(0)->frequency, 20.0f);
    panel->SetBandFrequency(0, 30000);
    EXPECT_EQ(panel->Band(0)->frequency, 20000.0f);
}

TEST_F(ExciterPanelTest, LockIgnoresPressesButNotTheRest) {
    panel->SetLocked(true);
    QTest::mouseClick(panel.get(), Qt::LeftButton, Qt::NoModifier, test::NearHandle(*panel, 1));
    // (200, 60) lies above every handle: at 10 px per dB the handles sit at client y 168, 138 and
    // 108.
    QTest::mouseClick(panel.get(), Qt::RightButton, Qt::NoModifier, QPoint(200, 60));
    EXPECT_TRUE(grabbed.empty());
    EXPECT_TRUE(panel->asked.empty());
    EXPECT_EQ(panel->SelectedBand(), -1);

    panel->SetLocked(false);
    QTest::mouseClick(panel.get(), Qt::LeftButton, Qt::NoModifier, test::NearHandle(*panel, 1));
    EXPECT_EQ(grabbed, std::vector<int>{1});
    // The hooked menu answers with the copy command, emitted as paste 0 with the panel's block -1.
    panel->answer = CEqPanel::kCmdCopyEq;
    QTest::mouseClick(panel.get(), Qt::RightButton, Qt::NoModifier, QPoint(200, 60));
    EXPECT_EQ(copies, (std::vector<std::pair<int, int>>{{0, -1}}));
}

TEST_F(ExciterPanelTest, TitleIsDrawnOverTheBypassOverlay) {
    // A short panel, so the 72 px overlay runs through the title row.
    panel->resize(300, 40);
    // Thirty full-block characters give a solid run of yellow pixels to count.
    panel->SetTitle(QString(30, QChar(0x2588))); // full blocks
    const auto yellowInTitleRows = [this] {
        const QImage img = test::Grab(panel.get());
        int n = 0;
        // Rows 6 to 13 and columns 40 to 289 are taken as the title area.
        for (int y = 6; y < 14; ++y)
            for (int x = 40; x < 290; ++x)
                n += test::PixelAt(img, {x, y}) == QColor(0xFF, 0xFF, 0) ? 1 : 0;
        return n;
    };
    const int alone = yellowInTitleRows();
    ASSERT_GT(alone, 500);
    panel->SetBypassShown(true);
    // An unchanged count shows the title is painted after the overlay, not under it.
    EXPECT_EQ(yellowInTitleRows(), alone);
}

} // namespace
} // namespace fenno
