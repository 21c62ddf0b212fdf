// CDelayDlg against the simulated amplifier: clicks, typing, step buttons and marker drags on
// the page, and what reached the device.
#include "app/lang/apply_language.h"
#include "app/lang/language_table.h"
#include "protocol/channel_logic.h"
#include "protocol/eq_record.h"
#include "protocol/param_address.h"
#include "protocol/value_convert.h"
#include "protocol/value_kind.h"
#include "tests/support/caption_test_util.h"
#include "tests/support/page_rig.h"
#include "tests/support/page_test_util.h"
#include "ui/channels/delay/delay_page.h"
#include "ui/channels/delay/delay_panel.h"
#include "ui/channels/page_bar.h"
#include "ui/controls/control_id.h"
#include "ui/controls/image_button.h"
#include "ui/controls/image_slider.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <memory>

namespace fenno {
namespace {

using test::ApplyShippedTablesOnWalks;
using test::Ch;
using test::DrainedEqBand;
using test::DrainedPayloads;
using test::ExpectReachableControlsNamed;
using test::Hex;
using test::kPairedRoles;
using test::PageRig;
using test::ParamPayload;
using test::Prefix;
using test::SetStoreHost;
using test::ShowSettled;
using test::ToggleAction;

// The delay mode pair: 1.0, then 1.0 for the high-frequency mode and 0.0 for channel delay.
std::string ModePayload(int ch, int mode) {
    const ParamAddress a = OutputChannelParams(ch).delayMode;
    // Mode 0 yields 1.0 in the second word and every other mode 0.0, so a case can match the exact
    // bytes the page sends for either radio.
    return Hex({0x09, 0x00, a.module, a.index, 2}, {0x3F800000u, mode == 0 ? 0x3F800000u : 0u});
}

// Selecting everything first makes the typed text replace the box's contents, and Return commits
// it; focus stays on the box, which one test checks afterwards.
void Type(QLineEdit* box, const char* text) {
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, QString::fromUtf8(text));
    QTest::keyClick(box, Qt::Key_Return);
}

// Press on the row's marker and drag it to where its time reads `ms`.
void DragMarker(CDelayPanel* graph, int row, double ms) {
    // The press lands on the row's current time so the panel's hit test picks this row. The
    // halfway move gives the panel motion between press and target, and every point is rounded
    // because QTest takes integer positions.
    const DelayGraphGeometry g = graph->Geometry();
    const QPoint from(int(std::lround(g.MarkerCentreX(graph->RowValue(row)))),
                      int(std::lround(g.RowCentreY(row))));
    const QPoint to(int(std::lround(g.MarkerCentreX(ms))), from.y());
    QTest::mousePress(graph, Qt::LeftButton, {}, from);
    QTest::mouseMove(graph, (from + to) / 2);
    QTest::mouseMove(graph, to);
    QTest::mouseRelease(graph, Qt::LeftButton, {}, to);
}

class DelayPageTest : public ::testing::Test {
  public:
    // Every output channel starts alike, so each case only states what differs: its paired role,
    // switch value 0, 10.0 ms and mode 0. The page shows switch value 0 as switched on, and
    // clicking that switch sends 1. Page requests are recorded in opened instead of switching
    // pages.
    void SetUp() override {
        ASSERT_TRUE(rig.synced);
        PageHooks& h = rig.context.Hooks();
        h.openPage = [this](int page, int) { opened.push_back(page); };
        ApplyShippedTablesOnWalks(rig);
        for (int ch = 0; ch < kOutputChannels; ++ch) {
            Set(Ch(ch).role, kPairedRoles[size_t(ch)]);
            Set(Ch(ch).delaySwitch, 0);
            Set(Ch(ch).delayTime, 10.0);
            rig.dev.Cmd().SetDelayMode(ch, 0);
        }
    }

    // Writes go through the simulated device's command path, so values set before Open are what
    // the page loads.
    void Set(ParamAddress a, double value) { rig.dev.Cmd().SetParam(a.module, a.index, value); }

    // Links and language go into the shared context before the page is built, so the new page
    // starts from them.
    CDelayDlg& Open(LinkFlags links = {0, 0, 0}, int language = 0) {
        rig.context.SetLinks(links);
        rig.context.SetLanguage(language);
        page = std::make_unique<CDelayDlg>(rig.context);
        ShowSettled(*page, rig);
        return *page;
    }

    std::vector<std::string> Sent(ParamAddress a) { return DrainedPayloads(rig, a); }

    EqRecord DeviceBand(int block, int band) { return DrainedEqBand(rig, block, band); }

    // The page uses the rig's context; members are destroyed in reverse order, so page goes before
    // rig.
    PageRig rig;
    std::unique_ptr<CDelayDlg> page;
    std::vector<int> opened;
};

// ---- one row per behaviour: an action, then the last payload per address it must reach ----

struct ActionCase {
    const char* name;
    LinkFlags links;
    // Runs on the fixture before the page opens, so the page loads what it sets.
    std::function<void(DelayPageTest&)> setup;
    std::function<void(CDelayDlg&)> act;
    // The last payload each address must hold once the action is done.
    test::LastPayloads reaches;
    // Addresses the case expects the action to leave alone, such as a neighbouring or linked
    // channel.
    std::vector<ParamAddress> silent;
};

// Traces: stepping up from 10.0 ms sends 10.1, and a NaN stored time steps from the 1.5 ms bottom
// to 1.6. Typed 0.5 and 250 clamp to 1.5 and 100.0. Stepping down at 1.5 sends nothing, as does
// dragging a row whose switch value is 1, which is off.
std::vector<ActionCase> ActionCases() {
    const LinkFlags all{1, 1, 1}, none{0, 0, 0};
    return {
        {"SwitchOffAppliesToItsChannelOnly",
         all,
         {},
         [](CDelayDlg& p) { QTest::mouseClick(p.Switch(0), Qt::LeftButton); },
         {{Ch(0).delaySwitch, ParamPayload(Ch(0).delaySwitch, 1)}},
         {Ch(3).delaySwitch}},
        {"SwitchOnByAssistiveToggle",
         none,
         [](DelayPageTest& t) { t.Set(Ch(2).delaySwitch, 1); },
         [](CDelayDlg& p) { ToggleAction(p.Switch(2)); },
         {{Ch(2).delaySwitch, ParamPayload(Ch(2).delaySwitch, 0)}},
         {Ch(1).delaySwitch}},
        // Each row is its own channel on this page, linked or not.
        {"ChannelModeReachesItsRowOnlyWhenLinked",
         all,
         {},
         [](CDelayDlg& p) { QTest::mouseClick(p.ModeRadio(3, 1), Qt::LeftButton); },
         {{Ch(3).delayMode, ModePayload(3, 1)}},
         {Ch(0).delayMode, Ch(1).delayMode, Ch(4).delayMode}},
        {"ModeWithoutLinkReachesOnlyItsChannel",
         none,
         [](DelayPageTest& t) { t.rig.dev.Cmd().SetDelayMode(3, 1); },
         [](CDelayDlg& p) { QTest::mouseClick(p.ModeRadio(3, 0), Qt::LeftButton); },
         {{Ch(3).delayMode, ModePayload(3, 0)}},
         {Ch(0).delayMode}},
        {"TypedDelaySendsMilliseconds",
         all,
         {},
         [](CDelayDlg& p) { Type(p.DelayBox(1), "12.3ms"); },
         {{Ch(1).delayTime, ParamPayload(Ch(1).delayTime, 12.3)}},
         {Ch(2).delayTime}},
        {"TypedBelowTheRangeSendsTheMinimum",
         none,
         {},
         [](CDelayDlg& p) { Type(p.DelayBox(5), "0.5"); },
         {{Ch(5).delayTime, ParamPayload(Ch(5).delayTime, 1.5)}},
         {}},
        {"TypedAboveTheRangeSendsTheMaximum",
         none,
         {},
         [](CDelayDlg& p) { Type(p.DelayBox(7), "250"); },
         {{Ch(7).delayTime, ParamPayload(Ch(7).delayTime, 100.0)}},
         {}},
        {"TypedNanIsRejected",
         none,
         {},
         [](CDelayDlg& p) { Type(p.DelayBox(0), "nan"); },
         {},
         {Ch(0).delayTime}},
        {"StepUpAddsATenth",
         none,
         {},
         [](CDelayDlg& p) { QTest::mouseClick(p.SpinButton(6, 1), Qt::LeftButton); },
         {{Ch(6).delayTime, ParamPayload(Ch(6).delayTime, 10.1)}},
         {}},
        {"StepDownAtTheMinimumSendsNothing",
         none,
         [](DelayPageTest& t) { t.Set(Ch(6).delayTime, 1.5); },
         [](CDelayDlg& p) { QTest::mouseClick(p.SpinButton(6, 0), Qt::LeftButton); },
         {},
         {Ch(6).delayTime}},
        // A corrupt stored time steps from the range's bottom, not from NaN.
        {"StepFromACorruptTime",
         none,
         [](DelayPageTest& t) { t.Set(Ch(2).delayTime, std::nan("")); },
         [](CDelayDlg& p) { QTest::mouseClick(p.SpinButton(2, 1), Qt::LeftButton); },
         {{Ch(2).delayTime, ParamPayload(Ch(2).delayTime, 1.6)}},
         {}},
        {"MarkerDragSendsTheDraggedTime",
         all,
         {},
         [](CDelayDlg& p) { DragMarker(p.Graph(), 4, 50.0); },
         {{Ch(4).delayTime, ParamPayload(Ch(4).delayTime, 50.0)}},
         {Ch(3).delayTime, Ch(5).delayTime}},
        {"MarkerDragPastTheEndStopsAtTheMaximum",
         none,
         {},
         [](CDelayDlg& p) { DragMarker(p.Graph(), 1, 200.0); },
         {{Ch(1).delayTime, ParamPayload(Ch(1).delayTime, 100.0)}},
         {}},
        {"MarkerOfASwitchedOffRowStays",
         none,
         [](DelayPageTest& t) { t.Set(Ch(4).delaySwitch, 1); },
         [](CDelayDlg& p) { DragMarker(p.Graph(), 4, 50.0); },
         {},
         {Ch(4).delayTime}},
    };
}

// Each table row gets a fresh fixture, so rig state never carries from one case to the next.
class DelayPageActions : public DelayPageTest, public ::testing::WithParamInterface<ActionCase> {};

TEST_P(DelayPageActions, ReachTheDevice) {
    const ActionCase& c = GetParam();
    // Setup runs before Open so the page loads the prepared values when it is built.
    if (c.setup) c.setup(*this);
    CDelayDlg& p = Open(c.links);
    c.act(p);
    test::ExpectLastPayloads(rig, c.reaches, c.silent);
}

// Each instance is named after its case, so a failure reports the behaviour; the names are plain
// identifiers, as gtest requires.
INSTANTIATE_TEST_SUITE_P(Table, DelayPageActions, ::testing::ValuesIn(ActionCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- behaviours that need more than the last payload ----

TEST_F(DelayPageTest, TypedTextsAreWrittenBackInRange) {
    // The pairs share box 0 and run in order. 0.5 shows 1.5ms and 250 shows 100.0ms. nan is
    // rejected and leaves 100.0ms standing, and 33.33 comes back as 33.3ms. The box keeps focus
    // after each commit.
    CDelayDlg& p = Open();
    for (auto [typed, shown] : {std::pair{"0.5", "1.5ms"}, std::pair{"250", "100.0ms"},
                                std::pair{"nan", "100.0ms"}, std::pair{"33.33", "33.3ms"}}) {
        SCOPED_TRACE(typed);
        Type(p.DelayBox(0), typed);
        EXPECT_EQ(p.DelayBox(0)->text(), shown);
        EXPECT_TRUE(p.DelayBox(0)->hasFocus());
    }
    // The graph's row holds the same 333 tenths through TenthsToDelay, so box and marker agree.
    EXPECT_DOUBLE_EQ(p.Graph()->RowValue(0), double(TenthsToDelay(333)));
}

TEST_F(DelayPageTest, SplitSliderRewritesOneChannelsFilters) {
    // With every link on, only channel 0's split moves; the linked channel's filter in block 10
    // stays at 500 Hz.
    CDelayDlg& p = Open({1, 1, 1});
    p.Split(0)->setFocus();
    // Twenty-five steps cover the whole 0..25 split range that the hostile-image test holds the
    // slider to, so it ends at its top, shown as 3000Hz.
    for (int i = 0; i < 25; ++i)
        QTest::keyClick(p.Split(0), Qt::Key_Right);
    EXPECT_EQ(p.SplitValue(0)->text(), "3000Hz");
    // After the move, band 13 of block 7 has type 3 at 3000 Hz and band 14 type 2 at 3500 Hz.
    const EqRecord hp = DeviceBand(7, 13), lp = DeviceBand(7, 14);
    EXPECT_EQ(hp.type, 3);
    EXPECT_EQ(hp.freqHz, 3000);
    EXPECT_EQ(lp.type, 2);
    EXPECT_EQ(lp.freqHz, 3500);
    EXPECT_EQ(DeviceBand(10, 13).freqHz, 500) << "the linked channel keeps its split";
    // Channel delay turns both filters flat at the same split.
    QTest::mouseClick(p.ModeRadio(0, 1), Qt::LeftButton);
    EXPECT_EQ(DeviceBand(7, 13).type, 1);
    EXPECT_EQ(DeviceBand(7, 13).freqHz, 3000);
}

// The expected enabled state of the two mode radios, of the split slider with its label, and of
// the time box, spin and graph row.
struct EnablingCase {
    const char* name;
    bool on;
    int mode;
    bool radios, split, time;
};

TEST_F(DelayPageTest, SwitchAndModeEnableTheRowsControls) {
    CDelayDlg& p = Open();
    const EnablingCase cases[] = {
        {"OnHighFreq", true, 0, true, true, true},
        {"OnChannel", true, 1, true, false, true},
        {"Off", false, 0, false, false, false},
    };
    // The cases run in order on row 2, each starting from the state the one before left. The
    // switch is clicked only when its state differs, and a mode radio only while the row is on,
    // because the radios are disabled when it is off.
    for (const EnablingCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (p.Switch(2)->isChecked() != c.on) QTest::mouseClick(p.Switch(2), Qt::LeftButton);
        if (c.on) QTest::mouseClick(p.ModeRadio(2, c.mode), Qt::LeftButton);
        EXPECT_EQ(p.ModeRadio(2, 0)->isEnabled(), c.radios);
        EXPECT_EQ(p.ModeRadio(2, 1)->isEnabled(), c.radios);
        EXPECT_EQ(p.Split(2)->isSliderEnabled(), c.split);
        EXPECT_EQ(p.SplitValue(2)->isEnabled(), c.split);
        EXPECT_EQ(p.DelayBox(2)->isEnabled(), c.time);
        EXPECT_EQ(p.Spin(2)->isEnabled(), c.time);
        EXPECT_EQ(p.Graph()->RowEnabled(2), c.time);
        EXPECT_TRUE(p.Switch(3)->isChecked()) << "other rows keep their state";
    }
}

TEST_F(DelayPageTest, LinkedRowsKeepTheirOwnMode) {
    // With all links on, a mode click on row 0 still leaves rows 1 and 3 on the first radio and
    // channel 3's stored mode at 0.
    CDelayDlg& p = Open({1, 1, 1});
    QTest::mouseClick(p.ModeRadio(0, 1), Qt::LeftButton);
    EXPECT_TRUE(p.ModeRadio(0, 1)->isChecked());
    EXPECT_TRUE(p.ModeRadio(3, 0)->isChecked());
    EXPECT_EQ(rig.dev.Store().delayMode[3], 0);
    EXPECT_TRUE(p.ModeRadio(1, 0)->isChecked());
}

TEST_F(DelayPageTest, RowsLoadFromTheStoresOnOpenAndRefresh) {
    // Set and drained before opening, so the first load sees them. Switch value 1 shows unchecked
    // and disables the box, mode 1 checks the second radio, and split position 5 reads 1000Hz.
    Set(Ch(5).delayTime, 33.3);
    Set(Ch(5).delaySwitch, 1);
    rig.dev.Cmd().SetDelayMode(5, 1);
    rig.dev.Cmd().SetDelaySplit(5, 5);
    rig.Drain();
    CDelayDlg& p = Open();
    EXPECT_EQ(p.DelayBox(5)->text(), "33.3ms");
    EXPECT_NEAR(p.Graph()->RowValue(5), 33.3, 1e-4);
    EXPECT_FALSE(p.Switch(5)->isChecked());
    EXPECT_TRUE(p.ModeRadio(5, 1)->isChecked());
    EXPECT_EQ(p.Split(5)->getPos(), 5);
    EXPECT_EQ(p.SplitValue(5)->text(), "1000Hz");
    EXPECT_FALSE(p.DelayBox(5)->isEnabled());

    // RefreshFromStore reloads the row from these writes: 80.0ms, with the box enabled again
    // because switch value 0 is on.
    Set(Ch(5).delayTime, 80.0);
    Set(Ch(5).delaySwitch, 0);
    p.RefreshFromStore();
    EXPECT_EQ(p.DelayBox(5)->text(), "80.0ms");
    EXPECT_TRUE(p.DelayBox(5)->isEnabled());
}

// A drag that began while the graph was wide ends quietly once it is too narrow to map.
TEST_F(DelayPageTest, NarrowGraphIgnoresDrags) {
    // The press catches row 0's marker at 10 ms. The graph then shrinks to the sum of its insets,
    // leaving no plot, and processEvents lets the resize land before the geometry is checked.
    CDelayDlg& p = Open();
    CDelayPanel* graph = p.Graph();
    const DelayGraphGeometry g = graph->Geometry();
    const QPoint on(int(std::lround(g.MarkerCentreX(10.0))), int(std::lround(g.RowCentreY(0))));
    QTest::mousePress(graph, Qt::LeftButton, {}, on);
    ASSERT_EQ(graph->DraggedRow(), 0);
    graph->setFixedWidth(kDelayInsetLeft + kDelayInsetRight);
    QApplication::processEvents();
    ASSERT_TRUE(graph->Geometry().IsEmpty());
    // Moves just beside and far past the widget, then the release, must all fall through: the box
    // keeps 10.0ms and channel 0's time gets no payload.
    QTest::mouseMove(graph, on + QPoint(10, 0));
    QTest::mouseMove(graph, QPoint(500, on.y()));
    QTest::mouseRelease(graph, Qt::LeftButton, {}, QPoint(500, on.y()));
    EXPECT_EQ(p.DelayBox(0)->text(), "10.0ms");
    EXPECT_TRUE(Sent(Ch(0).delayTime).empty());
    graph->grab(); // paints without dividing by the missing width
}

TEST_F(DelayPageTest, WheelOverThePageStepsTheFocusedDelayBox) {
    // The wheel goes to the page at the graph's centre, not to the box. Its 240 angle delta is two
    // 120-unit notches, and 10.0 ms rising to 10.2 shows one tenth per notch reaching the focused
    // box.
    CDelayDlg& p = Open();
    p.DelayBox(3)->setFocus();
    const QPoint at = p.Graph()->mapTo(&p, p.Graph()->rect().center());
    QWheelEvent wheel(at, p.mapToGlobal(at), {}, {0, 240}, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&p, &wheel);
    EXPECT_EQ(p.DelayBox(3)->text(), "10.2ms");
    const std::vector<std::string> sent = Sent(Ch(3).delayTime);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back(), ParamPayload(Ch(3).delayTime, 10.2));
}

// ---- bar, language, accessibility ----

TEST_F(DelayPageTest, PageBarLeadsToTheCompressorAndOutputPages) {
    // Button 1074 is selected on this page. 1075 opens the compressor page, and the channel button
    // at index 4 opens the output page and makes channel 4 current.
    CDelayDlg& p = Open();
    COutputPageBar* bar = p.PageBar();
    EXPECT_TRUE(bar->Button(kPageButton1074Id)->isSelected());
    QTest::mouseClick(bar->Button(kPageButton1075Id), Qt::LeftButton);
    QTest::mouseClick(bar->Button(kChannelButtonIds[4]), Qt::LeftButton);
    EXPECT_EQ(opened, (std::vector<int>{kCompressorPage, kOutputPage}));
    EXPECT_EQ(rig.context.OutputChannel(), 4);
}

struct CaptionCase {
    int language;
    const char* delayButton;
    const char* rowLabel;
    const char* highFreq;
    const char* switchName;
};

TEST_F(DelayPageTest, CaptionsAndNamesInBothLanguages) {
    // Both languages are applied to the same open page: the context is switched first, then the
    // page walks its captions. The English high-frequency caption ends in a space.
    CDelayDlg& p = Open();
    for (const CaptionCase& c : {CaptionCase{0, "延时", "通道3", "高频延时", "通道3 开关"},
                                 CaptionCase{1, "Delay", "CH 3", "High Freq ", "CH 3 ON"}}) {
        SCOPED_TRACE(c.language);
        rig.context.SetLanguage(c.language);
        p.ApplyLanguage(c.language);
        EXPECT_EQ(p.PageBar()->Button(kPageButton1074Id)->text(), QString::fromUtf8(c.delayButton));
        EXPECT_EQ(p.RowLabel(2)->text(), QString::fromUtf8(c.rowLabel));
        EXPECT_EQ(p.ModeRadio(2, 0)->text(), QString::fromUtf8(c.highFreq));
        EXPECT_EQ(p.Switch(2)->accessibleName(), QString::fromUtf8(c.switchName));
        EXPECT_EQ(p.DelayBox(2)->text(), "10.0ms") << "the caption walk leaves values alone";
        ExpectReachableControlsNamed(&p, "");
    }
}

// Values from a device or a file may be anything; every row still shows a time in range.
TEST_F(DelayPageTest, HostileImageKeepsEveryRowInRange) {
    // Every channel gets the same hostile time and switch value, plus mode 7, which neither radio
    // stands for. After the refresh each row must show a time from 1.5 to 100 ms and box text that
    // parses to at least the minimum tenths. The second mode radio must be checked and the split
    // position stay within 0..25.
    CDelayDlg& p = Open();
    ParamStore& s = rig.dev.Store();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (double v : {nan, 1e30, -1e30, std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(v);
        for (int ch = 0; ch < kOutputChannels; ++ch) {
            SetStoreHost(s, Ch(ch).delayTime, v);
            SetStoreHost(s, Ch(ch).delaySwitch, v);
            s.delayMode[size_t(ch)] = 7;
        }
        p.RefreshFromStore();
        for (int row = 0; row < kDelayRows; ++row) {
            const double ms = p.Graph()->RowValue(row);
            EXPECT_TRUE(ms >= 1.5 - 1e-6 && ms <= 100.0) << row;
            // Text that fails to parse maps to -1, below any minimum, so unreadable box text fails
            // the check.
            const int tenths = TypedDelayTenths(p.DelayBox(row)->text().toStdString()).value_or(-1);
            EXPECT_GE(tenths, kDelayPageTenths.min) << row;
            EXPECT_TRUE(p.ModeRadio(row, 1)->isChecked()) << row;
            EXPECT_GE(p.Split(row)->getPos(), 0);
            EXPECT_LE(p.Split(row)->getPos(), 25);
        }
        // Painting must also cope with these values.
        p.Graph()->grab();
    }
}

} // namespace
} // namespace fenno
