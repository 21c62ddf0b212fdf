// CDialogMusic against the simulated amplifier: real clicks, drags and keys on the page, what
// reached the device, and what the page shows of the stores and the status block.
#include "protocol/bytes.h"
#include "protocol/eq_record.h"
#include "protocol/value_kind.h"
#include "tests/support/page_rig.h"
#include "tests/support/page_test_util.h"
#include "ui/channels/music/effect_eq_box.h"
#include "ui/channels/music/music_page.h"
#include "ui/controls/control_id.h"
#include "ui/controls/image_button.h"
#include "ui/controls/image_slider.h"
#include "ui/controls/peak_meter.h"
#include "ui/eq/band_list.h"
#include "ui/eq/eq_editor_group.h"
#include "ui/eq/eq_panel.h"
#include "ui/eq/eq_plot_geometry.h"
#include "ui/eq/small_eq_panel.h"

#include <QAccessible>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QTest>
#include <QWheelEvent>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <numbers>

namespace fenno {
namespace {

using test::DragThumb;
using test::DrainedEqBand;
using test::ExpectReachableControlsNamed;
using test::ExpectSlidersInRange;
using test::FloatWord;
using test::Hex;
using test::PageRig;
using test::ParamPayload;
using test::Prefix;
using test::SetStoreHost;
using test::WordPayload;

class MusicPageTest : public ::testing::Test {
  public:
    // Each call builds a new simulated device reporting the given model and replaces any earlier
    // rig. The page must go first, since it uses the old rig's context. Opened pages and their
    // arguments are recorded for the bar and preview tests.
    void Start(const std::string& model = "Fenno") {
        SimConfig config;
        config.identity.model = model;
        rig = std::make_unique<PageRig>(config);
        ASSERT_TRUE(rig->synced);
        PageHooks& h = rig->context.Hooks();
        h.openPage = [this](int page, int arg) {
            opened.push_back(page);
            openedWith.push_back(arg);
        };
    }
    void SetUp() override { Start(); }

    // A device-side write, which the page sees when it next loads from the stores.
    void Set(ParamAddress a, double value) { rig->dev.Cmd().SetParam(a.module, a.index, value); }

    CDialogMusic& Open(int subPage = 0, int language = 0) {
        // Language is set before construction, and a fresh memory carries the sub-page the page
        // opens on. Area and page both get 1024 by 520 and are shown, so layout and mouse
        // positions are real.
        rig->context.SetLanguage(language);
        auto memory = std::make_shared<MusicPageMemory>();
        memory->subPage = subPage;
        page = std::make_unique<CDialogMusic>(rig->context, &area, memory);
        area.resize(1024, 520);
        page->resize(1024, 520);
        page->show();
        area.show();
        QApplication::processEvents();
        Settle();
        // Clearing the journal after settling leaves only payloads from the test's own action.
        // This is why several tests can demand an empty journal.
        rig->ClearJournal();
        return *page;
    }

    // The parameter records (EQ records live in the EQ working copy, not in the image).
    bool ParamsLanded() const {
        const auto memory = rig->sim.Memory();
        const auto& image = rig->dev.Store().image;
        // Comparison starts at the first parameter record's offset, so memory ahead of it is
        // ignored.
        const size_t from = size_t(ParamTable()[0].recordOffset);
        return std::equal(memory.begin() + from, memory.end(), image.begin() + from);
    }

    // The queue can look empty while its last payload is still on the way, so wait until the
    // device's memory holds every parameter the stores hold.
    void Settle() {
        // Drain can finish with a payload still in flight, so the wait polls up to 3 s for the
        // memory to match.
        EXPECT_TRUE(rig->Drain());
        EXPECT_TRUE(QTest::qWaitFor([this] { return ParamsLanded(); }, 3000));
    }

    // Payloads for these addresses, oldest first, in the order they reached the device.
    std::vector<std::string> Sent(std::initializer_list<ParamAddress> addresses) {
        // Settling first makes the journal complete before it is filtered. A payload belongs to an
        // address when it begins with that address's prefix, and journal order is kept.
        Settle();
        std::vector<std::string> out;
        for (const std::string& p : rig->Payloads())
            for (ParamAddress a : addresses)
                if (p.rfind(Prefix(a), 0) == 0) out.push_back(p);
        return out;
    }

    EqRecord DeviceBand(int block, int band) { return DrainedEqBand(*rig, block, band); }

    void SetStatus(std::initializer_list<std::pair<int, uint8_t>> bytes) {
        // The status block is shared with the simulated device, so it is written only under its
        // mutex.
        DeviceState& st = rig->dev.State();
        std::lock_guard lock(st.mutex);
        for (auto [i, b] : bytes)
            st.status[size_t(i)] = b;
    }

    // area is declared first, so it is destroyed last; page goes before rig, whose context it
    // uses.
    QWidget area; // the view's page area
    std::unique_ptr<PageRig> rig;
    std::unique_ptr<CDialogMusic> page;
    std::vector<int> opened;
    std::vector<int> openedWith;
};

// ---- one row per behaviour: an action, then the payloads of some addresses in order ----

struct ActionCase {
    const char* name;
    int subPage;
    std::function<void(MusicPageTest&)> setup;
    std::function<void(CDialogMusic&)> act;
    // Only payloads to these addresses are compared; anything else the action sends is ignored.
    std::vector<ParamAddress> watched;
    std::vector<std::string> payloads; // every payload to the watched addresses, in order
};

// For channel A, then B: the on/off word, then the shift word, then the step in samples, in the
// order the cases fill them.
const ParamAddress kFbcA[3] = {At(1, 40), At(1, 38), At(1, 39)};
const ParamAddress kFbcB[3] = {At(1, 63), At(1, 61), At(1, 62)};

// Suppressor traces. Position 2 stepped down to 1 is Off and sends only switch word 1. 4 stepped
// up to 5 sends switch 0, shift 2π·5/48000 and step 1200. On channel B, 1 plus 7 gives 8 Hz with
// shift 2π·8/48000 and step 300, while channel A's switch row stays silent.
std::vector<ActionCase> ActionCases() {
    // Route payloads go to index 34 and 57 for socket 1, and to 35 and 58 for socket 2. The chosen
    // channel gets 100 and the other 0, and in both directions channel A's payload reaches the
    // device before channel B's.
    const MicSocketAddresses s1 = MicSocketParams(1), s2 = MicSocketParams(2);
    return {
        {"Socket2ToChannelBClearsAThenSetsB",
         0,
         {},
         [](CDialogMusic& p) { QTest::mouseClick(p.RouteRadio(1, 1), Qt::LeftButton); },
         {s2.toChannelA, s2.toChannelB},
         {ParamPayload(At(1, 35), 0), ParamPayload(At(1, 58), 100)}},
        {"Socket1BackToChannelASetsAThenClearsB",
         0,
         [s1](MusicPageTest& t) {
             // Socket 1 starts routed to B, so the click on A has two rows to change.
             t.Set(s1.toChannelA, 0);
             t.Set(s1.toChannelB, 100);
         },
         [](CDialogMusic& p) { QTest::mouseClick(p.RouteRadio(0, 0), Qt::LeftButton); },
         {s1.toChannelA, s1.toChannelB},
         {ParamPayload(At(1, 34), 100), ParamPayload(At(1, 57), 0)}},
        {"ChosenChannelClickedAgainSendsNothing",
         0,
         [s1](MusicPageTest& t) { t.Set(s1.toChannelA, 100); },
         [](CDialogMusic& p) { QTest::mouseClick(p.RouteRadio(0, 0), Qt::LeftButton); },
         {s1.toChannelA, s1.toChannelB},
         {}},
        {"VolumeKeyStepsTheVolumeRow",
         0,
         [s2](MusicPageTest& t) { t.Set(s2.volume, 50); },
         [](CDialogMusic& p) { QTest::keyClick(p.VolumeSlider(1), Qt::Key_Right); },
         {s2.volume},
         {ParamPayload(s2.volume, 51)}},
        {"SuppressorOffSendsOnlyTheSwitch",
         0,
         [](MusicPageTest& t) { t.rig->dev.Cmd().SetMicFbc(0, 2); },
         [](CDialogMusic& p) { p.FbcSlider()->stepBy(-1); },
         {kFbcA[0], kFbcA[1], kFbcA[2]},
         {WordPayload(kFbcA[0], 1)}},
        {"SuppressorFiveHzSendsSwitchShiftAndStep",
         0,
         [](MusicPageTest& t) { t.rig->dev.Cmd().SetMicFbc(0, 4); },
         [](CDialogMusic& p) { p.FbcSlider()->stepBy(1); },
         {kFbcA[0], kFbcA[1], kFbcA[2]},
         {WordPayload(kFbcA[0], 0),
          WordPayload(kFbcA[1], FloatWord(float(2 * std::numbers::pi * 5 / 48000))),
          WordPayload(kFbcA[2], 1200)}},
        {"SuppressorOnChannelBUsesItsOwnRows",
         1,
         [](MusicPageTest& t) { t.rig->dev.Cmd().SetMicFbc(1, 1); },
         [](CDialogMusic& p) { p.FbcSlider()->stepBy(7); },
         {kFbcA[0], kFbcB[0], kFbcB[1], kFbcB[2]},
         {WordPayload(kFbcB[0], 0),
          WordPayload(kFbcB[1], FloatWord(float(2 * std::numbers::pi * 8 / 48000))),
          // (1000 / 32 - 25) ms = 6.25 ms = 300 samples
          WordPayload(kFbcB[2], 300)}},
        {"BypassOnMusicTogglesTheMusicFlag",
         2,
         [](MusicPageTest& t) { t.Set(kMusicEqBypass, 0); },
         [](CDialogMusic& p) { p.ToggleEqBypass(); },
         {kMusicEqBypass, MicChannelParams(0).eqBypass},
         {ParamPayload(kMusicEqBypass, 1)}},
        {"BypassOnMicBClearsItsFlag",
         1,
         [](MusicPageTest& t) { t.Set(MicChannelParams(1).eqBypass, 1); },
         [](CDialogMusic& p) { p.ToggleEqBypass(); },
         {MicChannelParams(1).eqBypass, MicChannelParams(0).eqBypass},
         {ParamPayload(MicChannelParams(1).eqBypass, 0)}},
    };
}

class MusicPageActions : public MusicPageTest, public ::testing::WithParamInterface<ActionCase> {};

TEST_P(MusicPageActions, ReachTheDeviceInOrder) {
    const ActionCase& c = GetParam();
    // Setup runs before Open so the page loads it, and Open clears the journal, so only the
    // action's payloads are compared.
    if (c.setup) c.setup(*this);
    CDialogMusic& p = Open(c.subPage);
    c.act(p);
    std::vector<std::string> sent;
    Settle();
    // Journal order is kept, so a case fails if the right payloads arrive in the wrong order.
    for (const std::string& payload : rig->Payloads())
        for (ParamAddress a : c.watched)
            if (payload.rfind(Prefix(a), 0) == 0) sent.push_back(payload);
    EXPECT_EQ(sent, c.payloads);
}

// Each instance is named after its case, so a failure reports the behaviour.
INSTANTIATE_TEST_SUITE_P(Table, MusicPageActions, ::testing::ValuesIn(ActionCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- texts and values shown ----

TEST_F(MusicPageTest, SlidersShowWhatTheyAndTheStoresSay) {
    // Socket 2's gate and volume and socket 1's channel-A row are written before opening in
    // language 1. The sliders and labels show 33 and 77. Socket 1, with channel A at 0, shows B
    // checked, and socket 2 keeps A.
    const MicSocketAddresses s2 = MicSocketParams(2);
    Set(s2.noiseGate, 33);
    Set(s2.volume, 77);
    Set(MicSocketParams(1).toChannelA, 0);
    CDialogMusic& p = Open(0, 1);
    EXPECT_EQ(p.GateSlider(1)->getPos(), 33);
    EXPECT_EQ(p.GateValue(1)->text(), "33");
    EXPECT_EQ(p.VolumeValue(1)->text(), "77");
    EXPECT_TRUE(p.RouteRadio(0, 1)->isChecked()) << "index 34 is 0: channel B";
    EXPECT_TRUE(p.RouteRadio(1, 0)->isChecked());
    // Dragging updates the value label at once: suppressor position 1 reads Off and 6 reads 6Hz.
    // Language 0 leaves 6Hz as it is, but position 1 then shows that language's word.
    p.VolumeSlider(1)->dragTo(20);
    EXPECT_EQ(p.VolumeValue(1)->text(), "20");
    p.FbcSlider()->dragTo(1);
    EXPECT_EQ(p.FbcValue()->text(), "Off");
    p.FbcSlider()->dragTo(6);
    EXPECT_EQ(p.FbcValue()->text(), "6Hz");
    p.ApplyLanguage(0);
    EXPECT_EQ(p.FbcValue()->text(), "6Hz");
    p.FbcSlider()->dragTo(1);
    EXPECT_EQ(p.FbcValue()->text(), QString::fromUtf8("关闭"));
}

// A mouse drag passes through positions on its way; the device ends where the slider shows.
TEST_F(MusicPageTest, GateDragEndsWhereTheSliderShows) {
    // Only where the drag ends is checked against the device. The last gate payload carries the
    // slider's position, which may differ from 40 by one, and volume and socket 2's gate are never
    // written.
    const MicSocketAddresses s1 = MicSocketParams(1);
    Set(s1.noiseGate, 10);
    CDialogMusic& p = Open();
    DragThumb(p.GateSlider(0), 40);
    const int pos = p.GateSlider(0)->getPos();
    EXPECT_NEAR(pos, 40, 1);
    EXPECT_EQ(p.GateValue(0)->text(), QString::number(pos));
    const std::vector<std::string> sent = Sent({s1.noiseGate});
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back(), ParamPayload(s1.noiseGate, pos));
    EXPECT_TRUE(Sent({s1.volume, MicSocketParams(2).noiseGate}).empty());
}

// The kept suppressor value comes from the device or a file: shown in range, never sent back.
TEST_F(MusicPageTest, SuppressorValueIsClampedForDisplayAndNotSent) {
    // Stored rates clamp to 1..8 for display only: 0 and -7 show Off at position 1, and 99 and
    // INT_MAX show 8Hz. No suppressor row is written, and the store keeps INT_MAX, the last value
    // put there.
    const struct {
        int kept;
        int shown;
        const char* text;
    } cases[] = {{0, 1, "Off"},
                 {-7, 1, "Off"},
                 {3, 3, "3Hz"},
                 {99, 8, "8Hz"},
                 {std::numeric_limits<int>::max(), 8, "8Hz"}};
    CDialogMusic& p = Open(0, 1);
    for (const auto& c : cases) {
        rig->dev.Store().fbcRate[0] = c.kept;
        p.RefreshFromStore();
        EXPECT_EQ(p.FbcSlider()->getPos(), c.shown) << c.kept;
        EXPECT_EQ(p.FbcValue()->text(), c.text) << c.kept;
    }
    EXPECT_TRUE(Sent({kFbcA[0], kFbcA[1], kFbcA[2]}).empty());
    EXPECT_EQ(rig->dev.Store().fbcRate[0], std::numeric_limits<int>::max()) << "store untouched";
}

TEST_F(MusicPageTest, SubPagesShowTheirBlockListAndSuppressor) {
    // Each mic sub-page shows its own stored rate, 3 for channel A and 6 for B. The steps run
    // music, then B, then A.
    rig->dev.Store().fbcRate = {3, 6};
    CDialogMusic& p = Open(0, 1);
    const struct {
        int button;
        int block;
        int rows;
        bool fbc;
        const char* fbcText;
        QColor listColour;
    } steps[] = {
        {2, 6, 10, false, "", QColor(255, 200, 0)},
        {1, 1, 15, true, "6Hz", QColor(0, 220, 0)},
        {0, 0, 15, true, "3Hz", QColor(0, 200, 255)},
    };
    // Each step checks that only the clicked button is selected and that the editor shows the
    // step's block and row count: music block 6 has 10 rows and the mic blocks 15. It also checks
    // the list highlight colour, that the suppressor shows only on mic pages, and that the echo
    // preview is enabled only for microphones.
    for (const auto& s : steps) {
        QTest::mouseClick(p.SubPageButton(s.button), Qt::LeftButton);
        EXPECT_EQ(p.SubPage(), s.button);
        for (int n = 0; n < kMusicSubPages; ++n)
            EXPECT_EQ(p.SubPageButton(n)->isSelected(), n == s.button);
        EXPECT_EQ(p.EqGroup()->Block(), s.block);
        EXPECT_EQ(p.EqGroup()->List()->rowCount(), s.rows);
        EXPECT_EQ(p.FbcSlider()->isVisibleTo(&p), s.fbc);
        if (s.fbc) {
            EXPECT_EQ(p.FbcValue()->text(), s.fbcText);
        }
        EXPECT_EQ(p.EqGroup()->List()->palette().color(QPalette::Highlight), s.listColour);
        EXPECT_EQ(p.EchoBox()->isEnabled(), s.fbc) << "previews only for microphones";
    }
    // The journal was cleared at Open, so any payload here would come from the sub-page clicks.
    EXPECT_TRUE(rig->Payloads().empty()) << "changing sub-page sends nothing";
}

TEST_F(MusicPageTest, ReopensOnTheRememberedSubPage) {
    // The memory outlives both pages. The first, built without a parent, is set to sub-page 2
    // before its scope ends, and the second, on the same memory, opens there with block 6. A page
    // without a memory starts on 0.
    auto memory = std::make_shared<MusicPageMemory>();
    {
        CDialogMusic first(rig->context, nullptr, memory);
        EXPECT_EQ(first.SubPage(), 0);
        first.SetSubPage(2);
    }
    CDialogMusic second(rig->context, nullptr, memory);
    EXPECT_EQ(second.SubPage(), 2);
    EXPECT_EQ(second.EqGroup()->Block(), 6);
    CDialogMusic fresh(rig->context);
    EXPECT_EQ(fresh.SubPage(), 0) << "without a memory the page opens on Mic CH A";
}

// Sockets 3 and 4 follow the third-microphone rule of the connected model.
TEST_F(MusicPageTest, ThirdAndFourthSocketsOnlyOnTheModelThatHasThem) {
    // Only the exact string Pellin shows sockets 3 and 4; lower case and a suffix don't count.
    // Each model gets a new rig, and visibility is checked on sub-page 0 and then 2. After that,
    // sub-page 1 is set and not checked.
    for (const char* model : {"Fenno", "Pellin", "pellin", "Pellin2"}) {
        Start(model);
        CDialogMusic& p = Open();
        const bool shown = std::string(model) == "Pellin";
        for (int round = 0; round < 2; ++round) {
            for (int s = 0; s < kMicSockets; ++s) {
                const bool expected = s < 2 || shown;
                EXPECT_EQ(p.SocketLabel(s)->isVisibleTo(&p), expected) << model << s;
                EXPECT_EQ(p.RouteRadio(s, 1)->isVisibleTo(&p), expected) << model << s;
                EXPECT_EQ(p.GateSlider(s)->isVisibleTo(&p), expected) << model << s;
                EXPECT_EQ(p.VolumeValue(s)->isVisibleTo(&p), expected) << model << s;
                EXPECT_EQ(p.SocketMeter(s)->isVisibleTo(&p), expected) << model << s;
            }
            p.SetSubPage(round == 0 ? 2 : 1);
        }
        // The page must go before the next Start replaces the rig it refers to.
        page.reset();
    }
}

// ---- meters and the decoder format ----

TEST_F(MusicPageTest, MetersTakeTheLatestStatusOncePerBurst) {
    // Five level signals come with no event processing between them, and the page feeds its meters
    // once, from the latest status. Bytes 0 to 3 feed the four socket meters and bytes 4 and 5 the
    // music meters, and byte 5's 200 is clamped to kMeterRange.
    CDialogMusic& p = Open();
    EXPECT_EQ(p.FormatText()->text(), "-") << "no report yet";
    SetStatus({{0, 10}, {1, 20}, {2, 30}, {3, 40}, {4, 50}, {5, 200}, {7, 0x13}});
    for (int i = 0; i < 5; ++i)
        emit rig->events.levelsChanged();
    QApplication::processEvents();
    EXPECT_EQ(p.MeterFeeds(), 1);
    const int expected[6] = {10, 20, 30, 40, 50, CDialogMusic::kMeterRange};
    for (int s = 0; s < 4; ++s)
        EXPECT_EQ(p.SocketMeter(s)->model().channel(0).level, expected[s]) << s;
    EXPECT_EQ(p.MusicMeter(0)->model().channel(0).level, expected[4]);
    EXPECT_EQ(p.MusicMeter(1)->model().channel(0).level, expected[5]) << "clamped to the range";
    EXPECT_EQ(p.FormatText()->text(), "DTS-CD") << "low four bits of 0x13";

    const struct {
        uint8_t byte7;
        const char* text;
    } formats[] = {{0x00, "STEREO"},
                   {0x58, "LPCM MultiCh"},
                   {0x09, "LPCM MultiCh"},
                   {0x0F, "LPCM MultiCh"},
                   {0x24, "E-AC3"}};
    // Each of these signals gets its own event processing, so each counts: 1 + 5 = 6 feeds in all.
    // 0x58, 0x09 and 0x0F all read LPCM MultiCh.
    for (const auto& f : formats) {
        SetStatus({{7, f.byte7}});
        emit rig->events.levelsChanged();
        QApplication::processEvents();
        EXPECT_EQ(p.FormatText()->text(), f.text) << int(f.byte7);
    }
    EXPECT_EQ(p.MeterFeeds(), 6);
}

// ---- the EQ editor ----

TEST_F(MusicPageTest, BandEditsGoToTheSubPagesBlockOnly) {
    // On each sub-page, band 0's handle in that page's block is dragged to the plot's top, which
    // should read 15 dB within 0.05. Band 0 in the other two blocks must keep the gain captured
    // before the drag.
    for (int sub : {0, 1, 2}) {
        SCOPED_TRACE(sub);
        CDialogMusic& p = Open(sub);
        const int block = kMusicSubPageSpecs[size_t(sub)].eqBlock;
        const EqRecord before[3] = {DeviceBand(0, 0), DeviceBand(1, 0), DeviceBand(6, 0)};
        CEqPanel& panel = *p.EqGroup()->Panel();
        const EqPlotGeometry g = panel.Geometry();
        const PlotPoint c = g.HandleCentre(*panel.Band(0));
        const QPoint from(int(std::lround(c.x)), int(std::lround(c.y)));
        const QPoint to(from.x(), g.Plot().top);
        QTest::mousePress(&panel, Qt::LeftButton, {}, from);
        // The 3 px move comes between press and target, so the panel sees motion before the final
        // position.
        QTest::mouseMove(&panel, from + QPoint(0, -3));
        QTest::mouseMove(&panel, to);
        QTest::mouseRelease(&panel, Qt::LeftButton, {}, to);
        const int blocks[3] = {0, 1, 6};
        for (int i = 0; i < 3; ++i) {
            const EqRecord r = DeviceBand(blocks[i], 0);
            if (blocks[i] == block) {
                EXPECT_NEAR(r.gainDb, 15.0, 0.05);
                EXPECT_NEAR(panel.Band(0)->gain, 15.0, 0.05);
            } else {
                EXPECT_NEAR(r.gainDb, before[i].gainDb, 1e-6) << "block " << blocks[i];
            }
        }
        // ResetEq returns the block's band 0 to 0 dB on the device and in the panel, and clears
        // the selection to -1.
        p.ResetEq();
        EXPECT_NEAR(DeviceBand(block, 0).gainDb, 0.0, 1e-6);
        EXPECT_EQ(p.EqGroup()->SelectedBand(), -1);
        EXPECT_NEAR(panel.Band(0)->gain, 0.0, 1e-6);
        // Drops this sub-page's page so the next round opens a new one.
        page.reset();
    }
}

// ---- the two previews ----

TEST_F(MusicPageTest, PreviewsShowTheirEffectOfTheChannelAndOpenItsUnit) {
    Commands& cmd = rig->dev.Cmd();
    // Echo B and reverb B with a band of their own, echo B bypassed.
    cmd.SetEqBand(3, 0, 1, 1000, 9.0f, 1.0f);
    cmd.SetEqBand(5, 0, 1, 1000, -6.0f, 1.0f);
    Set(EchoParams(1).eqBypass, 1);
    Set(ReverbParams(1).eqBypass, 0);
    Set(EchoParams(0).eqBypass, 0);
    Set(ReverbParams(0).eqBypass, 1);

    // On B the preview gains come from blocks 3 and 5, and on A they are 0. The bypass marks
    // follow the flags set above, and the unit each box opens is the last openedWith argument.
    const struct {
        int sub;
        float echoGain, reverbGain;
        bool echoPass, reverbPass;
        int echoUnit, reverbUnit;
        QColor colour;
    } cases[] = {
        {1, 9.0f, -6.0f, true, false, 3, 1, QColor(0, 220, 0)},
        {0, 0.0f, 0.0f, false, true, 2, 0, QColor(0, 200, 255)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sub);
        CDialogMusic& p = Open(c.sub, 1);
        EXPECT_EQ(p.EchoBox()->Caption(), "Echo EQ");
        EXPECT_EQ(p.ReverbBox()->Caption(), "Reverb EQ");
        EXPECT_NEAR(p.EchoBox()->Preview()->Band(0)->gain, c.echoGain, 0.05);
        EXPECT_NEAR(p.ReverbBox()->Preview()->Band(0)->gain, c.reverbGain, 0.05);
        EXPECT_EQ(p.EchoBox()->Preview()->BypassShown(), c.echoPass);
        EXPECT_EQ(p.ReverbBox()->Preview()->BypassShown(), c.reverbPass);
        EXPECT_EQ(p.EchoBox()->Preview()->CurveColour(), c.colour);

        // A click on the curve itself reaches the box.
        CSmallEqPanel* curve = p.EchoBox()->Preview();
        // A click on the preview's centre must reach the echo box, and a click on the reverb box
        // must too; each opens the effects page.
        QTest::mouseClick(curve, Qt::LeftButton, {}, curve->rect().center());
        ASSERT_FALSE(openedWith.empty());
        EXPECT_EQ(openedWith.back(), c.echoUnit);
        QTest::mouseClick(p.ReverbBox(), Qt::LeftButton);
        EXPECT_EQ(openedWith.back(), c.reverbUnit);
        page.reset();
    }
    // Two clicks on each mic sub-page make four effects-page opens.
    EXPECT_EQ(opened, (std::vector<int>{kEfxPage, kEfxPage, kEfxPage, kEfxPage}));

    // On the music sub-page the echo box is disabled, so the click adds no fifth open.
    CDialogMusic& music = Open(2);
    QTest::mouseClick(music.EchoBox(), Qt::LeftButton);
    EXPECT_EQ(opened.size(), 4u) << "disabled on the music sub-page";
}

// ---- robustness and accessibility ----

// Values from a device or a file may be anything; every slider must still stand in its range.
TEST_F(MusicPageTest, HostileValuesKeepEverySliderInRange) {
    // Each hostile value goes into every socket's volume, gate and both route rows, with the
    // suppressor rates at INT_MIN and INT_MAX. On every sub-page each slider must stay in its
    // range, and each socket must show exactly one route radio checked.
    CDialogMusic& p = Open(0);
    ParamStore& s = rig->dev.Store();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (double v : {nan, inf, -inf, 1e30, -1e30}) {
        SCOPED_TRACE(v);
        for (int k = 1; k <= kMicSockets; ++k) {
            const MicSocketAddresses a = MicSocketParams(k);
            for (ParamAddress addr : {a.volume, a.noiseGate, a.toChannelA, a.toChannelB})
                SetStoreHost(s, addr, v);
        }
        s.fbcRate = {std::numeric_limits<int>::min(), std::numeric_limits<int>::max()};
        for (int sub : {0, 1, 2}) {
            p.SetSubPage(sub);
            ExpectSlidersInRange(&p);
            for (int k = 0; k < kMicSockets; ++k)
                EXPECT_NE(p.RouteRadio(k, 0)->isChecked(), p.RouteRadio(k, 1)->isChecked());
        }
    }
    // The journal was cleared at Open, so any payload here would come from the sub-page switches
    // made with these values.
    EXPECT_TRUE(rig->Payloads().empty()) << "a refresh sends nothing";
}

// Every control a keyboard or screen-reader user can reach has a name, in both languages.
TEST_F(MusicPageTest, EveryInteractiveControlIsNamed) {
    // Pellin is started again so sockets 3 and 4 exist and their controls are among those checked;
    // this replaces the rig made in SetUp.
    Start("Pellin");
    CDialogMusic& p = Open(0);
    for (int language : {0, 1}) {
        p.ApplyLanguage(language);
        ExpectReachableControlsNamed(&p, std::to_string(language));
    }
    p.ApplyLanguage(1);
    // English names join the socket and the control, as Mic 3 MNG shows for socket index 2.
    EXPECT_EQ(p.GateSlider(2)->accessibleName(), "Mic 3 MNG");
    EXPECT_EQ(p.RouteRadio(3, 1)->accessibleName(), "Mic 4 CH B");
    EXPECT_EQ(p.SubPageButton(2)->text(), "Music");
    EXPECT_EQ(p.ReverbBox()->accessibleDescription(), "Click to enter reverb EQ");
    p.ApplyLanguage(0);
    EXPECT_EQ(p.VolumeSlider(0)->accessibleName(), QString::fromUtf8("话筒口1 音量"));
    EXPECT_EQ(p.EchoBox()->accessibleName(), QString::fromUtf8("回声均衡"));
}

// Wheel turns over the page go to the focused slider.
TEST_F(MusicPageTest, WheelOverThePageMovesTheFocusedSlider) {
    // Socket 1's volume starts at 50 and its slider holds focus. The wheel goes to the page near
    // its top-left corner: one 120-unit notch.
    Set(MicSocketParams(1).volume, 50);
    CDialogMusic& p = Open(0);
    p.VolumeSlider(0)->setFocus();
    const QPointF at(5, 5);
    QWheelEvent wheel(at, p.mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&p, &wheel);
    // Only a change is required, not its size; the last volume payload must carry whatever
    // position the slider now shows.
    EXPECT_NE(p.VolumeSlider(0)->getPos(), 50);
    const ParamAddress vol = MicSocketParams(1).volume;
    EXPECT_EQ(Sent({vol}).back(), ParamPayload(vol, p.VolumeSlider(0)->getPos()));
}

} // namespace
} // namespace fenno

#include "music_page_test.moc"
