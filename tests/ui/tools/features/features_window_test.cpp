// CloudnessDlg against the simulated amplifier: keys, clicks, drags and wheel turns in the
// window, and what reached the device.
#include "app/lang/apply_language.h"
#include "app/lang/language_table.h"
#include "protocol/eq_record.h"
#include "protocol/value_kind.h"
#include "tests/support/caption_test_util.h"
#include "tests/support/page_rig.h"
#include "tests/support/page_test_util.h"
#include "ui/controls/control_id.h"
#include "ui/controls/image_slider.h"
#include "ui/eq/exciter_eq_panel.h"
#include "ui/tools/features/exciter_panel.h"
#include "ui/tools/features/features_window.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QWheelEvent>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <set>

namespace fenno {
namespace {

using test::ApplyTableOnWalks;
using test::DrainedEqBand;
using test::DrainedPayloads;
using test::ExpectSlidersInRange;
using test::Hex;
using test::PageRig;
using test::ParamPayload;
using test::ReachableControls;
using test::SetStoreHost;
using test::ShowSettled;
using D = CloudnessDlg;

// Every test runs against a rig whose simulated device has finished syncing. Open creates the
// dialog lazily and a QPointer holds it, so TearDown's delete does nothing when the window has
// already destroyed itself.
class FeaturesTest : public ::testing::Test {
  public:
    void SetUp() override { ASSERT_TRUE(rig.synced); }
    void TearDown() override { delete dlg.data(); }

    Commands& Cmd() { return rig.dev.Cmd(); }
    ParamStore& Store() { return rig.dev.Store(); }
    // Writes the host value straight into the store, unlike Host below, which goes through the
    // command layer.
    void SetHost(int module, int index, double value) {
        SetStoreHost(Store(), At(module, index), value);
    }

    // The dialog is created once per test and reused; later calls only switch the language, reload
    // from the store and show it settled at 1024 × 560, so a test can change stored values and
    // call Open again to see them.
    CloudnessDlg& Open(int language = 0) {
        rig.context.SetLanguage(language);
        if (!dlg) dlg = new CloudnessDlg(rig.context);
        dlg->ApplyLanguage(language);
        dlg->RefreshFromStore();
        ShowSettled(*dlg, rig, {1024, 560});
        return *dlg;
    }

    // Parameter writes, oldest first, without the status poll.
    std::vector<std::string> Sent() { return DrainedPayloads(rig, "0900"); }

    EqRecord DeviceBand(int block, int band) { return DrainedEqBand(rig, block, band); }

    PageRig rig;
    QPointer<CloudnessDlg> dlg;
};

// ---- one row per behaviour: stored values, one action, every payload in order ----

struct ActionCase {
    // One row holds what to store before the window opens, one user action on it, and the exact
    // parameter writes that must follow, in order; an empty list means nothing may be sent.
    const char* name;
    std::function<void(FeaturesTest&)> setup;
    std::function<void(CloudnessDlg&)> action;
    std::vector<std::string> payloads;
};

// gtest prints a parameter through this overload, found by argument-dependent lookup, so failures
// show the case name instead of the raw bytes of the std::function members.
void PrintTo(const ActionCase& c, std::ostream* os) {
    *os << c.name;
}

// One key click on the slider at that row, which moves its value by one step, as the payloads show
// (150 to 151).
std::function<void(CloudnessDlg&)> ExciterKey(int row, Qt::Key key) {
    return [row, key](CloudnessDlg& d) { QTest::keyClick(d.ExciterSlider(row), key); };
}
std::function<void(CloudnessDlg&)> FeatureKey(int row, Qt::Key key) {
    return [row, key](CloudnessDlg& d) { QTest::keyClick(d.FeatureSlider(row), key); };
}
// Takes the getter as a member pointer, so the box is looked up on the dialog the case runs
// against, not when the table is built.
std::function<void(CloudnessDlg&)> Click(QCheckBox* (CloudnessDlg::*box)() const) {
    // On the box itself: a check box spanning its group takes clicks on its box and text only.
    return [box](CloudnessDlg& d) {
        QCheckBox* b = (d.*box)();
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
    };
}
// Runs before Open, so the window loads this value when it first refreshes.
std::function<void(FeaturesTest&)> Host(int module, int index, double value) {
    return [=](FeaturesTest& t) { t.Cmd().SetParam(module, index, value); };
}

// Each case moves a value one step from a stored start. 449 to 450 reaches the low frequency's
// top, 18000 is already the high frequency's end so a Right still sends 18000, and percent and
// millisecond rows send the bare number.
std::vector<ActionCase> ActionCases() {
    return {
        {"LowFrequencyIsSentAsHz",
         Host(14, 0, 150.0),
         ExciterKey(D::kLowFreq, Qt::Key_Right),
         {ParamPayload(14, 0, 151.0)}},
        {"LowFrequencyToTheTop",
         Host(14, 0, 449.0),
         ExciterKey(D::kLowFreq, Qt::Key_Right),
         {ParamPayload(14, 0, 450.0)}},
        {"LowGainInDb",
         Host(14, 1, 3.0),
         ExciterKey(D::kLowGain, Qt::Key_Left),
         {ParamPayload(14, 1, 2.0)}},
        {"MiddleFrequency",
         Host(14, 2, 1200.0),
         ExciterKey(D::kMidFreq, Qt::Key_Right),
         {ParamPayload(14, 2, 1201.0)}},
        {"MiddleGain",
         Host(14, 3, 2.0),
         ExciterKey(D::kMidGain, Qt::Key_Right),
         {ParamPayload(14, 3, 3.0)}},
        {"HighFrequencyStopsAtItsEnd",
         Host(14, 4, 18000.0),
         ExciterKey(D::kHighFreq, Qt::Key_Right),
         {ParamPayload(14, 4, 18000.0)}},
        {"HighGain",
         Host(14, 5, 12.0),
         ExciterKey(D::kHighGain, Qt::Key_Left),
         {ParamPayload(14, 5, 11.0)}},
        {"HarmonicGainAsPercent",
         Host(14, 6, 48),
         ExciterKey(D::kHarmonicGain, Qt::Key_Right),
         {ParamPayload(14, 6, 49)}},
        {"Harmony",
         Host(14, 7, 64),
         ExciterKey(D::kHarmony, Qt::Key_Left),
         {ParamPayload(14, 7, 63)}},
        {"Mix", Host(14, 8, 56), ExciterKey(D::kMix, Qt::Key_Right), {ParamPayload(14, 8, 57)}},
        {"EqOnCleared", Host(14, 10, 1), Click(&CloudnessDlg::EqOnBox), {ParamPayload(14, 10, 0)}},
        {"EqOnTicked", Host(14, 10, 0), Click(&CloudnessDlg::EqOnBox), {ParamPayload(14, 10, 1)}},
        {"ExciterOnCleared",
         Host(14, 11, 1),
         Click(&CloudnessDlg::ExciterOnBox),
         {ParamPayload(14, 11, 0)}},
        {"MaxBassDelayAsMilliseconds",
         Host(4, 34, 5.0),
         FeatureKey(D::kBassDelay, Qt::Key_Right),
         {ParamPayload(4, 34, 6.0)}},
        {"MaxBassGainAsPercent",
         Host(4, 35, 100),
         FeatureKey(D::kBassGain, Qt::Key_Right),
         {ParamPayload(4, 35, 101)}},
        {"SubDecayTicked",
         Host(1, 12, 0),
         Click(&CloudnessDlg::SubOnBox),
         {ParamPayload(1, 12, 1)}},
        {"SubDecayCleared",
         Host(1, 12, 1),
         Click(&CloudnessDlg::SubOnBox),
         {ParamPayload(1, 12, 0)}},
        {"SubVolume",
         Host(1, 13, 30),
         FeatureKey(D::kSubLevel, Qt::Key_Left),
         {ParamPayload(1, 13, 29)}},
        // The device's row is an "off" switch: ticking sends 0, clearing sends 1.
        {"AutoLevelTickedSendsZero",
         Host(4, 15, 1),
         Click(&CloudnessDlg::AutoLevelBox),
         {ParamPayload(4, 15, 0)}},
        {"AutoLevelClearedSendsOne",
         Host(4, 15, 0),
         Click(&CloudnessDlg::AutoLevelBox),
         {ParamPayload(4, 15, 1)}},
        // Loaded, never sent.
        {"ExciterLevelIsNeverSent",
         Host(14, 9, 37),
         [](CloudnessDlg& d) {
             // A drag and a programmatic step are both tried, so neither path may write the hidden
             // level.
             d.ExciterSlider(D::kExciterLevel)->dragTo(80);
             d.ExciterSlider(D::kExciterLevel)->stepBy(-3);
         },
         {}},
    };
}

// The fixture plus a parameter, so every table row gets the same rig and helpers.
class FeaturesActions : public FeaturesTest, public ::testing::WithParamInterface<ActionCase> {};

// The stored value goes in before Open, so the slider starts there; Sent then collects every
// parameter write, which must equal the row's list exactly.
TEST_P(FeaturesActions, ReachTheDeviceInOrder) {
    const ActionCase& c = GetParam();
    c.setup(*this);
    CloudnessDlg& d = Open();
    c.action(d);
    EXPECT_EQ(Sent(), c.payloads);
}

// Cases are named by their name field, giving test names such as
// Table/FeaturesActions.ReachTheDeviceInOrder/LowGainInDb; gtest needs these names to be unique
// and made only of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, FeaturesActions, ::testing::ValuesIn(ActionCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the automatic music input level: four kept values, one moved ----

struct LevelCase {
    // The four compressor values held in the store, the slider row that is moved, where it is
    // dragged, and the four values expected in the store afterwards.
    const char* name;
    CompressorValues kept;
    int row;
    int position;
    CompressorValues sent;
};

// Moving one slider sends all four compressor values, the other three taken from the store and
// held to their ranges: threshold −60..0, ratio 1..30, attack up to 100, release 1..1000.
// Non-finite values fall to the low end: a NaN threshold goes to −60 and even an infinite ratio
// goes to 1, while 1e30 goes to the top and a zero ratio becomes 1. Attack and release are
// rounded; threshold and ratio are not.
TEST_F(FeaturesTest, MusicLevelSendsTheKeptValuesWithTheMovedOne) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<LevelCase> cases{
        {"AttackTo37", {-20, 4.0f, 10, 200}, D::kAttack, 37, {-20, 4.0f, 37, 200}},
        {"ThresholdTo30Below", {-20, 4.0f, 10, 200}, D::kThreshold, -30, {-30, 4.0f, 10, 200}},
        {"ReleaseTo500", {-20, 4.0f, 10, 200}, D::kRelease, 500, {-20, 4.0f, 10, 500}},
        // A stored attack reads back a hair under 60 ms; cutting would drift it to 59.
        {"KeptAttackRoundsToNearest",
         {-20, 4.0f, 59.99999f, 200},
         D::kRelease,
         300,
         {-20, 4.0f, 60, 300}},
        {"KeptReleaseRoundsToNearest",
         {-20, 4.0f, 10, 99.997f},
         D::kThreshold,
         -10,
         {-10, 4.0f, 10, 100}},
        // The threshold and ratio are kept as they are, only held to their ranges.
        {"KeptThresholdNotRounded",
         {-20.4f, 2.5f, 10, 200},
         D::kAttack,
         11,
         {-20.4f, 2.5f, 11, 200}},
        {"NonFiniteKeptValuesTakeTheirRange",
         {nan, inf, nan, -inf},
         D::kAttack,
         20,
         {-60, 1.0f, 20, 1}},
        {"HugeKeptValuesHeldToTheEnds",
         {1e30f, 1e30f, 1e30f, 1e30f},
         D::kThreshold,
         -5,
         {-5, 30.0f, 100, 1000}},
        {"ZeroRatioDividesNothing", {-20, 0.0f, 10, 200}, D::kAttack, 12, {-20, 1.0f, 12, 200}},
    };
    // One dialog serves all cases; each case swaps the store's compressor values and clears the
    // journal, so Sent sees only its own drag.
    CloudnessDlg& d = Open();
    for (const LevelCase& c : cases) {
        SCOPED_TRACE(c.name);
        Store().musicCompressor = c.kept;
        rig.ClearJournal();
        d.FeatureSlider(c.row)->dragTo(c.position);
        // A drag reports where it starts too; the write queue may merge the two.
        const std::vector<std::string> sent = Sent();
        ASSERT_FALSE(sent.empty());
        for (const std::string& p : sent)
            EXPECT_EQ(p.substr(0, 10), "0900040E07");
        const CompressorValues v = Store().musicCompressor;
        EXPECT_FLOAT_EQ(v.threshold, c.sent.threshold);
        EXPECT_FLOAT_EQ(v.ratio, c.sent.ratio);
        EXPECT_FLOAT_EQ(v.attackMs, c.sent.attackMs);
        EXPECT_FLOAT_EQ(v.releaseMs, c.sent.releaseMs);
    }
}

// What the words on the wire say for the drifting attack: 60 ms, not 59.
TEST_F(FeaturesTest, DriftingAttackReachesTheDeviceAsSixtyMilliseconds) {
    // The stored attack sits a hair under 60 ms, and both the slider and its text must show 60.
    Store().musicCompressor = {-20, 4.0f, 59.99999f, 200};
    CloudnessDlg& d = Open();
    EXPECT_EQ(d.FeatureSlider(D::kAttack)->getPos(), 60);
    EXPECT_EQ(d.FeatureValue(D::kAttack)->text(), "60ms");
    // Moving the release sends the whole compressor, attack included, and Drain lets it reach the
    // simulated device's memory.
    d.FeatureSlider(D::kRelease)->dragTo(201);
    ASSERT_TRUE(rig.Drain());
    const auto memory = rig.sim.Memory();
    // The value area is read as 4-byte words, most significant byte first; 5 * 4 skips the first
    // five words to reach the attack word.
    const uint8_t* w = memory.data() + FindParam(4, 14)->ValueOffset() + 5 * 4;
    const uint32_t attackWord = uint32_t(w[0]) << 24 | uint32_t(w[1]) << 16 | w[2] << 8 | w[3];
    // The device word is not milliseconds but a coefficient computed from them; the expected one
    // uses exactly 60, so an attack of 59 would give a different float and fail the exact
    // comparison.
    const float expected = float(1.0 - std::exp(-1.0 / (60.0 * 48.0)));
    EXPECT_EQ(std::bit_cast<float>(attackWord), expected);
}

// ---- what the window shows ----

struct TextCase {
    const char* name;
    std::function<void(FeaturesTest&)> setup;
    std::function<QLabel*(CloudnessDlg&)> label;
    const char* text;
};

// Lambdas, because the labels exist only once the dialog does.
std::function<QLabel*(CloudnessDlg&)> ExText(int row) {
    return [row](CloudnessDlg& d) { return d.ExciterValue(row); };
}
std::function<QLabel*(CloudnessDlg&)> FeatText(int row) {
    return [row](CloudnessDlg& d) { return d.FeatureValue(row); };
}

// Each case stores a value, reopens the shared dialog and reads one label; values set by earlier
// cases stay in the store. Texts round and hold: 20 Hz shows as the low frequency's floor of 70,
// 7.6 dB as 8dB, 19.6 ms as 20ms, −20.4 dB as −20dB and 999.6 ms as 1000ms. The exciter level is
// shown though never sent, and the max-bass frequency comes from record 10 of EQ block 6.
TEST_F(FeaturesTest, ValueTextsFollowTheStoredValues) {
    const std::vector<TextCase> cases{
        {"LowFrequency", Host(14, 0, 150.0), ExText(D::kLowFreq), "150Hz"},
        {"LowFrequencyHeldToItsRange", Host(14, 0, 20.0), ExText(D::kLowFreq), "70Hz"},
        {"HighGain", Host(14, 5, 7.6), ExText(D::kHighGain), "8dB"},
        {"Harmony", Host(14, 7, 64), ExText(D::kHarmony), "64%"},
        {"HiddenLevelLoaded", Host(14, 9, 37), ExText(D::kExciterLevel), "37%"},
        {"MaxBassFrequencyFromTheMusicEq",
         [](FeaturesTest& t) { t.Cmd().SetEqBand(6, 10, 2, 120, 0, 0.707f); },
         FeatText(D::kBassFreq), "120Hz"},
        {"MaxBassDelayRounded", [](FeaturesTest& t) { t.SetHost(4, 34, 19.6); },
         FeatText(D::kBassDelay), "20ms"},
        {"MaxBassGain", Host(4, 35, 250), FeatText(D::kBassGain), "250%"},
        {"SubVolume", Host(1, 13, 45), FeatText(D::kSubLevel), "45%"},
        {"Threshold", [](FeaturesTest& t) { t.Cmd().SetMusicCompressor(-20.4f, 4, 10, 200); },
         FeatText(D::kThreshold), "-20dB"},
        {"HiddenRatio", [](FeaturesTest& t) { t.Cmd().SetMusicCompressor(-20, 4, 10, 200); },
         FeatText(D::kRatio), "4.0:1"},
        {"Release", [](FeaturesTest& t) { t.Cmd().SetMusicCompressor(-20, 4, 10, 999.6f); },
         FeatText(D::kRelease), "1000ms"},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        c.setup(*this);
        CloudnessDlg& d = Open();
        EXPECT_EQ(c.label(d)->text(), QString::fromUtf8(c.text));
    }
}

// Row values map to expected box states. Any non-zero EQ, exciter or sub row ticks its box, and
// NaN ticks none. The auto-level row is an off switch, so 0 ticks it while 1, 2 and NaN leave it
// clear.
TEST_F(FeaturesTest, SwitchesLoadFromTheirRows) {
    struct SwitchCase {
        double eqOn, exciterOn, subOn, autoLevelOff;
        bool eq, exciter, sub, autoLevel;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<SwitchCase> cases{
        {1, 1, 1, 0, true, true, true, true},
        {0, 0, 0, 1, false, false, false, false},
        {7, 255, 3, 2, true, true, true, false},
        {nan, nan, nan, nan, false, false, false, false},
    };
    CloudnessDlg& d = Open();
    for (const SwitchCase& c : cases) {
        // Written straight to the store and then loaded with RefreshFromStore, so the final check
        // can show that loading alone queued no writes.
        SetHost(14, 10, c.eqOn);
        SetHost(14, 11, c.exciterOn);
        SetHost(1, 12, c.subOn);
        SetHost(4, 15, c.autoLevelOff);
        d.RefreshFromStore();
        EXPECT_EQ(d.EqOnBox()->isChecked(), c.eq) << c.eqOn;
        // The EQ switch also drives the graph's bypass overlay, and the exciter switch decides
        // whether the harmonics graph is on.
        EXPECT_EQ(d.ExciterEq()->BypassShown(), !c.eq) << c.eqOn;
        EXPECT_EQ(d.ExciterOnBox()->isChecked(), c.exciter) << c.exciterOn;
        EXPECT_EQ(d.HarmonicsGraph()->IsOn(), c.exciter) << c.exciterOn;
        EXPECT_EQ(d.SubOnBox()->isChecked(), c.sub) << c.subOn;
        EXPECT_EQ(d.AutoLevelBox()->isChecked(), c.autoLevel) << c.autoLevelOff;
    }
    ASSERT_TRUE(rig.Drain());
    EXPECT_TRUE(rig.PayloadsStarting("0900").empty()) << "loading sends nothing";
}

// ---- the exciter's graphs ----

TEST_F(FeaturesTest, ExciterEqShowsTheThreeBandsLocked) {
    // Low, mid and high frequency and gain for the exciter's three bands.
    Cmd().SetParam(14, 0, 150.0);
    Cmd().SetParam(14, 1, 3.0);
    Cmd().SetParam(14, 2, 1200.0);
    Cmd().SetParam(14, 3, 2.0);
    Cmd().SetParam(14, 4, 6000.0);
    Cmd().SetParam(14, 5, 9.0);
    CloudnessDlg& d = Open();
    CExciterEQPanel* eq = d.ExciterEq();
    EXPECT_TRUE(eq->IsLocked());
    ASSERT_EQ(eq->BandCount(), 3);
    // Only frequency and gain were set above; each band's kind and Q are still expected to be
    // these.
    const std::array<int, 3> kinds{4, 1, 5};
    const std::array<float, 3> freqs{150, 1200, 6000}, gains{3, 2, 9}, qs{0.707f, 1.41f, 0.707f};
    for (int b = 0; b < 3; ++b) {
        EXPECT_EQ(eq->Band(b)->kind, kinds[size_t(b)]) << b;
        EXPECT_EQ(eq->Band(b)->frequency, freqs[size_t(b)]) << b;
        EXPECT_EQ(eq->Band(b)->gain, gains[size_t(b)]) << b;
        EXPECT_FLOAT_EQ(eq->Band(b)->q, qs[size_t(b)]) << b;
    }

    // The low-frequency slider to 450 moves handle 1 (band 0, the low shelf) there.
    d.ExciterSlider(D::kLowFreq)->dragTo(450);
    EXPECT_EQ(eq->Band(0)->frequency, 450.0f);
    // One Right on the high gain slider moves band 2's gain from 9 to 10, and its text with it.
    QTest::keyClick(d.ExciterSlider(D::kHighGain), Qt::Key_Right);
    EXPECT_EQ(eq->Band(2)->gain, 10.0f);
    EXPECT_EQ(d.ExciterValue(D::kHighGain)->text(), "10dB");

    // A drag on the graph itself changes nothing.
    const PlotPoint h = eq->Geometry().HandleCentre(*eq->Band(1));
    const QPoint from(int(h.x), int(h.y));
    ASSERT_TRUE(rig.Drain());
    rig.ClearJournal();
    QTest::mousePress(eq, Qt::LeftButton, {}, from);
    QTest::mouseMove(eq, from + QPoint(60, -40));
    QTest::mouseRelease(eq, Qt::LeftButton, {}, from + QPoint(60, -40));
    EXPECT_EQ(eq->Band(1)->frequency, 1200.0f);
    EXPECT_TRUE(Sent().empty());

    // Clearing "EQ ON" shows the bypass overlay.
    QTest::mouseClick(d.EqOnBox(), Qt::LeftButton, {}, QPoint(6, d.EqOnBox()->height() / 2));
    EXPECT_TRUE(eq->BypassShown());
    EXPECT_EQ(Sent(), std::vector<std::string>{ParamPayload(14, 10, 0)});
}

// Graph values are {harmonic gain, harmony, mix}, from rows 6, 7 and 8. Each slider change updates
// the graph at once, and harmony 100 gives 18 curves.
TEST_F(FeaturesTest, HarmonicsGraphFollowsTheSliders) {
    Cmd().SetParam(14, 6, 48);
    Cmd().SetParam(14, 7, 0);
    Cmd().SetParam(14, 8, 56);
    CloudnessDlg& d = Open();
    CExciterPanel* g = d.HarmonicsGraph();
    EXPECT_EQ(g->Values(), (ExciterGraphValues{48, 0, 56}));
    EXPECT_EQ(g->Curves().size(), 1u) << "harmony 0: the fundamental alone";
    d.ExciterSlider(D::kHarmony)->dragTo(100);
    EXPECT_EQ(g->Curves().size(), 18u);
    QTest::keyClick(d.ExciterSlider(D::kHarmonicGain), Qt::Key_Right);
    QTest::keyClick(d.ExciterSlider(D::kMix), Qt::Key_Left);
    EXPECT_EQ(g->Values(), (ExciterGraphValues{49, 100, 55}));
    // The click turns the graph off, so Exciter ON must have started ticked.
    QTest::mouseClick(d.ExciterOnBox(), Qt::LeftButton, {},
                      QPoint(6, d.ExciterOnBox()->height() / 2));
    EXPECT_FALSE(g->IsOn());
}

// ---- max bass writes record 10 of the music EQ ----

TEST_F(FeaturesTest, MaxBassFrequencyWritesTheMusicLowPass) {
    // Bands 0..9 of EQ block 6 are read from the device first. The drag must write only record 10,
    // as type 2 at 120 Hz, 0 dB and Q about 0.707, and leave those ten as they were.
    std::array<EqRecord, 10> before{};
    for (int b = 0; b < 10; ++b)
        before[size_t(b)] = DeviceBand(6, b);
    CloudnessDlg& d = Open();
    // The max-bass frequency slider covers 20..300 Hz.
    EXPECT_EQ(d.FeatureSlider(D::kBassFreq)->minimum(), 20);
    EXPECT_EQ(d.FeatureSlider(D::kBassFreq)->maximum(), 300);
    d.FeatureSlider(D::kBassFreq)->dragTo(120);
    const EqRecord r = DeviceBand(6, 10);
    EXPECT_EQ(r.freqHz, 120);
    EXPECT_EQ(r.type, 2);
    EXPECT_EQ(r.gainDb, 0.0f);
    EXPECT_NEAR(r.q, 0.707f, 0.001f);
    for (int b = 0; b < 10; ++b) {
        const EqRecord now = DeviceBand(6, b);
        EXPECT_EQ(now.freqHz, before[size_t(b)].freqHz) << b;
        EXPECT_EQ(now.gainDb, before[size_t(b)].gainDb) << b;
        EXPECT_EQ(now.type, before[size_t(b)].type) << b;
    }
    EXPECT_EQ(d.FeatureValue(D::kBassFreq)->text(), "120Hz");
}

// ---- hostile stores ----

// Values from a device or a file may be anything: every slider, text and graph stays in range,
// and what a move then sends is finite.
TEST_F(FeaturesTest, HostileValuesAreHeldBeforeTheyDriveAnything) {
    // Each value is written into every row the window loads: all twelve exciter rows, the five
    // feature rows, the four compressor values and the max-bass record, whose frequency is 65535
    // for positive values and 0 otherwise.
    CloudnessDlg& d = Open();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (double v : {nan, inf, -inf, 1e30, -1e30, 1e8}) {
        SCOPED_TRACE(v);
        for (int i = 0; i <= 11; ++i)
            SetHost(14, i, v);
        for (auto [m, i] : {std::pair{4, 34}, {4, 35}, {1, 12}, {1, 13}, {4, 15}})
            SetHost(m, i, v);
        Store().musicCompressor = {float(v), float(v), float(v), float(v)};
        Store().StoreEqRecord(6, 10, EncodeEqRecord(0, v > 0 ? 65535 : 0, 0.707f, 2));
        d.RefreshFromStore();
        ExpectSlidersInRange(&d);
        const ExciterGraphValues g = d.HarmonicsGraph()->Values();
        // The graph and the EQ bands must show what the sliders show, so one held value drives all
        // of them; exciter rows 2b and 2b + 1 are band b's frequency and gain.
        EXPECT_EQ(g.harmony, d.ExciterSlider(D::kHarmony)->getPos());
        EXPECT_EQ(g.gain, d.ExciterSlider(D::kHarmonicGain)->getPos());
        EXPECT_LE(d.HarmonicsGraph()->Curves().size(), 18u);
        for (int b = 0; b < 3; ++b) {
            EXPECT_EQ(d.ExciterEq()->Band(b)->frequency, d.ExciterSlider(2 * b)->getPos());
            EXPECT_EQ(d.ExciterEq()->Band(b)->gain, d.ExciterSlider(2 * b + 1)->getPos());
        }
        // No label may print a NaN or an infinity in any letter case, and the grab then paints
        // everything once with these values.
        for (QLabel* l : d.findChildren<QLabel*>()) {
            EXPECT_FALSE(l->text().contains("nan", Qt::CaseInsensitive)) << ControlId(l);
            EXPECT_FALSE(l->text().contains("inf", Qt::CaseInsensitive)) << ControlId(l);
        }
        (void)d.grab();

        CXBmpSlider* attack = d.FeatureSlider(D::kAttack);
        // Steps away from the maximum so the slider really moves and a write happens. The checks
        // then require the sent compressor to be in range, with the attack equal to the slider.
        attack->stepBy(attack->getPos() == attack->maximum() ? -1 : 1);
        const CompressorValues sent = Store().musicCompressor;
        EXPECT_GE(sent.threshold, -60.0f);
        EXPECT_LE(sent.threshold, 0.0f);
        EXPECT_GE(sent.ratio, 1.0f);
        EXPECT_LE(sent.ratio, 30.0f);
        EXPECT_EQ(sent.attackMs, float(attack->getPos()));
        EXPECT_GE(sent.releaseMs, 1.0f);
        EXPECT_LE(sent.releaseMs, 1000.0f);
    }
}

// ---- refresh, close, wheel ----

TEST_F(FeaturesTest, ReplacedStoresShowWhileOpen) {
    // The window is already open; only the storesReplaced signal reloads it, with no call to
    // RefreshFromStore.
    CloudnessDlg& d = Open();
    Cmd().SetParam(14, 7, 20);
    Cmd().SetParam(1, 13, 77);
    Cmd().SetMusicCompressor(-33, 4, 15, 250);
    emit rig.events.storesReplaced();
    EXPECT_EQ(d.ExciterSlider(D::kHarmony)->getPos(), 20);
    EXPECT_EQ(d.HarmonicsGraph()->Values().harmony, 20);
    EXPECT_EQ(d.FeatureSlider(D::kSubLevel)->getPos(), 77);
    EXPECT_EQ(d.FeatureValue(D::kThreshold)->text(), "-33dB");
    EXPECT_EQ(d.FeatureValue(D::kRelease)->text(), "250ms");
}

// Closing leads to a deferred delete; sending the posted deferred deletes runs it, and the
// QPointer becomes null.
TEST_F(FeaturesTest, ClosingDestroysTheWindow) {
    Open();
    dlg->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dlg.isNull());
}

// Wheel turns anywhere over the window go to the focused slider, even over another slider.
TEST_F(FeaturesTest, WheelGoesToTheFocusedSlider) {
    // Mix starts at 40 and the other slider at 100, so a wrongly routed turn would show on either
    // one.
    Cmd().SetParam(14, 8, 40);
    Cmd().SetParam(4, 35, 100);
    CloudnessDlg& d = Open();
    CXBmpSlider* mix = d.ExciterSlider(D::kMix);
    CXBmpSlider* other = d.FeatureSlider(D::kBassGain);
    mix->setFocus();
    // Turned first over another slider and then over the dialog itself; each turn must move only
    // mix and send one write with its new position.
    for (QWidget* target : {static_cast<QWidget*>(other), static_cast<QWidget*>(&d)}) {
        rig.ClearJournal();
        const int before = mix->getPos();
        const QPointF at(target->width() / 2.0, target->height() / 2.0);
        QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &wheel);
        ASSERT_NE(mix->getPos(), before);
        EXPECT_EQ(other->getPos(), 100);
        EXPECT_EQ(Sent(), std::vector<std::string>{ParamPayload(14, 8, mix->getPos())});
    }
}

// ---- names and captions ----

// Every control a keyboard or screen-reader user can reach has a name of its own, in both
// languages.
TEST_F(FeaturesTest, EveryInteractiveControlIsNamed) {
    // In both languages, every reachable control must have a non-empty name and no two may share
    // one; the two graphs must be named too, whether or not they are reachable.
    CloudnessDlg& d = Open();
    for (int language : {0, 1}) {
        d.ApplyLanguage(language);
        std::set<QString> names;
        for (QWidget* w : ReachableControls(&d)) {
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
            ASSERT_TRUE(iface) << w->metaObject()->className();
            const QString name = iface->text(QAccessible::Name).trimmed();
            EXPECT_FALSE(name.isEmpty())
                << language << ' ' << w->metaObject()->className() << " id " << ControlId(w);
            EXPECT_TRUE(names.insert(name).second) << language << " twice: " << name.toStdString();
        }
        for (QWidget* graph :
             {static_cast<QWidget*>(d.ExciterEq()), static_cast<QWidget*>(d.HarmonicsGraph())})
            EXPECT_FALSE(
                QAccessible::queryAccessibleInterface(graph)->text(QAccessible::Name).isEmpty());
    }
    // Spot checks of built-in captions; the trailing space in "Exciter ON " is part of the
    // expected text.
    d.ApplyLanguage(1);
    EXPECT_EQ(d.windowTitle(), "Features");
    EXPECT_EQ(d.ExciterOnBox()->text(), "Exciter ON ");
    EXPECT_EQ(d.ExciterSlider(D::kMidGain)->accessibleName(), "MidF Gain");
    EXPECT_EQ(d.GroupBox(D::kAutoSubGroup)->title(), "Auto SUB vol decay");
    // Moving a band must not replace the EQ graph's accessible name.
    d.ExciterSlider(D::kLowFreq)->dragTo(300);
    EXPECT_EQ(d.ExciterEq()->accessibleName(), "Exciter EQ graph") << "kept after a band moved";
    d.ApplyLanguage(0);
    EXPECT_EQ(d.FeatureSlider(D::kAttack)->accessibleName(), QString::fromUtf8("启动时间"));
    EXPECT_EQ(d.GroupBox(D::kExciterGroup)->title(), QString::fromUtf8("话筒激励"));
}

// The caption table reaches the controls inside the groups, and the names follow it.
TEST_F(FeaturesTest, CaptionTableReachesTheGroupedControls) {
    // The table has only two entries. The harmony caption and the auto-level box take its words,
    // the slider's accessible name follows its caption, and Mix, missing from the table, keeps its
    // built-in text.
    const LanguageTable table =
        LanguageTable::Parse("[String]\nIDD515_1143=Overtones\nIDD515_1044=Automatic\n");
    ApplyTableOnWalks(rig, table);
    CloudnessDlg& d = Open(1);
    EXPECT_EQ(d.ExciterCaption(D::kHarmony)->text(), "Overtones");
    EXPECT_EQ(d.ExciterSlider(D::kHarmony)->accessibleName(), "Overtones");
    EXPECT_EQ(d.AutoLevelBox()->text(), "Automatic");
    EXPECT_EQ(d.ExciterCaption(D::kMix)->text(), "Mix");
}

TEST_F(FeaturesTest, ShippedTablesAgreeWithBuiltInCaptions) {
    for (int language : {0, 1}) {
        // For each language, the shipped table is applied and every label, button and the title is
        // recorded. The caption hook is then cleared, so ApplyLanguage uses only the built-in
        // captions, and the texts, taken in the same child order, must match one for one.
        const LanguageTable table = test::ShippedTable(language);
        ApplyTableOnWalks(rig, table);
        CloudnessDlg& d = Open(language);
        std::vector<QString> shown;
        for (QLabel* l : d.findChildren<QLabel*>())
            shown.push_back(l->text());
        for (QAbstractButton* b : d.findChildren<QAbstractButton*>())
            shown.push_back(b->text());
        shown.push_back(d.windowTitle());
        rig.context.Hooks().applyCaptions = {};
        d.ApplyLanguage(language);
        size_t i = 0;
        for (QLabel* l : d.findChildren<QLabel*>())
            EXPECT_EQ(shown[i++], l->text()) << language << " id " << ControlId(l);
        for (QAbstractButton* b : d.findChildren<QAbstractButton*>())
            EXPECT_EQ(shown[i++], b->text()) << language << " id " << ControlId(b);
        EXPECT_EQ(shown[i], d.windowTitle());
    }
}

} // namespace
} // namespace fenno
