// CDialogOutput against the simulated amplifier: real clicks, drags and keys on the page, and
// what reached the device.
#include "app/lang/apply_language.h"
#include "app/lang/language_table.h"
#include "protocol/eq_record.h"
#include "protocol/value_convert.h"
#include "protocol/value_kind.h"
#include "tests/support/caption_test_util.h"
#include "tests/support/page_rig.h"
#include "tests/support/page_test_util.h"
#include "ui/channels/output_page.h"
#include "ui/channels/page_bar.h"
#include "ui/controls/control_id.h"
#include "ui/controls/image_button.h"
#include "ui/controls/image_slider.h"
#include "ui/eq/band_editor.h"
#include "ui/eq/eq_editor_group.h"
#include "ui/eq/eq_panel.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <cmath>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <memory>

namespace fenno {
namespace {

using test::ApplyTableOnWalks;
using test::Ch;
using test::DragToPixelOf;
using test::DrainedEqBand;
using test::DrainedPayloads;
using test::ExpectReachableControlsNamed;
using test::ExpectSlidersInRange;
using test::FloatWord;
using test::Hex;
using test::kPairedRoles;
using test::PageRig;
using test::ParamPayload;
using test::Prefix;
using test::SetStoreHost;
using test::ShowSettled;
using test::ToggleAction;
using test::WordFloat;

// Fixture that drives one CDialogOutput against the simulated amplifier; the page's dialogs and
// page requests go through hooks that only record, so a test can check what was asked or shown
// without any window appearing.
class OutputPageTest : public ::testing::Test {
  public:
    // Stops the test at once if the rig never synced with the simulator, since every later check
    // reads device state. Roles are written before any page opens, so link sets are built from
    // kPairedRoles: channels 1 and 4 are both L and channel 5 is SUB, as the filter import test
    // relies on.
    void SetUp() override {
        ASSERT_TRUE(rig.synced);
        PageHooks& h = rig.context.Hooks();
        // Each question is stored as "title|text" and answered with answerYes; the page passes an
        // empty title, which is why expected entries begin with "|".
        h.ask = [this](const QString& title, const QString& text) {
            asked.push_back(title + QLatin1Char('|') + text);
            return answerYes;
        };
        h.showInfo = [this](const QString& text, int ms) { infos.emplace_back(text, ms); };
        h.openPage = [this](int page, int) { opened.push_back(page); };
        // Roles go through the device command path rather than into the store directly, so they
        // reach the simulator the way a real device change would.
        for (int ch = 0; ch < kOutputChannels; ++ch)
            Set(OutputChannelParams(ch).role, kPairedRoles[ch]);
    }

    // Writes through the simulator's command interface, split into the address's module and index;
    // call it before Open when the page must read the value while it is built.
    void Set(ParamAddress a, double value) { rig.dev.Cmd().SetParam(a.module, a.index, value); }
    const ParamStore& Store() { return rig.dev.Store(); }

    // Links, channel and language are set on the context before construction because the page
    // reads them while being built. Replacing page destroys any page opened earlier in the same
    // test, so a loop may call Open again.
    CDialogOutput& Open(int channel = 0, LinkFlags links = kDefaultLinkFlags, int language = 0) {
        rig.context.SetLinks(links);
        rig.context.SetOutputChannel(channel);
        rig.context.SetLanguage(language);
        page = std::make_unique<CDialogOutput>(rig.context);
        ShowSettled(*page, rig);
        return *page;
    }

    // Payloads that reached the simulator for one address, oldest first.
    std::vector<std::string> Sent(ParamAddress a) { return DrainedPayloads(rig, a); }

    // Output channel ch uses EQ block 7 + ch, as RoleChangeMakesThatChannelCurrent checks; so
    // block 7 is channel 1 and block 10 is channel 4.
    EqRecord DeviceBand(int block, int band) { return DrainedEqBand(rig, block, band); }

    PageRig rig;
    // Owned by the fixture so the page outlives each case's act callback and stays open for the
    // checks.
    std::unique_ptr<CDialogOutput> page;
    // Answer returned by the ask hook; the link tests set it before clicking a link box.
    bool answerYes = true;
    std::vector<QString> asked;
    // Text and display time of each info box, in milliseconds.
    std::vector<std::pair<QString, int>> infos;
    // Page numbers the page asked to switch to through the openPage hook.
    std::vector<int> opened;
};

// ---- one row per behaviour: an action, then the last payload per address it must reach ----

struct ActionCase {
    // Test name suffix; it must be unique and contain only letters, digits and underscores.
    const char* name;
    int channel;
    LinkFlags links;
    // Runs before Open so the page reads the seeded state when it is built; empty in rows that
    // need no seed.
    std::function<void(OutputPageTest&)> setup;
    std::function<void(CDialogOutput&)> act;
    // Addresses paired with the payload each must have received last.
    test::LastPayloads reaches;
    // Addresses that must receive nothing at all, usually the partner channel the action must not
    // touch.
    std::vector<ParamAddress> silent;
};

// Left click at the widget's centre, which QTest uses when no position is given.
void ClickBox(QAbstractButton* b) {
    QTest::mouseClick(b, Qt::LeftButton);
}

// LevelSlider(0..3) drives direct, reverb, echo and music level in that order. Mute 100 is full
// gain and 0 is muted; phase flips between 100 and -100. With all links, channel 1's partner is 4
// and channel 2's is 3, while SUB channel 5 stays alone. Mute, phase and the delay switch stay on
// one channel even when linked. A Right key on reverb 50 sends 51 to channels 2 and 3; a Left key
// on delay 10.0 ms sends 9.9, one step of a tenth.
std::vector<ActionCase> ActionCases() {
    // Three flags, one per link box; all ticks every box and none ticks none.
    const LinkFlags all{1, 1, 1}, none{0, 0, 0};
    return {
        {"LevelDragReachesEveryLinkedChannel",
         0,
         all,
         {},
         [](CDialogOutput& p) { DragToPixelOf(p.LevelSlider(0), 40); },
         {{Ch(0).directLevel, ParamPayload(Ch(0).directLevel, 40)},
          {Ch(3).directLevel, ParamPayload(Ch(3).directLevel, 40)}},
         {Ch(1).directLevel, Ch(2).directLevel, Ch(4).directLevel}},
        {"LevelWithoutLinkReachesOnlyItsChannel",
         0,
         none,
         {},
         [](CDialogOutput& p) { DragToPixelOf(p.LevelSlider(3), 70); },
         {{Ch(0).musicLevel, ParamPayload(Ch(0).musicLevel, 70)}},
         {Ch(3).musicLevel}},
        {"LevelKeyOnPartnerRoleUsesPairLink",
         1,
         all,
         [](OutputPageTest& t) { t.Set(Ch(1).reverbLevel, 50); },
         [](CDialogOutput& p) { QTest::keyClick(p.LevelSlider(1), Qt::Key_Right); },
         {{Ch(1).reverbLevel, ParamPayload(Ch(1).reverbLevel, 51)},
          {Ch(2).reverbLevel, ParamPayload(Ch(2).reverbLevel, 51)}},
         {Ch(0).reverbLevel, Ch(3).reverbLevel}},
        {"SubIsNeverLinked",
         4,
         all,
         {},
         [](CDialogOutput& p) { DragToPixelOf(p.LevelSlider(2), 10); },
         {{Ch(4).echoLevel, ParamPayload(Ch(4).echoLevel, 10)}},
         {Ch(5).echoLevel, Ch(0).echoLevel}},
        {"MuteClickMutesOneChannelEvenWhenLinked",
         0,
         all,
         [](OutputPageTest& t) { t.Set(Ch(0).mute, 100); },
         [](CDialogOutput& p) { ClickBox(p.MuteBox(0)); },
         {{Ch(0).mute, ParamPayload(Ch(0).mute, 0)}},
         {Ch(3).mute}},
        {"MuteThroughAccessibilityToggle",
         0,
         all,
         [](OutputPageTest& t) { t.Set(Ch(5).mute, 100); },
         [](CDialogOutput& p) { ToggleAction(p.MuteBox(5)); },
         {{Ch(5).mute, ParamPayload(Ch(5).mute, 0)}},
         {}},
        {"UnmuteSendsFullGain",
         0,
         all,
         [](OutputPageTest& t) { t.Set(Ch(2).mute, 0); },
         [](CDialogOutput& p) { ClickBox(p.MuteBox(2)); },
         {{Ch(2).mute, ParamPayload(Ch(2).mute, 100)}},
         {}},
        {"PhaseClickInverts",
         0,
         all,
         [](OutputPageTest& t) { t.Set(Ch(3).phase, 100); },
         [](CDialogOutput& p) { ClickBox(p.PhaseBox(3)); },
         {{Ch(3).phase, ParamPayload(Ch(3).phase, -100)}},
         {Ch(0).phase}},
        {"PhaseThroughAccessibilityToggle",
         0,
         all,
         [](OutputPageTest& t) { t.Set(Ch(7).phase, -100); },
         [](CDialogOutput& p) { ToggleAction(p.PhaseBox(7)); },
         {{Ch(7).phase, ParamPayload(Ch(7).phase, 100)}},
         {}},
        {"CompressorSwitchFollowsLinkSet",
         0,
         all,
         [](OutputPageTest& t) {
             t.Set(Ch(0).compressorSwitch, 1);
             t.Set(Ch(3).compressorSwitch, 1);
         },
         [](CDialogOutput& p) { ClickBox(p.CompressorSwitch()); },
         {{Ch(0).compressorSwitch, ParamPayload(Ch(0).compressorSwitch, 0)},
          {Ch(3).compressorSwitch, ParamPayload(Ch(3).compressorSwitch, 0)}},
         {Ch(1).compressorSwitch}},
        {"DelaySwitchAppliesToOneChannel",
         0,
         all,
         [](OutputPageTest& t) {
             t.Set(Ch(0).delaySwitch, 0);
             t.Set(Ch(3).delaySwitch, 0);
         },
         [](CDialogOutput& p) { ClickBox(p.DelaySwitch()); },
         {{Ch(0).delaySwitch, ParamPayload(Ch(0).delaySwitch, 1)}},
         {Ch(3).delaySwitch}},
        {"DelayTimeKeySendsTenthsAsMilliseconds",
         0,
         all,
         [](OutputPageTest& t) { t.Set(Ch(0).delayTime, 10.0); },
         [](CDialogOutput& p) { QTest::keyClick(p.DelaySlider(), Qt::Key_Left); },
         {{Ch(0).delayTime, ParamPayload(Ch(0).delayTime, 9.9f)}},
         {Ch(3).delayTime}},
        {"DelayModeRadioFollowsLinkSet",
         0,
         all,
         [](OutputPageTest& t) {
             t.Set(Ch(0).delaySwitch, 0);
             t.rig.dev.Cmd().SetDelayMode(0, 0);
             t.rig.dev.Cmd().SetDelayMode(3, 0);
         },
         [](CDialogOutput& p) { ClickBox(p.DelayModeRadio(1)); },
         {{Ch(0).delayMode, Hex({0x09, 0, 5, 17, 2}, {FloatWord(1.0f), FloatWord(0.0f)})},
          {Ch(3).delayMode, Hex({0x09, 0, 8, 17, 2}, {FloatWord(1.0f), FloatWord(0.0f)})}},
         {Ch(1).delayMode}},
        {"EqBypassCommandFollowsLinkSet",
         3,
         all,
         [](OutputPageTest& t) {
             t.Set(Ch(0).eqBypass, 0);
             t.Set(Ch(3).eqBypass, 0);
         },
         [](CDialogOutput& p) { p.ToggleEqBypass(); },
         {{Ch(0).eqBypass, ParamPayload(Ch(0).eqBypass, 1)},
          {Ch(3).eqBypass, ParamPayload(Ch(3).eqBypass, 1)}},
         {Ch(1).eqBypass}},
        {"RoleChangeSendsTheRole",
         6,
         all,
         {},
         [](CDialogOutput& p) { QTest::keyClick(p.RoleSelector(2), Qt::Key_Down); },
         {{Ch(2).role, ParamPayload(Ch(2).role, kRoleSub)}},
         {Ch(6).role}},
    };
}

// Lets gtest print a failing row by its name instead of dumping the struct's bytes.
void PrintTo(const ActionCase& c, std::ostream* os) {
    *os << c.name;
}

class OutputPageActions : public OutputPageTest,
                          public ::testing::WithParamInterface<ActionCase> {};

// The order matters: the seed must be in the device before Open reads it, and the action must run
// on a shown page before the drained payloads are checked.
TEST_P(OutputPageActions, ReachTheDevice) {
    const ActionCase& c = GetParam();
    if (c.setup) c.setup(*this);
    CDialogOutput& p = Open(c.channel, c.links);
    c.act(p);
    test::ExpectLastPayloads(rig, c.reaches, c.silent);
}

// Each instance is named after its row, so a failure reads as
// Table/OutputPageActions.ReachTheDevice/<name>.
INSTANTIATE_TEST_SUITE_P(Table, OutputPageActions, ::testing::ValuesIn(ActionCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- behaviours that need more than the last payload ----

TEST_F(OutputPageTest, FiltersForAllOutputsGoByTheSpeakerRoleEachSectionNames) {
    // Three sections: L by speaker role, LFE matched to the SUB role, and 8 by channel number.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("apo.txt"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Channel: L\nFilter 1: ON PK Fc 100 Hz Gain -4 dB Q 2\n"
                "Channel: LFE\nFilter 1: ON PK Fc 45 Hz Gain -6 dB Q 4\n"
                "Channel: 8\nFilter 1: ON PK Fc 3000 Hz Gain 2 dB Q 1\n");
    }
    std::vector<bool> saves;
    // Records whether the page asked for a save or an open dialog and always answers with the
    // written file.
    rig.context.Hooks().chooseFile = [&](bool save, const QString&, const QString&, QString*) {
        saves.push_back(save);
        return path;
    };
    // Language 1 is used so the summary message is checked in that language.
    CDialogOutput& p = Open(1, {0, 0, 0}, 1);
    // Band 0 of every output block is captured so channels no section names can be shown to keep
    // their EQ.
    std::array<EqRecord, 8> before;
    for (int ch = 0; ch < 8; ++ch)
        before[size_t(ch)] = DeviceBand(7 + ch, 0);
    p.EqGroup()->Panel()->RunMenuCommand(CEqPanel::kCmdImportAllOutputs);
    // Exactly one open dialog was shown and no save dialog.
    EXPECT_EQ(saves, std::vector<bool>{false});
    // L is on channels 1 and 4, SUB on 5; channel 8 by number; the others keep their EQ.
    const std::map<int, int> expected{{0, 100}, {3, 100}, {4, 45}, {7, 3000}};
    // Indexes are zero-based here, so channels 1 and 4 appear as 0 and 3, SUB channel 5 as 4, and
    // channel 8 as 7.
    for (int ch = 0; ch < 8; ++ch) {
        const EqRecord r = DeviceBand(7 + ch, 0);
        const auto it = expected.find(ch);
        if (it != expected.end()) {
            EXPECT_EQ(r.freqHz, it->second) << "channel " << ch + 1;
        } else {
            EXPECT_EQ(r.freqHz, before[size_t(ch)].freqHz) << "channel " << ch + 1;
            EXPECT_EQ(r.gainDb, before[size_t(ch)].gainDb) << "channel " << ch + 1;
        }
    }
    // The summary lists the changed channels one-based, in ascending order.
    EXPECT_TRUE(p.EqGroup()->LastMessage().contains(QStringLiteral("1, 4, 5, 8")))
        << p.EqGroup()->LastMessage().toStdString();
}

// A drag to position 35 must show "35%" beside the slider.
TEST_F(OutputPageTest, LevelTextFollowsTheSlider) {
    CDialogOutput& p = Open(0);
    DragToPixelOf(p.LevelSlider(1), 35);
    EXPECT_EQ(p.LevelSlider(1)->getPos(), 35);
    EXPECT_EQ(p.LevelValue(1)->text(), "35%");
}

// Key_Down moves channel 7's role selector to the next role; the page then switches to that
// channel, its page bar button and EQ block 6 + 7 = 13, and the selector shows kRoleSBR.
TEST_F(OutputPageTest, RoleChangeMakesThatChannelCurrent) {
    CDialogOutput& p = Open(0);
    QTest::keyClick(p.RoleSelector(6), Qt::Key_Down);
    EXPECT_EQ(p.Channel(), 6);
    EXPECT_EQ(rig.context.OutputChannel(), 6);
    EXPECT_EQ(p.PageBar()->PressedChannel(), 6);
    EXPECT_EQ(p.EqGroup()->Block(), 6 + 7);
    EXPECT_EQ(p.RoleSelector(6)->currentIndex(), kRoleSBR);
}

// The level seeded for channel 6 must appear on the direct slider after switching, which shows the
// page reloads from the store on a channel change.
TEST_F(OutputPageTest, PageBarSwitchesChannelAndAsksForOtherPages) {
    Set(Ch(5).directLevel, 77);
    CDialogOutput& p = Open(0);
    QTest::mouseClick(p.PageBar()->Button(kChannelButtonIds[5]), Qt::LeftButton);
    EXPECT_EQ(p.Channel(), 5);
    EXPECT_EQ(rig.context.OutputChannel(), 5);
    EXPECT_EQ(p.LevelSlider(0)->getPos(), 77);
    // The title is one-based, so zero-based channel 5 shows as 6 in language 0.
    EXPECT_EQ(p.Title()->text(), "通道6");
    // The location button does not change the page itself; it only asks the host to open the
    // surround page.
    QTest::mouseClick(p.PageBar()->Button(kLocationButtonId), Qt::LeftButton);
    EXPECT_EQ(opened, std::vector<int>{kSurroundPage});
}

// A link box over differing channels asks; Yes copies the first member onto the others, No
// unticks only that box. The flags are stored either way.
struct LinkCase {
    const char* name;
    bool yes;
    LinkFlags after;
};

void PrintTo(const LinkCase& c, std::ostream* os) {
    *os << c.name;
}

class OutputPageLinks : public OutputPageTest, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(OutputPageLinks, TickingWithDifferingChannels) {
    const LinkCase& c = GetParam();
    // Channels 7 and 8 get different direct levels, 30 and 80, so ticking the third link box finds
    // them unequal and must ask.
    answerYes = c.yes;
    Set(Ch(6).directLevel, 30);
    Set(Ch(7).directLevel, 80);
    // The first box is already ticked and must stay ticked after either answer.
    CDialogOutput& p = Open(0, {1, 0, 0});
    ClickBox(p.LinkBox(2));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], QString::fromUtf8("|参数不一致，同步参数吗？"));
    EXPECT_EQ(rig.context.Links(), c.after);
    EXPECT_EQ(p.LinkBox(0)->isChecked(), true);
    EXPECT_EQ(p.LinkBox(1)->isChecked(), false);
    EXPECT_EQ(p.LinkBox(2)->isChecked(), c.after[2] != 0);
    // With Yes the first member, channel 7 at 30, is the source, so only channel 8 gets 30 sent;
    // with No nothing is sent to it.
    const std::vector<std::string> sent = Sent(Ch(7).directLevel);
    if (c.yes) {
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent.back(), ParamPayload(Ch(7).directLevel, 30));
        EXPECT_TRUE(ChannelsEqual(Store(), 6, 7));
    } else {
        EXPECT_TRUE(sent.empty());
    }
    EXPECT_TRUE(Sent(Ch(6).directLevel).empty()) << "the first member is the source";
}

INSTANTIATE_TEST_SUITE_P(Table, OutputPageLinks,
                         ::testing::Values(LinkCase{"YesCopies", true, {1, 0, 1}},
                                           LinkCase{"NoUnticksOnlyThatBox", false, {1, 0, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Blocks 8 and 9 are reset and channel 2 is copied onto both channels 2 and 3, so the pair that
// the second link box covers compares equal before the click.
TEST_F(OutputPageTest, LinkBoxOverEqualChannelsDoesNotAsk) {
    CDialogOutput& p = Open(0, {0, 0, 0});
    rig.dev.Cmd().ResetEqBlock(1 + 7);
    rig.dev.Cmd().ResetEqBlock(2 + 7);
    for (int ch : {1, 2})
        CopyChannel(rig.dev.Cmd(), Store(), 1, ch);
    ASSERT_TRUE(ChannelsEqual(Store(), 1, 2));
    ClickBox(p.LinkBox(1));
    EXPECT_TRUE(asked.empty());
    // Only the clicked box is set; the others stay clear because the page opened with no links.
    EXPECT_EQ(rig.context.Links(), (LinkFlags{0, 1, 0}));
}

TEST_F(OutputPageTest, UntickingStoresTheFlagsWithoutAsking) {
    std::vector<LinkFlags> saved;
    // Records every flag set the page stores and reports success.
    rig.context.Hooks().saveLinkFlags = [&saved](const LinkFlags& f) {
        saved.push_back(f);
        return true;
    };
    CDialogOutput& p = Open(0, {1, 0, 1});
    // Saves made while the page opened are discarded, so only the click's save is counted.
    saved.clear();
    ClickBox(p.LinkBox(2));
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(saved, (std::vector<LinkFlags>{{1, 0, 0}}));
    EXPECT_EQ(rig.context.Links(), (LinkFlags{1, 0, 0}));
}

// Toggling twice brings the flag back, and the panel's bypass display follows the page's own flag
// each time.
TEST_F(OutputPageTest, EqBypassCommandFlipsTheShownFlag) {
    Set(Ch(0).eqBypass, 0);
    CDialogOutput& p = Open(0);
    EXPECT_FALSE(p.EqBypass());
    p.ToggleEqBypass();
    EXPECT_TRUE(p.EqBypass());
    EXPECT_TRUE(p.EqGroup()->Panel()->BypassShown());
    p.ToggleEqBypass();
    EXPECT_FALSE(p.EqBypass());
    EXPECT_FALSE(p.EqGroup()->Panel()->BypassShown());
}

// Music levels 10 and 90 on channels 2 and 3 make the second link box ask; with language 1 the
// question is the English one.
TEST_F(OutputPageTest, LanguageChoosesTheQuestion) {
    Set(Ch(1).musicLevel, 10);
    Set(Ch(2).musicLevel, 90);
    CDialogOutput& p = Open(0, {0, 0, 0}, 1);
    ClickBox(p.LinkBox(1));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], "|Set same?");
}

// The delay switch and mode are seeded so the split slider is enabled, and both linked channels
// start with split 0.
TEST_F(OutputPageTest, SplitSliderWritesTheDelayFiltersOfOneChannel) {
    Set(Ch(0).delaySwitch, 0);
    rig.dev.Cmd().SetDelayMode(0, 0);
    rig.dev.Cmd().SetDelaySplit(0, 0);
    rig.dev.Cmd().SetDelaySplit(3, 0);
    CDialogOutput& p = Open(0);
    ASSERT_TRUE(p.SplitSlider()->isSliderEnabled());
    // Position 25 shows 3000 Hz. Block 7 band 13 becomes type 3 at 3000 Hz and band 14 type 2 at
    // 3500 Hz, while block 10 band 13 keeps 500 Hz although channels 1 and 4 are linked.
    DragToPixelOf(p.SplitSlider(), 25);
    ASSERT_EQ(p.SplitSlider()->getPos(), 25);
    EXPECT_EQ(p.SplitValue()->text(), "3000Hz");
    const EqRecord high = DeviceBand(7, 13), low = DeviceBand(7, 14);
    EXPECT_EQ(high.type, 3);
    EXPECT_EQ(high.freqHz, 3000);
    EXPECT_EQ(low.type, 2);
    EXPECT_EQ(low.freqHz, 3500);
    EXPECT_EQ(DeviceBand(10, 13).freqHz, 500) << "the split is per channel";
}

// Mode radio 0 enables the split slider; radio 1 disables the split slider and its value, enables
// the delay value and sets band 13 of block 7 to type 1.
TEST_F(OutputPageTest, DelaySwitchAndModeEnableTheSplit) {
    Set(Ch(0).delaySwitch, 0);
    rig.dev.Cmd().SetDelayMode(0, 0);
    CDialogOutput& p = Open(0, {0, 0, 0});
    EXPECT_TRUE(p.DelayModeRadio(0)->isChecked());
    EXPECT_TRUE(p.SplitSlider()->isSliderEnabled());
    ClickBox(p.DelayModeRadio(1));
    EXPECT_FALSE(p.SplitSlider()->isSliderEnabled());
    EXPECT_FALSE(p.SplitValue()->isEnabled());
    EXPECT_TRUE(p.DelayValue()->isEnabled());
    EXPECT_EQ(Store().delayMode[0], 1);
    EXPECT_EQ(DeviceBand(7, 13).type, 1) << "channel delay flattens the split filters";
    // The delay switch was stored as 0, and clicking it turns it on; after that both radios, the
    // split slider and the delay value are disabled.
    ClickBox(p.DelayModeRadio(0));
    ClickBox(p.DelaySwitch());
    EXPECT_FALSE(p.DelayModeRadio(0)->isEnabled());
    EXPECT_FALSE(p.DelayModeRadio(1)->isEnabled());
    EXPECT_FALSE(p.SplitSlider()->isSliderEnabled());
    EXPECT_FALSE(p.DelayValue()->isEnabled());
}

// The delay slider stands at the nearest tenth: a time read back from samples (5.2999 ms) must
// not fall to 5.2 ms.
TEST_F(OutputPageTest, DelaySliderShowsTheNearestTenth) {
    // Stored delay in milliseconds, expected slider position in tenths, and the shown text.
    struct Row {
        double stored;
        int pos;
        const char* text;
    };
    // 5.2999 rounds to position 53, not 52; 0.2 lies under the slider's lowest position 14, so it
    // stands at 14 and shows 1.4 ms.
    const Row rows[] = {
        {1.4, 14, "1.4ms"}, {100.0, 1000, "100.0ms"}, {5.2999, 53, "5.3ms"}, {0.2, 14, "1.4ms"}};
    CDialogOutput& p = Open(0);
    // Slot of channel 1's delay time in the host array; the writes below change only the store, so
    // nothing is sent until RefreshFromStore reads them.
    const size_t slot = size_t(ParamRowOf(FindParam(Ch(0).delayTime)));
    for (const Row& r : rows) {
        rig.dev.Store().host[slot] = r.stored;
        p.RefreshFromStore();
        EXPECT_EQ(p.DelaySlider()->getPos(), r.pos) << r.stored;
        EXPECT_EQ(p.DelayValue()->text(), r.text) << r.stored;
    }
}

// A wheel turn over the page moves the focused slider, as if it were over the slider itself.
TEST_F(OutputPageTest, WheelOverThePageMovesTheFocusedSlider) {
    Set(Ch(0).echoLevel, 50);
    CDialogOutput& p = Open(0, {0, 0, 0});
    p.LevelSlider(2)->setFocus();
    // One notch upward (angle delta 120) is sent to the page itself, not to the slider, and must
    // move the focused echo slider from 50 to 51.
    const QPointF at(5, 5);
    QWheelEvent wheel(at, p.mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&p, &wheel);
    EXPECT_EQ(p.LevelSlider(2)->getPos(), 51);
    const std::vector<std::string> sent = Sent(Ch(0).echoLevel);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back(), ParamPayload(Ch(0).echoLevel, 51));
}

// The factory release reads back a hair under 100 ms; truncating would send 99 ms.
TEST_F(OutputPageTest, CompressorKeepsUnmovedValuesRoundedToWholeMs) {
    // Positions are read from the factory store; the threshold must lie above its minimum so a
    // Left key can lower it by one.
    CDialogOutput& p = Open(0);
    const std::array<int, 4> before = CompressorPositions(Store(), 0);
    ASSERT_GT(before[0], kThresholdSlider.min);
    ASSERT_EQ(before[3], 100);
    QTest::keyClick(p.CompressorSlider(0), Qt::Key_Left);
    const std::vector<std::string> sent = Sent(Ch(0).compressor);
    ASSERT_FALSE(sent.empty());
    const std::string& last = sent.back();
    // The payload is a 10-character prefix followed by seven 8-character words.
    ASSERT_EQ(last.size(), 10u + 7 * 8);
    const float release = float(before[3]);
    // With release 100 the expected word is 1 - exp(-1 / (100 * 48)), computed from the
    // whole-millisecond value, not from the stored fraction.
    const float want = float(1.0 - std::exp(-1.0 / (double(release) * 48.0)));
    EXPECT_FLOAT_EQ(WordFloat(last, 6), want);
    EXPECT_FLOAT_EQ(WordFloat(last, 0), float(before[0] - 1));
    EXPECT_EQ(Store().compressor[0].releaseMs, release);
    const std::vector<std::string> linked = Sent(Ch(3).compressor);
    ASSERT_FALSE(linked.empty()) << "the linked L channel gets the same block";
    // The first six characters differ per address; everything after them must match channel 1's
    // block.
    EXPECT_EQ(linked.back().substr(6), last.substr(6));
    EXPECT_TRUE(Sent(Ch(1).compressor).empty());
    // The shown threshold follows the slider, one step down from the starting value.
    EXPECT_EQ(p.CompressorValue(0)->text(), QString::fromStdString(FormatWholeDb(before[0] - 1)));
}

TEST_F(OutputPageTest, CompressorRatioOneToOneSendsZeroSlope) {
    // Ratio 2.0 stands at slider position 20, so position 10 is 1.0:1.
    rig.dev.Cmd().SetChannelCompressor(0, -10, 2.0f, 10, 100);
    CDialogOutput& p = Open(0, {0, 0, 0});
    ASSERT_EQ(p.CompressorSlider(1)->getPos(), 20);
    DragToPixelOf(p.CompressorSlider(1), 10);
    ASSERT_EQ(p.CompressorSlider(1)->getPos(), 10);
    EXPECT_EQ(p.CompressorValue(1)->text(), "1.0:1");
    const std::vector<std::string> sent = Sent(Ch(0).compressor);
    ASSERT_FALSE(sent.empty());
    // At 1.0:1 word 2 is exactly 0, and the threshold in word 0 stays -10.
    EXPECT_EQ(WordFloat(sent.back(), 2), 0.0f);
    EXPECT_EQ(WordFloat(sent.back(), 0), -10.0f);
}

// A drag on the graph at a point computed with the panel's own mapping.
TEST_F(OutputPageTest, EqBandDragReachesLinkedBlocks) {
    CDialogOutput& p = Open(0);
    CEqPanel* panel = p.EqGroup()->Panel();
    // An empty geometry would mean the panel was never laid out, and every pixel below would be
    // meaningless.
    const EqPlotGeometry g = panel->Geometry();
    ASSERT_FALSE(g.IsEmpty());
    std::vector<EqBand> bands(panel->Bands().begin(), panel->Bands().end());
    g.PlaceHandles(bands, int(bands.size()));
    // Only the first 9 bands are searched; a band counts only if the hit test at its own handle
    // centre returns that same band, so overlapping handles are skipped.
    const int pressable = EqPlotGeometry::PressableCount(7, panel->BandCount());
    int band = -1;
    PlotPoint at{};
    for (int b = 0; b < 9 && band < 0; ++b) {
        at = g.HandleCentre(bands[size_t(b)]);
        if (EqPlotGeometry::HitLeft(bands, pressable, EqPlotGeometry::ToPlot(at)) == b) band = b;
    }
    ASSERT_GE(band, 0) << "no band handle stands apart";
    const QPoint from(int(std::lround(at.x)), int(std::lround(at.y)));
    // The target keeps the x of the handle and takes the y for +6 dB from the panel's own mapping.
    const QPoint to(from.x(), int(std::lround(g.GainToY(6.0))));
    QTest::mousePress(panel, Qt::LeftButton, {}, from);
    // Two moves give the panel an intermediate move event before the release.
    QTest::mouseMove(panel, (from + to) / 2);
    QTest::mouseMove(panel, to);
    QTest::mouseRelease(panel, Qt::LeftButton, {}, to);

    const EqRecord own = DeviceBand(7, band), linked = DeviceBand(10, band);
    // A tolerance of 0.6 dB covers rounding the target to whole pixels; the linked block 10 must
    // match exactly, and the unlinked block 8 must differ.
    EXPECT_NEAR(own.gainDb, 6.0, 0.6);
    EXPECT_EQ(linked.gainDb, own.gainDb);
    EXPECT_EQ(linked.freqHz, own.freqHz);
    EXPECT_NE(DeviceBand(8, band).gainDb, own.gainDb) << "an unlinked channel keeps its band";
}

// "LinkwitzRiely 36dB" on a high-pass crossover band: four sections, 0 dB, on every linked block.
TEST_F(OutputPageTest, CrossoverFamilyWritesBandNineAndItsSections) {
    for (int block : {7, 10}) {
        // Bands 9 to 12 on both linked blocks are seeded with types 19, 21, 1 and 1, which the
        // selector shows as "Butterworth 24dB".
        rig.dev.Cmd().SetEqBand(block, 9, 19, 120, 0, 0.707f);
        rig.dev.Cmd().SetEqBand(block, 10, 21, 120, 0, 0.707f);
        rig.dev.Cmd().SetEqBand(block, 11, 1, 120, 0, 0.707f);
        rig.dev.Cmd().SetEqBand(block, 12, 1, 120, 0, 0.707f);
    }
    CDialogOutput& p = Open(0);
    p.EqGroup()->SelectBand(9);
    QComboBox* families = p.EqGroup()->Crossover()->Combo();
    ASSERT_TRUE(families->isVisibleTo(&p));
    EXPECT_EQ(families->currentText(), "Butterworth 24dB");
    // Home then two Downs select the third family in the list.
    QTest::keyClick(families, Qt::Key_Home);
    QTest::keyClick(families, Qt::Key_Down);
    QTest::keyClick(families, Qt::Key_Down);
    ASSERT_EQ(families->currentText(), "LinkwitzRiely 36dB");
    for (int block : {7, 10}) {
        // Each family writes four sections, bands 9 to 12, with these types and 0 dB gain on both
        // blocks.
        const std::array<int, 4> want{15, 11, 15, 11};
        for (int s = 0; s < 4; ++s) {
            const EqRecord r = DeviceBand(block, 9 + s);
            EXPECT_EQ(r.type, want[size_t(s)]) << "block " << block << " band " << 9 + s;
            EXPECT_EQ(r.gainDb, 0.0f);
        }
    }
    // Selecting a band other than 9 hides the family selector.
    p.EqGroup()->SelectBand(3);
    EXPECT_FALSE(families->isVisibleTo(&p)) << "other bands hide the selector";
}

// Reset: one info box second per channel; a SUB channel gets its crossover back.
struct ResetCase {
    // Name suffix, the channel opened, the blocks the reset must reach, and the type band 9 must
    // have afterwards.
    const char* name;
    int channel;
    std::vector<int> blocks;
    int crossoverType;
};

void PrintTo(const ResetCase& c, std::ostream* os) {
    *os << c.name;
}

class OutputPageReset : public OutputPageTest, public ::testing::WithParamInterface<ResetCase> {};

TEST_P(OutputPageReset, ResetsEveryLinkedBlock) {
    const ResetCase& c = GetParam();
    for (int block : c.blocks)
        rig.dev.Cmd().SetEqBand(block, 0, 1, 1000, 6.0f, 2.0f);
    CDialogOutput& p = Open(c.channel);
    p.EqGroup()->SelectBand(0);
    p.ResetEq();
    ASSERT_EQ(infos.size(), 1u);
    EXPECT_EQ(infos[0].first, QString::fromUtf8("正在复位均衡..."));
    // The info box stays 1000 ms per reset block: 2000 for the linked pair, 1000 for SUB alone.
    EXPECT_EQ(infos[0].second, 1000 * int(c.blocks.size()));
    // The reset clears the band selection.
    EXPECT_EQ(p.EqGroup()->SelectedBand(), -1);
    for (int block : c.blocks) {
        EXPECT_EQ(DeviceBand(block, 0).gainDb, 0.0f) << block;
        EXPECT_EQ(DeviceBand(block, 9).type, c.crossoverType) << block;
    }
    EXPECT_EQ(p.EqGroup()->Panel()->Band(0)->gain, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Table, OutputPageReset,
                         ::testing::Values(ResetCase{"LinkedPair", 0, {7, 10}, 1},
                                           ResetCase{"SubKeepsLowPass", 4, {11}, 18}),
                         [](const auto& info) { return std::string(info.param.name); });

// Values from a device or a file may be anything; every slider must still stand in its range.
TEST_F(OutputPageTest, HostileImageKeepsEverySliderInRange) {
    // Values are written straight into the store, bypassing any range check on the command path.
    CDialogOutput& p = Open(0);
    ParamStore& s = rig.dev.Store();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::array<double, 3> hostile{nan, 1e30, -1e30};
    for (size_t i = 0; i < hostile.size(); ++i) {
        SCOPED_TRACE(i);
        const double v = hostile[i];
        for (ParamAddress a : {Ch(0).directLevel, Ch(0).reverbLevel, Ch(0).echoLevel,
                               Ch(0).musicLevel, Ch(0).delayTime, Ch(0).role})
            SetStoreHost(s, a, v);
        // The last compressor field gets the opposite sign so both extremes reach it in the same
        // pass.
        s.compressor[0] = {float(v), float(v), float(v), float(-v)};
        p.RefreshFromStore();
        ExpectSlidersInRange(&p);
        // A NaN or huge role matches no item, so the selector shows none; with no known role
        // channel 1 has no partner and its link set holds only itself.
        EXPECT_EQ(p.RoleSelector(0)->currentIndex(), -1) << "no role to show";
        const ChannelMask links = LinkSet(Store(), rig.context.Links(), 0);
        EXPECT_EQ(MaskChannels(links), std::vector<int>{0}) << "an unknown role has no partner";
    }
}

// Every control a keyboard or screen-reader user can reach has a name, in both languages.
TEST_F(OutputPageTest, EveryInteractiveControlIsNamed) {
    // Band 9 is selected so the crossover family selector is visible and also checked.
    CDialogOutput& p = Open(0);
    p.EqGroup()->SelectBand(9);
    for (int language : {0, 1}) {
        p.ApplyLanguage(language);
        // The language number is passed as the failure label.
        ExpectReachableControlsNamed<QComboBox>(&p, std::to_string(language));
    }
    p.ApplyLanguage(1);
    EXPECT_EQ(p.LevelSlider(0)->accessibleName(), "Direct");
    EXPECT_EQ(p.MuteBox(2)->accessibleName(), "CH 3 Mute");
    EXPECT_EQ(p.RoleSelector(0)->itemText(kRoleSub), "CH-SUB");
    p.ApplyLanguage(0);
    EXPECT_EQ(p.LevelSlider(0)->accessibleName(), QString::fromUtf8("直达声音量"));
    EXPECT_EQ(p.RoleSelector(0)->itemText(kRoleSub), QString::fromUtf8("超低"));
}

// The view gives the page 1024 x 520 at least; everything must fit there in both languages.
TEST_F(OutputPageTest, FitsTheSmallestPageArea) {
    // Open is called for each language, which replaces the page from the previous pass.
    for (int language : {0, 1}) {
        CDialogOutput& p = Open(0, kDefaultLinkFlags, language);
        // Band 9 is selected so the crossover family selector is shown while the size is measured.
        p.EqGroup()->SelectBand(9);
        const QSize need = p.minimumSizeHint();
        EXPECT_LE(need.width(), 1024) << language;
        EXPECT_LE(need.height(), 520) << language;
        EXPECT_EQ(p.size(), QSize(1024, 520)) << language;
    }
}

// The caption tables reach the controls inside the page's groups, and the names for assistive
// tools follow what the table shows.
TEST_F(OutputPageTest, CaptionTableReachesGroupedControls) {
    // Three keys rename the first channel's mute box, the direct level and the delay switch;
    // ApplyTableOnWalks installs the table before Open, so it is applied while the page is built.
    const LanguageTable table = LanguageTable::Parse("[String]\nIDD385_1045=Quiet\n"
                                                     "IDD385_1123=Dry\nIDD385_1293=Late\n");
    ApplyTableOnWalks(rig, table);
    CDialogOutput& p = Open(0, kDefaultLinkFlags, 1);
    EXPECT_EQ(p.MuteBox(0)->text(), "Quiet");
    // The accessible name keeps its "CH 1 " prefix and takes the table's caption.
    EXPECT_EQ(p.MuteBox(0)->accessibleName(), "CH 1 Quiet");
    EXPECT_EQ(p.MuteBox(1)->text(), "Mute") << "keys the table lacks keep the built-in caption";
    EXPECT_EQ(p.LevelSlider(0)->accessibleName(), "Dry");
    EXPECT_EQ(p.DelaySwitch()->text(), "Late");
}

TEST_F(OutputPageTest, ShippedTablesAgreeWithBuiltInCaptions) {
    for (int language : {0, 1}) {
        const LanguageTable table = test::ShippedTable(language);
        ApplyTableOnWalks(rig, table);
        CDialogOutput& p = Open(0, kDefaultLinkFlags, language);
        // Captions as shown with the shipped table applied.
        QString shown[] = {p.MuteBox(3)->text(), p.PhaseBox(3)->text(), p.LinkBox(2)->text(),
                           p.CompressorSwitch()->text(), p.DelayModeRadio(1)->text()};
        // Clearing the caption hook and reapplying the language leaves only the built-in captions,
        // which must equal the table's.
        rig.context.Hooks().applyCaptions = {};
        p.ApplyLanguage(language);
        const QString builtIn[] = {p.MuteBox(3)->text(), p.PhaseBox(3)->text(),
                                   p.LinkBox(2)->text(), p.CompressorSwitch()->text(),
                                   p.DelayModeRadio(1)->text()};
        for (size_t i = 0; i < std::size(shown); ++i)
            EXPECT_EQ(shown[i], builtIn[i]) << language;
    }
}

} // namespace
} // namespace fenno
