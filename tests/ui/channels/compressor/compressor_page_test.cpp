// CCompDlg against the simulated amplifier: drags, keys and clicks on the page, and the
// compressor blocks and switches that reached the device.
#include "app/lang/apply_language.h"
#include "app/lang/language_table.h"
#include "protocol/channel_logic.h"
#include "protocol/param_address.h"
#include "protocol/value_convert.h"
#include "tests/support/caption_test_util.h"
#include "tests/support/page_rig.h"
#include "tests/support/page_test_util.h"
#include "ui/channels/compressor/compress_panel.h"
#include "ui/channels/compressor/compressor_page.h"
#include "ui/channels/page_bar.h"
#include "ui/controls/control_id.h"
#include "ui/controls/image_button.h"
#include "ui/controls/image_slider.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTest>
#include <QWheelEvent>
#include <cmath>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <memory>

namespace fenno {
namespace {

using test::ApplyShippedTablesOnWalks;
using test::DragExactly;
using test::DrainedPayloads;
using test::ExpectReachableControlsNamed;
using test::kPairedRoles;
using test::PageRig;
using test::PayloadWord;
using test::Prefix;
using test::ShowSettled;
using test::ToggleAction;
using test::WordFloat;

// Each test starts from a synced rig. openPage calls are recorded in order. Every output channel
// gets the role from kPairedRoles, so link behaviour depends on those roles.
class CompPageTest : public ::testing::Test {
  public:
    void SetUp() override {
        ASSERT_TRUE(rig.synced);
        PageHooks& h = rig.context.Hooks();
        // Only the page number is kept; the second argument is ignored.
        h.openPage = [this](int page, int) { opened.push_back(page); };
        ApplyShippedTablesOnWalks(rig);
        for (int ch = 0; ch < kOutputChannels; ++ch)
            Set(OutputChannelParams(ch).role, kPairedRoles[ch]);
    }

    // Writes through the device command interface, not through the page, so it sets up state the
    // page has to pick up.
    void Set(ParamAddress a, double value) { rig.dev.Cmd().SetParam(a.module, a.index, value); }
    void SetComp(int ch, float t, float r, float a, float rl) {
        rig.dev.Cmd().SetChannelCompressor(ch, t, r, a, rl);
    }

    // Links, output channel and language are set on the context before the page is built, so the
    // page reads them at construction.
    CCompDlg& Open(int channel = 0, LinkFlags links = {0, 0, 0}, int language = 0) {
        rig.context.SetLinks(links);
        rig.context.SetOutputChannel(channel);
        rig.context.SetLanguage(language);
        // The page keeps its own target channel; the output page's is set apart to show that.
        page = std::make_unique<CCompDlg>(rig.context, nullptr, std::make_shared<int>(channel));
        ShowSettled(*page, rig);
        return *page;
    }

    // Drains the rig, then returns every payload sent to that address.
    std::vector<std::string> Sent(ParamAddress a) { return DrainedPayloads(rig, a); }

    PageRig rig;
    std::unique_ptr<CCompDlg> page;
    std::vector<int> opened;
};

// The block the device must get for these four values (the words a compressor is made of).
void ExpectBlock(const std::string& hex, const CompressorValues& v) {
    EXPECT_FLOAT_EQ(WordFloat(hex, 0), v.threshold);
    EXPECT_FLOAT_EQ(WordFloat(hex, 2), 1.0f - 1.0f / v.ratio);
    EXPECT_NEAR(WordFloat(hex, 5), 1.0 - std::exp(-1.0 / (v.attackMs * 48.0)), 1e-6);
    EXPECT_NEAR(WordFloat(hex, 6), 1.0 - std::exp(-1.0 / (v.releaseMs * 48.0)), 1e-6);
}

// ---- one row per behaviour: an action, then the blocks and switches it must send ----

struct ActionCase {
    const char* name;
    int channel;
    LinkFlags links;
    // Optional. It runs before Open, so the page sees these values from the start.
    std::function<void(CompPageTest&)> setup;
    // Runs on the opened page. Its sends are what the expectations below inspect.
    std::function<void(CompPageTest&, CCompDlg&)> act;
    std::vector<std::pair<int, CompressorValues>> blocks; // channel, last block
    std::vector<std::pair<int, int>> switches;            // channel, last index 28 value
    std::vector<int> silent;                              // channels that get neither
};

std::vector<ActionCase> ActionCases() {
    const LinkFlags all{1, 1, 1}, none{0, 0, 0};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    return {
        // The page once sent its own default positions for the three sliders not moved.
        {"RatioKeepsTheChannelsOtherValues",
         2,
         none,
         [](CompPageTest& t) { t.SetComp(2, -20, 4.0f, 30, 500); },
         [](CompPageTest&, CCompDlg& p) { DragExactly(p.Slider(1), 25); },
         {{2, {-20, 2.5f, 30, 500}}},
         {},
         {1}},
        {"ChannelChangeThenAttackSendsTheNewChannelsValues",
         0,
         none,
         [](CompPageTest& t) {
             // Channels 0 and 5 differ in all four values, so the sent block shows whose values
             // were used.
             t.SetComp(0, -10, 2.0f, 10, 100);
             t.SetComp(5, -40, 8.0f, 50, 800);
         },
         [](CompPageTest&, CCompDlg& p) {
             // Five Down presses move the selection from channel 0 to channel 5. The attack drag
             // must then combine channel 5's other three values with 20 ms.
             p.ChannelList()->setFocus();
             for (int i = 0; i < 5; ++i)
                 QTest::keyClick(p.ChannelList(), Qt::Key_Down);
             DragExactly(p.Slider(2), 20);
         },
         {{5, {-40, 8.0f, 20, 800}}},
         {},
         {0}},
        {"RefreshLoadsValuesReplacedUnderThePage",
         0,
         none,
         {},
         [](CompPageTest& t, CCompDlg& p) {
             // The values change under the open page and RefreshFromStore reloads them. Drain and
             // ClearJournal then drop everything sent so far, so only the key press's block is
             // checked: threshold -33 becomes -32.
             t.SetComp(0, -33, 3.0f, 40, 600);
             p.RefreshFromStore();
             t.rig.Drain();
             t.rig.ClearJournal();
             QTest::keyClick(p.Slider(0), Qt::Key_Right);
         },
         {{0, {-32, 3.0f, 40, 600}}},
         {},
         {3}},
        // Stored times read back as 99.997 ms and the like: rounded, not cut.
        {"StoredTimesAreRoundedToWholeMs",
         0,
         none,
         [](CompPageTest& t) { t.SetComp(0, -12, 2.0f, 29.9996f, 449.9997f); },
         [](CompPageTest&, CCompDlg& p) { QTest::keyClick(p.Slider(0), Qt::Key_Left); },
         {{0, {-13, 2.0f, 30, 450}}},
         {},
         {}},
        // Linked or not, this page writes its target channel only.
        {"EditsReachTheTargetChannelOnly",
         0,
         all,
         [](CompPageTest& t) {
             // Channel 3 holds the same values as channel 0. Even with all links on, only channel
             // 0 gets release 200 lowered to 199.
             t.SetComp(0, -6, 1.5f, 5, 200);
             t.SetComp(3, -6, 1.5f, 5, 200);
         },
         [](CompPageTest&, CCompDlg& p) { QTest::keyClick(p.Slider(3), Qt::Key_Left); },
         {{0, {-6, 1.5f, 5, 199}}},
         {},
         {1, 2, 3, 4}},
        {"CorruptStoredValuesAreSentClamped",
         0,
         none,
         [nan](CompPageTest& t) {
             // Written straight into the store. The expected block shows the clamping: the NaN
             // threshold starts at -60 and one Right step gives -59. The ratio is capped at 30,
             // the attack raised to 1 ms and the release capped at 1000 ms.
             t.rig.dev.Store().compressor[0] = {nan, 1e9f, -5, 1e9f};
         },
         [](CompPageTest&, CCompDlg& p) { QTest::keyClick(p.Slider(0), Qt::Key_Right); },
         {{0, {-59, 30.0f, 1, 1000}}},
         {},
         {}},
        {"SwitchOffReachesTheTargetChannelOnly",
         0,
         all,
         [](CompPageTest& t) {
             // A stored 0 shows the switch as checked (on). The click turns it off and sends 1,
             // for channel 0 only.
             t.Set(OutputChannelParams(0).compressorSwitch, 0);
             t.Set(OutputChannelParams(3).compressorSwitch, 0);
         },
         [](CompPageTest&, CCompDlg& p) { QTest::mouseClick(p.Switch(), Qt::LeftButton); },
         {},
         {{0, 1}},
         {1, 2, 3}},
        {"SwitchOnByAssistiveToggleOnAnUnlinkedRole",
         4,
         all,
         [](CompPageTest& t) { t.Set(OutputChannelParams(4).compressorSwitch, 1); },
         [](CompPageTest&, CCompDlg& p) { ToggleAction(p.Switch()); },
         {},
         {{4, 0}},
         {0, 3, 5}},
    };
}

class CompPageActions : public CompPageTest, public ::testing::WithParamInterface<ActionCase> {};

// For each expected channel, the last block or switch payload is checked. Silent channels must get
// neither.
TEST_P(CompPageActions, ReachTheDevice) {
    const ActionCase& c = GetParam();
    if (c.setup) c.setup(*this);
    CCompDlg& p = Open(c.channel, c.links);
    c.act(*this, p);
    for (const auto& [ch, v] : c.blocks) {
        SCOPED_TRACE(ch);
        const std::vector<std::string> sent = Sent(OutputChannelParams(ch).compressor);
        ASSERT_FALSE(sent.empty());
        ExpectBlock(sent.back(), v);
    }
    for (const auto& [ch, v] : c.switches) {
        SCOPED_TRACE(ch);
        const std::vector<std::string> sent = Sent(OutputChannelParams(ch).compressorSwitch);
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(PayloadWord(sent.back(), 0), uint32_t(v));
    }
    for (int ch : c.silent) {
        EXPECT_TRUE(Sent(OutputChannelParams(ch).compressor).empty()) << ch;
        EXPECT_TRUE(Sent(OutputChannelParams(ch).compressorSwitch).empty()) << ch;
    }
}

// Each test is named after its case, so case names must stay valid test-name identifiers.
INSTANTIATE_TEST_SUITE_P(Table, CompPageActions, ::testing::ValuesIn(ActionCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- what the page shows ----

TEST_F(CompPageTest, OpensOnTheOutputChannelWithItsValuesAndSendsNothing) {
    // These are drained before the page opens, so any later "0900" payload would come from the
    // page itself.
    SetComp(3, -20, 4.0f, 30, 500);
    Set(OutputChannelParams(3).compressorSwitch, 0);
    rig.Drain();
    CCompDlg& p = Open(3);
    EXPECT_EQ(p.ChannelList()->currentIndex(), 3);
    // The ratio slider counts in tenths: position 40 shows 4.0:1.
    const std::array<int, 4> pos{-20, 40, 30, 500};
    const std::array<const char*, 4> texts{"-20dB", "4.0:1", "30ms", "500ms"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(p.Slider(i)->getPos(), pos[size_t(i)]) << i;
        EXPECT_EQ(p.Value(i)->text(), texts[size_t(i)]) << i;
    }
    EXPECT_TRUE(p.Switch()->isChecked());
    EXPECT_TRUE(p.Graph()->EnabledFlag());
    EXPECT_DOUBLE_EQ(p.Graph()->Params().threshold, -20);
    // inverseRatio is 1 divided by the ratio: 1/4 for 4:1.
    EXPECT_DOUBLE_EQ(p.Graph()->Params().inverseRatio, 0.25);
    // Choosing another channel only shows it; the output page keeps its own channel.
    p.ChannelList()->setCurrentIndex(6);
    EXPECT_EQ(p.Channel(), 6);
    EXPECT_EQ(rig.context.OutputChannel(), 3);
    EXPECT_TRUE(rig.Drain());
    // Choosing channel 6 in the list must not send any payload starting "0900".
    EXPECT_TRUE(rig.PayloadsStarting("0900").empty());
}

TEST_F(CompPageTest, ValueTextsAndCurveFollowTheSliders) {
    CCompDlg& p = Open(0);
    // Position 25 is 2.5:1 on the tenths scale.
    DragExactly(p.Slider(1), 25);
    EXPECT_EQ(p.Value(1)->text(), "2.5:1");
    EXPECT_DOUBLE_EQ(p.Graph()->Params().inverseRatio, 1 / 2.5);
    DragExactly(p.Slider(0), -45);
    EXPECT_EQ(p.Value(0)->text(), "-45dB");
    EXPECT_DOUBLE_EQ(p.Graph()->Params().threshold, -45);
    DragExactly(p.Slider(3), 1000);
    EXPECT_EQ(p.Value(3)->text(), "1000ms");
}

// Counts the pixels whose RGB matches, ignoring alpha.
int CountColour(const QImage& image, QRgb colour) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
    return n;
}

TEST_F(CompPageTest, OffOverlayWhileTheCompressorIsOff) {
    // A stored 1 means off: the switch shows unchecked and the graph is disabled.
    Set(OutputChannelParams(0).compressorSwitch, 1);
    rig.Drain();
    CCompDlg& p = Open(0);
    EXPECT_FALSE(p.Switch()->isChecked());
    EXPECT_FALSE(p.Graph()->EnabledFlag());
    const QRgb off = qRgb(0x00, 0x96, 0xFF);
    // The off overlay is painted in this colour while the compressor is off, and not at all after
    // the switch is clicked on.
    EXPECT_GT(CountColour(p.Graph()->grab().toImage(), off), 20);
    QTest::mouseClick(p.Switch(), Qt::LeftButton);
    EXPECT_TRUE(p.Graph()->EnabledFlag());
    EXPECT_EQ(CountColour(p.Graph()->grab().toImage(), off), 0);
}

TEST_F(CompPageTest, ThresholdDotSitsOnTheMappedPoint) {
    SetComp(0, 0, 1.0f, 10, 100);
    rig.Drain();
    CCompDlg& p = Open(0);
    const CompressorCurveGeometry g = p.Graph()->Geometry();
    const QImage image = p.Graph()->grab().toImage();
    const qreal dpr = image.devicePixelRatio();
    // The grab is in device pixels, so the mapped point is scaled by the device pixel ratio before
    // sampling the dot's colour.
    const QColor dot = image.pixelColor(int(g.XOfInput(0) * dpr), int(g.YOfOutput(0) * dpr));
    EXPECT_GT(dot.red(), 180);
    EXPECT_LT(dot.green(), 120);
    // Ratio 1:1 at 0 dB: the two segments lie on one line.
    const CurveShape s = g.Shape(p.Graph()->Params());
    const double slope1 = (s.points[2].y - s.points[1].y) / (s.points[2].x - s.points[1].x);
    const double slope2 = (s.points[3].y - s.points[2].y) / (s.points[3].x - s.points[2].x);
    EXPECT_NEAR(slope1, slope2, 0.02);
}

TEST_F(CompPageTest, WheelOverThePageTurnsTheFocusedSlider) {
    SetComp(0, -30, 2.0f, 10, 100);
    rig.Drain();
    CCompDlg& p = Open(0);
    p.Slider(2)->setFocus();
    // The wheel event is sent to the page, at the graph's centre mapped into page coordinates. The
    // focused attack slider must then move.
    const QPoint at = p.Graph()->rect().center();
    // What reaches the page when the graph under the pointer passes the turn on.
    const QPoint onPage = p.Graph()->mapTo(&p, at);
    QWheelEvent wheel(onPage, p.mapToGlobal(onPage), {}, {0, 120}, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&p, &wheel);
    EXPECT_NE(p.Slider(2)->getPos(), 10);
    const std::vector<std::string> sent = Sent(OutputChannelParams(0).compressor);
    ASSERT_FALSE(sent.empty());
    // The sent block keeps the other three values and carries the attack position the wheel
    // produced.
    ExpectBlock(sent.back(), {-30, 2.0f, float(p.Slider(2)->getPos()), 100});
}

// ---- bar, language, accessibility ----

TEST_F(CompPageTest, PageBarLeadsToTheDelayAndOutputPages) {
    CCompDlg& p = Open(1);
    COutputPageBar* bar = p.PageBar();
    // The compressor page's own button is shown selected.
    EXPECT_TRUE(bar->Button(kPageButton1075Id)->isSelected());
    QTest::mouseClick(bar->Button(kPageButton1074Id), Qt::LeftButton);
    QTest::mouseClick(bar->Button(kLocationButtonId), Qt::LeftButton);
    QTest::mouseClick(bar->Button(kChannelButtonIds[2]), Qt::LeftButton);
    // Pages open in click order: delay, then surround, then output. The channel button also moves
    // the context's output channel to 2.
    EXPECT_EQ(opened, (std::vector<int>{kDelayPage, kSurroundPage, kOutputPage}));
    EXPECT_EQ(rig.context.OutputChannel(), 2);
}

struct CaptionCase {
    int language;
    const char* delayButton;
    const char* locationButton;
    const char* firstChannel;
    const char* switchText;
};

TEST_F(CompPageTest, CaptionsInBothLanguages) {
    CCompDlg& p = Open(5);
    for (const CaptionCase& c : {CaptionCase{0, "延时", "声道定位", "通道1", "压限启用"},
                                 CaptionCase{1, "Delay", "Location", "CH 1", "Comp ON"}}) {
        SCOPED_TRACE(c.language);
        // The context language is set before ApplyLanguage, so captions taken from the context
        // agree with the page.
        rig.context.SetLanguage(c.language);
        p.ApplyLanguage(c.language);
        EXPECT_EQ(p.PageBar()->Button(kPageButton1074Id)->text(), QString::fromUtf8(c.delayButton));
        EXPECT_EQ(p.PageBar()->Button(kLocationButtonId)->text(),
                  QString::fromUtf8(c.locationButton));
        EXPECT_EQ(p.ChannelList()->itemText(0), QString::fromUtf8(c.firstChannel));
        // Refilling the channel list for the new language keeps channel 5 selected.
        EXPECT_EQ(p.ChannelList()->currentIndex(), 5) << "the refill keeps the selection";
        EXPECT_EQ(p.Switch()->text(), QString::fromUtf8(c.switchText));
        ExpectReachableControlsNamed<QComboBox>(&p, "");
    }
    EXPECT_EQ(p.Slider(1)->accessibleName(), "Ratio");
}

// Values from a device or a file may be anything; the page still shows them in range.
TEST_F(CompPageTest, HostileImageKeepsEveryControlInRange) {
    CCompDlg& p = Open(0);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // All NaN, all infinite, and huge values of mixed sign with negative infinity for the release.
    for (const CompressorValues& v :
         {CompressorValues{nan, nan, nan, nan}, CompressorValues{inf, inf, inf, inf},
          CompressorValues{-1e30f, -1e30f, 1e30f, -inf}}) {
        // Written straight into the store, bypassing the device, then reloaded by
        // RefreshFromStore.
        rig.dev.Store().compressor[0] = v;
        p.RefreshFromStore();
        for (int i = 0; i < 4; ++i) {
            EXPECT_GE(p.Slider(i)->getPos(), p.Slider(i)->minimum()) << i;
            EXPECT_LE(p.Slider(i)->getPos(), p.Slider(i)->maximum()) << i;
            EXPECT_FALSE(p.Value(i)->text().contains("nan", Qt::CaseInsensitive)) << i;
        }
        EXPECT_TRUE(std::isfinite(p.Graph()->Params().threshold));
        EXPECT_TRUE(std::isfinite(p.Graph()->Params().inverseRatio));
        // Grabbing forces a paint with these values, so drawing is exercised as well as the stored
        // numbers.
        p.Graph()->grab();
    }
}

} // namespace
} // namespace fenno
