// CDialogEfx against the simulated amplifier: keys, clicks and wheel turns on the page, and
// what reached the device.
#include "app/lang/apply_language.h"
#include "app/lang/language_table.h"
#include "protocol/eq_record.h"
#include "protocol/value_kind.h"
#include "tests/support/caption_test_util.h"
#include "tests/support/page_rig.h"
#include "tests/support/page_test_util.h"
#include "ui/controls/control_id.h"
#include "ui/controls/image_slider.h"
#include "ui/effects/echo_reverb_page.h"
#include "ui/effects/effect_graph_panel.h"
#include "ui/eq/eq_editor_group.h"
#include "ui/eq/eq_panel.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QWheelEvent>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <memory>

namespace fenno {
namespace {

using test::ApplyTableOnWalks;
using test::DrainedEqBand;
using test::ExpectReachableControlsNamed;
using test::ExpectSlidersInRange;
using test::Hex;
using test::PageRig;
using test::ParamPayload;
using test::SetStoreHost;
using test::ShowSettled;
using test::WordPayload;

// Fixture for the page tests. gtest builds a new one for each test, so each test gets its own
// simulated amplifier rig, a page that Open builds on demand, and a list of the pages the page
// asked to open.
class EfxPageTest : public ::testing::Test {
  public:
    void SetUp() override {
        // Every test relies on the rig having finished its first sync with the simulated device;
        // until then, the values the tests store and read back would not be the device's.
        ASSERT_TRUE(rig.synced);
        // Instead of switching pages, the hook only records each page number requested through the
        // context, which ReturnButtonOpensTheMusicPage then checks; the second argument is
        // ignored.
        rig.context.Hooks().openPage = [this](int page, int) { opened.push_back(page); };
    }

    Commands& Cmd() { return rig.dev.Cmd(); }
    // Goes through the device command path, so the page sees the value as if the amplifier had
    // reported it.
    void Set(ParamAddress a, double value) { Cmd().SetParam(a.module, a.index, value); }
    // Writes the host value straight into the device store with no command, which lets tests plant
    // NaN, infinity or huge numbers.
    void SetHost(ParamAddress a, double value) { SetStoreHost(rig.dev.Store(), a, value); }

    // The language is set on the context before the page is built, so the first captions are
    // already in it; assigning the new page destroys any page from an earlier Open in the same
    // test.
    CDialogEfx& Open(int unit, int language = 0) {
        rig.context.SetLanguage(language);
        page = std::make_unique<CDialogEfx>(rig.context, nullptr, unit);
        ShowSettled(*page, rig);
        return *page;
    }

    // Parameter writes to the echo and reverb modules, oldest first.
    std::vector<std::string> EffectPayloads() {
        EXPECT_TRUE(rig.Drain());
        // Echo-prefix writes all come before reverb-prefix writes, whatever order they were sent
        // in; send order is kept only within each prefix.
        std::vector<std::string> out = rig.PayloadsStarting("090002");
        for (const std::string& p : rig.PayloadsStarting("090003"))
            out.push_back(p);
        return out;
    }

    // Drains pending traffic, then reads one band of one EQ block as the simulated device holds
    // it.
    EqRecord DeviceBand(int block, int band) { return DrainedEqBand(rig, block, band); }

    PageRig rig;
    // Null until Open is called; each Open replaces it.
    std::unique_ptr<CDialogEfx> page;
    std::vector<int> opened;
};

// ---- one row per behaviour: stored values, one key on one slider, every payload in order ----

struct ActionCase {
    // Also used as the generated test name, so each entry must be unique and a valid identifier.
    const char* name;
    int unit;
    // Runs before the page opens, so the page starts from these stored values.
    std::function<void(EfxPageTest&)> setup;
    int row;
    Qt::Key key;
    // Every write expected, in EffectPayloads order; an extra or missing write fails the case.
    std::vector<std::string> payloads;
};

// Makes gtest print a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const ActionCase& c, std::ostream* os) {
    *os << c.name;
}

// Index 0 is echo A and 1 is echo B, matching the unit index passed to SetEchoRightPredelay and
// SetEchoRightDelay.
const EchoAddresses kEchoAParams = EchoParams(0), kEchoBParams = EchoParams(1);
const ReverbAddresses kRevA = ReverbParams(0), kRevB = ReverbParams(1);

// Each row stores values, opens one unit, presses one key on one slider and expects exactly the
// listed writes.
std::vector<ActionCase> ActionCases() {
    using R = CDialogEfx::Row;
    return {
        {"EchoALevelLandsOnEchoA",
         kEchoA,
         [](EfxPageTest& t) { t.Set(kEchoAParams.level, 40); },
         R::kLevel,
         Qt::Key_Right,
         {ParamPayload(2, 8, 41)}},
        {"EchoBLevelLandsOnEchoB",
         kEchoB,
         [](EfxPageTest& t) { t.Set(kEchoBParams.level, 40); },
         R::kLevel,
         Qt::Key_Right,
         {ParamPayload(2, 25, 41)}},
        {"EchoAPredelayIsSentAsMilliseconds",
         kEchoA,
         [](EfxPageTest& t) { t.Set(kEchoAParams.predelay, 20.0); },
         R::kPredelay,
         Qt::Key_Right,
         {ParamPayload(2, 9, 21.0)}},
        // 201 ms: right predelay 10 % = 20.1 ms = 965 samples; right delay -20 % = 160.8 ms.
        {"EchoBTimeResendsItsRightChannelAfterTheTime",
         kEchoB,
         [](EfxPageTest& t) {
             // Nonzero right-channel percentages force a time change to resend them: time, right
             // predelay percent, its sample count, right delay percent as a signed byte (0xEC is
             // -20), its sample count.
             t.Set(kEchoBParams.time, 200.0);
             t.Cmd().SetEchoRightPredelay(1, 10);
             t.Cmd().SetEchoRightDelay(1, -20);
         },
         R::kTime,
         Qt::Key_Right,
         {ParamPayload(2, 30, 201.0), WordPayload(2, 28, 10), WordPayload(2, 27, 965),
          WordPayload(2, 29, 0xEC), WordPayload(2, 32, 7718)}},
        {"EchoATimeResendsEchoARightChannel",
         kEchoA,
         [](EfxPageTest& t) {
             // Same steps as the echo B case, to show that the unit alone picks which addresses
             // are written.
             t.Set(kEchoAParams.time, 200.0);
             t.Cmd().SetEchoRightPredelay(0, 10);
             t.Cmd().SetEchoRightDelay(0, -20);
         },
         R::kTime,
         Qt::Key_Right,
         {ParamPayload(2, 13, 201.0), WordPayload(2, 11, 10), WordPayload(2, 10, 965),
          WordPayload(2, 12, 0xEC), WordPayload(2, 15, 7718)}},
        {"EchoARightPredelayReachesFiftyPercent",
         kEchoA,
         [](EfxPageTest& t) {
             // One step up from 49 reaches 50, the top of the right predelay range; the percent is
             // sent first, then the sample count derived from it.
             t.Set(kEchoAParams.time, 200.0);
             t.Cmd().SetEchoRightPredelay(0, 49);
         },
         R::kRightPredelay,
         Qt::Key_Right,
         {WordPayload(2, 11, 50), WordPayload(2, 10, 4800)}},
        {"EchoARightDelayReachesMinusFiftyPercent",
         kEchoA,
         [](EfxPageTest& t) {
             // One step down from -49 reaches -50, the bottom of the range; 0xCE is -50 as a
             // signed byte.
             t.Set(kEchoAParams.time, 200.0);
             t.Cmd().SetEchoRightDelay(0, -49);
         },
         R::kRightDelay,
         Qt::Key_Left,
         {WordPayload(2, 12, 0xCE), WordPayload(2, 15, 4800)}},
        {"EchoBRightPredelayLandsOnEchoB",
         kEchoB,
         [](EfxPageTest& t) {
             // One step up from 0 % gives 1 %, sent on echo B's own addresses.
             t.Set(kEchoBParams.time, 100.0);
             t.Cmd().SetEchoRightPredelay(1, 0);
         },
         R::kRightPredelay,
         Qt::Key_Right,
         {WordPayload(2, 28, 1), WordPayload(2, 27, 65)}},
        {"EchoBDecayGoesToBothDecayRows",
         kEchoB,
         [](EfxPageTest& t) { t.Set(kEchoBParams.decay, 48); },
         R::kDecay,
         Qt::Key_Right,
         {ParamPayload(2, 31, 49), ParamPayload(2, 33, 49)}},
        {"ReverbATimeGoesToBothTimeRows",
         kReverbA,
         [](EfxPageTest& t) { t.Set(kRevA.time, 56); },
         R::kTime,
         Qt::Key_Right,
         {ParamPayload(3, 10, 57), ParamPayload(3, 11, 57)}},
        {"ReverbBLevelLandsOnReverbB",
         kReverbB,
         [](EfxPageTest& t) { t.Set(kRevB.level, 32); },
         R::kLevel,
         Qt::Key_Left,
         {ParamPayload(3, 20, 31)}},
        {"ReverbBPredelayIsSentAsMilliseconds",
         kReverbB,
         [](EfxPageTest& t) { t.Set(kRevB.predelay, 36.0); },
         R::kPredelay,
         Qt::Key_Right,
         {ParamPayload(3, 21, 37.0)}},
    };
}

class EfxPageActions : public EfxPageTest, public ::testing::WithParamInterface<ActionCase> {};

TEST_P(EfxPageActions, ReachTheDeviceInOrder) {
    const ActionCase& c = GetParam();
    c.setup(*this);
    CDialogEfx& p = Open(c.unit);
    QTest::keyClick(p.Slider(c.row), c.key);
    EXPECT_EQ(EffectPayloads(), c.payloads);
}

// The generator turns each case's name into the test name, so names must be unique and use only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, EfxPageActions, ::testing::ValuesIn(ActionCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- what the page shows ----

struct TextCase {
    const char* name;
    int unit;
    std::function<void(EfxPageTest&)> setup;
    int row;
    const char* text;
};

TEST_F(EfxPageTest, ValueTextsFollowTheStoredValues) {
    using R = CDialogEfx::Row;
    // Reverb time runs from 40 ms at position 0 to 5000 ms at 100, 49.6 ms per step, so position 1
    // is 89.6 ms and shows as 90ms.
    const std::vector<TextCase> cases{
        {"ReverbTimeAtZero", kReverbA, [](EfxPageTest& t) { t.Set(kRevA.time, 0); }, R::kTime,
         "40ms"},
        {"ReverbTimeAtFull", kReverbA, [](EfxPageTest& t) { t.Set(kRevA.time, 100); }, R::kTime,
         "5000ms"},
        {"ReverbTimeRounded", kReverbB, [](EfxPageTest& t) { t.Set(kRevB.time, 1); }, R::kTime,
         "90ms"},
        {"EchoTimeInMs", kEchoA, [](EfxPageTest& t) { t.Set(kEchoAParams.time, 242.0); }, R::kTime,
         "242ms"},
        {"EchoPredelayInMs", kEchoB, [](EfxPageTest& t) { t.Set(kEchoBParams.predelay, 2.0); },
         R::kPredelay, "2ms"},
        {"RightDelayNegative", kEchoB, [](EfxPageTest& t) { t.Cmd().SetEchoRightDelay(1, -20); },
         R::kRightDelay, "-20%"},
        {"DecayPercent", kEchoA, [](EfxPageTest& t) { t.Set(kEchoAParams.decay, 48); }, R::kDecay,
         "48%"},
    };
    // Each case opens a new page in place of the last one, but values stored by earlier cases stay
    // in the same rig.
    for (const TextCase& c : cases) {
        c.setup(*this);
        CDialogEfx& p = Open(c.unit);
        EXPECT_EQ(p.Value(c.row)->text(), QString::fromUtf8(c.text)) << c.name;
    }
}

TEST_F(EfxPageTest, SwitchingToReverbHidesTheEchoRowsAndSetsTheRangeFirst) {
    Set(kEchoAParams.time, 242.0);
    Set(kRevA.time, 56);
    CDialogEfx& p = Open(kEchoA);
    CXBmpSlider* time = p.Slider(CDialogEfx::kTime);
    // Echo time uses 128..260 ms, while reverb time uses the position range 0..100.
    EXPECT_EQ(time->minimum(), 128);
    EXPECT_EQ(time->maximum(), 260);
    EXPECT_EQ(time->getPos(), 242);
    EXPECT_TRUE(p.EchoGraph()->isVisibleTo(&p));
    EXPECT_FALSE(p.ReverbGraph()->isVisibleTo(&p));

    // The range has to change before the position is set, since 56 is below the echo minimum of
    // 128 and would be clamped.
    p.SelectEffectUnit(kReverbA);
    EXPECT_EQ(time->minimum(), 0);
    EXPECT_EQ(time->maximum(), 100);
    EXPECT_EQ(time->getPos(), 56) << "a reverb time must not be clamped by the echo range";
    // Each row from kDecay to the end belongs to echo only, and its slider, caption and value must
    // all be hidden.
    for (int row = CDialogEfx::kDecay; row < CDialogEfx::kRowCount; ++row) {
        EXPECT_FALSE(p.Slider(row)->isVisibleTo(&p)) << row;
        EXPECT_FALSE(p.Caption(row)->isVisibleTo(&p)) << row;
        EXPECT_FALSE(p.Value(row)->isVisibleTo(&p)) << row;
    }
    EXPECT_FALSE(p.EchoGraph()->isVisibleTo(&p));
    EXPECT_TRUE(p.ReverbGraph()->isVisibleTo(&p));
    EXPECT_EQ(p.Caption(CDialogEfx::kTime)->text(), QString::fromUtf8("混响时长"));
    // Each unit edits its own EQ block: echo A 2, echo B 3, reverb A 4 and reverb B 5, as the
    // later tests also expect.
    EXPECT_EQ(p.EqGroup()->Block(), 4);

    p.SelectEffectUnit(kEchoB);
    EXPECT_TRUE(p.Slider(CDialogEfx::kRightDelay)->isVisibleTo(&p));
    EXPECT_EQ(p.EqGroup()->Block(), 3);
    // A unit number outside the four units leaves the shown unit unchanged.
    p.SelectEffectUnit(7);
    EXPECT_EQ(p.Unit(), kEchoB) << "no such unit";
}

// The two right-channel sliders show what their operations send.
TEST_F(EfxPageTest, RightChannelSlidersHaveTheRangesOfTheirOperations) {
    CDialogEfx& p = Open(kEchoA);
    EXPECT_EQ(p.Slider(CDialogEfx::kRightPredelay)->minimum(), 0);
    EXPECT_EQ(p.Slider(CDialogEfx::kRightPredelay)->maximum(), 50);
    EXPECT_EQ(p.Slider(CDialogEfx::kRightDelay)->minimum(), -50);
    EXPECT_EQ(p.Slider(CDialogEfx::kRightDelay)->maximum(), 50);
    // An accessible value set past the end stops at the end, and the end is what is sent.
    p.Slider(CDialogEfx::kRightDelay)->dragTo(-80);
    EXPECT_EQ(p.Value(CDialogEfx::kRightDelay)->text(), "-50%");
    ASSERT_TRUE(rig.Drain());
    EXPECT_EQ(rig.dev.Store().Host(2, 12), -50);
}

TEST_F(EfxPageTest, GraphsFollowTheSliders) {
    Set(kEchoBParams.time, 200.0);
    Cmd().SetEchoRightPredelay(1, 0);
    Cmd().SetEchoRightDelay(1, 0);
    CDialogEfx& p = Open(kEchoB);
    // With both right-channel values at 0, the echo graph has the direct bar and ten repeats; a
    // nonzero right delay adds ten right-channel bars, making 21.
    EXPECT_EQ(p.EchoGraph()->Bars().size(), 11u) << "no right channel: only the left bars";
    QTest::keyClick(p.Slider(CDialogEfx::kRightDelay), Qt::Key_Right);
    EXPECT_EQ(p.EchoGraph()->Values().rightTime, 1);
    EXPECT_EQ(p.EchoGraph()->Bars().size(), 21u);
    QTest::keyClick(p.Slider(CDialogEfx::kTime), Qt::Key_Left);
    EXPECT_EQ(p.EchoGraph()->Values().timeMs, 199);

    Set(kRevA.time, 99);
    p.SelectEffectUnit(kReverbA);
    // The reverb bar count is position / 2 + 1 in integer division: 99 gives 50 and 100 gives 51.
    EXPECT_EQ(p.ReverbGraph()->Bars().size(), 50u);
    QTest::keyClick(p.Slider(CDialogEfx::kTime), Qt::Key_Right);
    EXPECT_EQ(p.ReverbGraph()->Bars().size(), 51u);
}

// Values from a device or a file may be anything: sliders, texts and graphs stay in range, and
// the re-sent right-channel percentages are the held ones.
TEST_F(EfxPageTest, HostileValuesAreHeldBeforeTheyDriveAnything) {
    CDialogEfx& p = Open(kEchoA);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Each hostile value goes into every listed address at once, then both unit kinds are shown so
    // every slider's range gets checked.
    for (double v : {nan, inf, 1e30, -1e30}) {
        SCOPED_TRACE(v);
        for (ParamAddress a :
             {kEchoAParams.level, kEchoAParams.predelay, kEchoAParams.time, kEchoAParams.decay,
              kEchoAParams.rightPredelayPercent, kEchoAParams.rightDelayPercent,
              kEchoAParams.eqBypass, kRevA.level, kRevA.predelay, kRevA.time})
            SetHost(a, v);
        for (int unit : {kEchoA, kReverbA}) {
            p.SelectEffectUnit(unit);
            ExpectSlidersInRange(&p);
        }
        const ReverbGraphValues rv = p.ReverbGraph()->Values();
        EXPECT_EQ(rv.timePos, p.Slider(CDialogEfx::kTime)->getPos());
        const size_t bars = p.ReverbGraph()->Bars().size();
        // Only 1 or 51 bars are accepted, the counts at the two ends of the position range.
        EXPECT_TRUE(bars == 1u || bars == 51u) << bars;

        p.SelectEffectUnit(kEchoA);
        const EchoGraphValues ev = p.EchoGraph()->Values();
        // Clamped holds values to the slider ranges, so equality means the graph already holds
        // only in-range values.
        EXPECT_EQ(ev, ev.Clamped());
        EXPECT_EQ(ev.decay, p.Slider(CDialogEfx::kDecay)->getPos());
        EXPECT_EQ(ev.rightTime, p.Slider(CDialogEfx::kRightDelay)->getPos());

        rig.ClearJournal();
        CXBmpSlider* time = p.Slider(CDialogEfx::kTime);
        // Pressing away from the end the slider sits at ensures the position changes, so the time
        // is sent.
        QTest::keyClick(time, time->getPos() == time->maximum() ? Qt::Key_Left : Qt::Key_Right);
        const std::vector<std::string> sent = EffectPayloads();
        // A time change sends five writes: the time, then each right-channel percent followed by
        // its sample count, so indices 1 and 3 hold the percents.
        ASSERT_EQ(sent.size(), 5u);
        const int rp = p.Slider(CDialogEfx::kRightPredelay)->getPos();
        const int rt = p.Slider(CDialogEfx::kRightDelay)->getPos();
        EXPECT_EQ(sent[1], WordPayload(2, 11, uint32_t(rp)));
        // The right delay percent travels as one byte: -50 through the int8_t and uint8_t casts
        // becomes 206.
        EXPECT_EQ(sent[3], WordPayload(2, 12, uint32_t(uint8_t(int8_t(rt)))));
    }
}

// ---- the EQ and the page's commands ----

TEST_F(EfxPageTest, BypassTogglesTheUnitsOwnRow) {
    CDialogEfx& p = Open(kEchoB);
    EXPECT_FALSE(p.EqBypass());
    p.ToggleEqBypass();
    EXPECT_TRUE(p.EqBypass());
    EXPECT_TRUE(p.EqGroup()->Panel()->BypassShown());
    // One toggle sends exactly one write, 1 when bypass turns on and 0 when it turns off.
    EXPECT_EQ(EffectPayloads(), std::vector<std::string>{ParamPayload(2, 24, 1)});
    rig.ClearJournal();
    p.ToggleEqBypass();
    EXPECT_FALSE(p.EqGroup()->Panel()->BypassShown());
    EXPECT_EQ(EffectPayloads(), std::vector<std::string>{ParamPayload(2, 24, 0)});

    // Bypass is stored for reverb A before the switch, so the overlay has to be read again for the
    // newly shown unit.
    Set(kRevA.eqBypass, 1);
    p.SelectEffectUnit(kReverbA);
    EXPECT_TRUE(p.EqGroup()->Panel()->BypassShown()) << "the overlay follows the unit shown";
}

TEST_F(EfxPageTest, BandEditsGoToTheUnitsBlock) {
    // Band 0 of echo A's block 2 is captured here to prove that editing echo B leaves it alone.
    const EqRecord before = DeviceBand(2, 0);
    CDialogEfx& p = Open(kEchoB);
    CEqPanel* panel = p.EqGroup()->Panel();
    // Up keys change gain only when a band is selected and the panel has focus.
    p.EqGroup()->SelectBand(0);
    panel->setFocus();
    QTest::keyClick(panel, Qt::Key_Up);
    QTest::keyClick(panel, Qt::Key_Up);
    EXPECT_NEAR(DeviceBand(3, 0).gainDb, panel->Band(0)->gain, 0.05);
    EXPECT_NEAR(panel->Band(0)->gain, 0.4f, 0.05);
    EXPECT_EQ(DeviceBand(2, 0).gainDb, before.gainDb) << "echo A keeps its band";
}

TEST_F(EfxPageTest, ResetPutsTheUnitsBlockBack) {
    // Gives band 0 of reverb A's block 4 a gain of 6 dB at 1000 Hz before the page opens.
    Cmd().SetEqBand(4, 0, 1, 1000, 6.0f, 2.0f);
    CDialogEfx& p = Open(kReverbA);
    EXPECT_EQ(p.EqGroup()->Panel()->Band(0)->gain, 6.0f);
    p.EqGroup()->SelectBand(0);
    p.ResetEq();
    // Reset clears the band selection to -1 and puts band 0 back to 0 dB at 50 Hz, both on the
    // device and in the panel.
    EXPECT_EQ(p.EqGroup()->SelectedBand(), -1);
    EXPECT_EQ(DeviceBand(4, 0).gainDb, 0.0f);
    EXPECT_EQ(DeviceBand(4, 0).freqHz, 50);
    EXPECT_EQ(p.EqGroup()->Panel()->Band(0)->gain, 0.0f);
}

TEST_F(EfxPageTest, CopyOnOneUnitPastesOnAnother) {
    Cmd().SetEqBand(2, 3, 1, 700, -4.5f, 3.0f);
    CDialogEfx& p = Open(kEchoA);
    // Copy records its source block in the shared context, so a paste still works after the page
    // switches units.
    p.EqGroup()->Panel()->RunMenuCommand(CEqPanel::kCmdCopyEq);
    EXPECT_EQ(rig.context.CopiedEqBlock(), 2);
    p.SelectEffectUnit(kReverbB);
    p.EqGroup()->Panel()->RunMenuCommand(CEqPanel::kCmdPasteEq);
    const EqRecord pasted = DeviceBand(5, 3);
    EXPECT_EQ(pasted.freqHz, 700);
    EXPECT_FLOAT_EQ(pasted.gainDb, -4.5f);
    EXPECT_FLOAT_EQ(p.EqGroup()->Panel()->Band(3)->gain, -4.5f);
}

// ---- the way in and out ----

TEST_F(EfxPageTest, ReturnButtonOpensTheMusicPage) {
    CDialogEfx& p = Open(kReverbB);
    QTest::mouseClick(p.MusicButton(), Qt::LeftButton);
    EXPECT_EQ(opened, std::vector<int>{kMusicPage});
    // QRect::right() is left + width - 1, so a right edge at width - 3 leaves two pixel columns
    // free.
    EXPECT_EQ(p.MusicButton()->geometry().right(), p.width() - 3) << "2 px from the right";
    EXPECT_EQ(p.MusicButton()->geometry().top(), 2);
}

TEST_F(EfxPageTest, OpenedWithAUnitShowsIt) {
    CDialogEfx& p = Open(kEchoA);
    // OpenWith switches the unit and its EQ block, as SelectEffectUnit does.
    p.OpenWith(kReverbB);
    EXPECT_EQ(p.Unit(), kReverbB);
    EXPECT_EQ(p.EqGroup()->Block(), 5);
    p.OpenWith(9); // not a unit: the shown one stays
    EXPECT_EQ(p.Unit(), kReverbB);
}

TEST_F(EfxPageTest, TitlePictureByUnitAndLanguage) {
    // One image id per language for each unit, with units ordered reverb A, reverb B, echo A, echo
    // B; English titles are checked only for language 1.
    const std::array<std::array<int, 2>, 4> images{
        {{367, 407}, {393, 408}, {362, 403}, {391, 404}}};
    const std::array<const char*, 4> english{"Reverb A", "Reverb B", "Echo A", "Echo B"};
    CDialogEfx& p = Open(kEchoA);
    for (int language : {0, 1}) {
        p.ApplyLanguage(language);
        for (int unit = 0; unit < 4; ++unit) {
            p.SelectEffectUnit(unit);
            EXPECT_EQ(p.Title()->property("imageId").toInt(),
                      images[size_t(unit)][size_t(language)]);
            if (language == 1) {
                EXPECT_EQ(p.Title()->text(), english[size_t(unit)]);
            }
        }
    }
}

// Wheel turns over the page go to the focused slider.
TEST_F(EfxPageTest, WheelOverThePageMovesTheFocusedSlider) {
    Set(kRevB.level, 40);
    CDialogEfx& p = Open(kReverbB);
    CXBmpSlider* level = p.Slider(CDialogEfx::kLevel);
    level->setFocus();
    // The point is at the top middle of the page, away from the level slider, so the page itself
    // has to forward the wheel to the focused slider.
    const QPointF at(p.width() / 2.0, 4.0);
    // An angle delta of 120 is one standard wheel notch upward.
    QWheelEvent wheel(at, p.mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&p, &wheel);
    ASSERT_NE(level->getPos(), 40);
    // Exactly one write is expected, carrying the slider's new position.
    EXPECT_EQ(EffectPayloads(), std::vector<std::string>{ParamPayload(3, 20, level->getPos())});
}

// Every control a keyboard or screen-reader user can reach has a name, in both languages.
TEST_F(EfxPageTest, EveryInteractiveControlIsNamed) {
    CDialogEfx& p = Open(kEchoA);
    // One echo unit and one reverb unit cover both row sets; the label gives unit and language in
    // failure messages.
    for (int unit : {kEchoA, kReverbB}) {
        p.SelectEffectUnit(unit);
        for (int language : {0, 1}) {
            p.ApplyLanguage(language);
            ExpectReachableControlsNamed(&p, std::to_string(unit) + ' ' + std::to_string(language));
        }
    }
    p.SelectEffectUnit(kEchoA);
    p.ApplyLanguage(1);
    EXPECT_EQ(p.Slider(CDialogEfx::kRightPredelay)->accessibleName(), "R.CH Predelay");
    EXPECT_EQ(p.MusicButton()->accessibleName(), "Back");
    p.ApplyLanguage(0);
    EXPECT_EQ(p.Slider(CDialogEfx::kLevel)->accessibleName(), QString::fromUtf8("回声电平"));
}

// The caption table has the last word, and the names for assistive tools follow it.
TEST_F(EfxPageTest, CaptionTableReachesTheSliderRows) {
    // The table overrides only the right predelay caption, so the right delay row keeps its
    // built-in English text.
    const LanguageTable table = LanguageTable::Parse("[String]\nIDD421_1132=Right early\n");
    // Applied before Open, so the page's first captions already go through the table.
    ApplyTableOnWalks(rig, table);
    CDialogEfx& p = Open(kEchoB, 1);
    EXPECT_EQ(p.Caption(CDialogEfx::kRightPredelay)->text(), "Right early");
    EXPECT_EQ(p.Slider(CDialogEfx::kRightPredelay)->accessibleName(), "Right early");
    EXPECT_EQ(p.Caption(CDialogEfx::kRightDelay)->text(), "R.CH Delay");
}

TEST_F(EfxPageTest, ShippedTablesAgreeWithBuiltInCaptions) {
    for (int language : {0, 1}) {
        const LanguageTable table = test::ShippedTable(language);
        ApplyTableOnWalks(rig, table);
        CDialogEfx& p = Open(kEchoA, language);
        // Captions as shown while the shipped table is in force.
        std::vector<QString> shown;
        for (int row = 0; row < CDialogEfx::kRowCount; ++row)
            shown.push_back(p.Caption(row)->text());
        // With the caption hook cleared, ApplyLanguage leaves the built-in captions; matching them
        // shows that the shipped table changes nothing.
        rig.context.Hooks().applyCaptions = {};
        p.ApplyLanguage(language);
        for (int row = 0; row < CDialogEfx::kRowCount; ++row)
            EXPECT_EQ(shown[size_t(row)], p.Caption(row)->text()) << language << ' ' << row;
    }
}

} // namespace
} // namespace fenno
