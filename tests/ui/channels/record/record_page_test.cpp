// CDialogRec against the simulated amplifier: real clicks, drags and keys on the page, and what
// reached the device — above all that the record EQ never reaches module 13.
#include "eq/eq_block.h"
#include "protocol/channel_logic.h"
#include "protocol/eq_record.h"
#include "protocol/param_address.h"
#include "protocol/value_convert.h"
#include "protocol/value_kind.h"
#include "tests/support/page_rig.h"
#include "tests/support/page_test_util.h"
#include "ui/channels/page_bar.h"
#include "ui/channels/record/record_page.h"
#include "ui/controls/control_id.h"
#include "ui/controls/image_button.h"
#include "ui/controls/image_slider.h"
#include "ui/eq/band_editor.h"
#include "ui/eq/band_list.h"
#include "ui/eq/eq_editor_group.h"
#include "ui/eq/eq_panel.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTest>
#include <cmath>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <memory>

namespace fenno {
namespace {

using test::ClickBox;
using test::DragExactly;
using test::DrainedPayloads;
using test::ExpectReachableControlsNamed;
using test::ExpectSlidersInRange;
using test::Hex;
using test::PageRig;
using test::ParamPayload;
using test::Prefix;
using test::SetStoreHost;
using test::ShowSettled;
using test::WordFloat;

// Returns the first slider with that control id in findChildren order, or nullptr when none has
// it.
CXBmpSlider* SliderWithId(QWidget* parent, int id) {
    for (CXBmpSlider* s : parent->findChildren<CXBmpSlider*>())
        if (s->controlId() == id) return s;
    return nullptr;
}

// Built once; every case below takes its record-channel parameter addresses from this table.
const RecordChannelAddresses kRec = RecordChannelParams();

class RecordPageTest : public ::testing::Test {
  public:
    void SetUp() override {
        // The rig must have finished syncing with the simulator before any test sets values or
        // opens the page.
        ASSERT_TRUE(rig.synced);
        PageHooks& h = rig.context.Hooks();
        // Page switches are only recorded, never performed; the second argument is ignored.
        h.openPage = [this](int page, int) { opened.push_back(page); };
    }

    // Writes go through the device command path, so values set before Open are already in the
    // store when the page first reads it.
    void Set(ParamAddress a, double value) { rig.dev.Cmd().SetParam(a.module, a.index, value); }
    const ParamStore& Store() { return rig.dev.Store(); }

    CDialogRec& Open(int language = 0) {
        // The language is set before construction so that the page builds its captions in it; a
        // second Open replaces and destroys the earlier page.
        rig.context.SetLanguage(language);
        page = std::make_unique<CDialogRec>(rig.context);
        ShowSettled(*page, rig);
        return *page;
    }

    std::vector<std::string> Sent(ParamAddress a) { return DrainedPayloads(rig, a); }

    // The simulator's bytes of module 13 rows 0..6: the record levels, compressor and switch.
    std::vector<uint8_t> RecordRows() {
        // Draining first lets queued writes reach the simulator before its memory is read. Each
        // row contributes count values of 4 bytes from its ValueOffset; a row missing from the
        // table fails the check and is skipped.
        EXPECT_TRUE(rig.Drain());
        const auto memory = rig.sim.Memory();
        std::vector<uint8_t> out;
        for (int index = 0; index <= 6; ++index) {
            const ParamEntry* row = FindParam(13, index);
            EXPECT_TRUE(row) << index;
            if (!row) continue;
            out.insert(out.end(), memory.begin() + row->ValueOffset(),
                       memory.begin() + row->ValueOffset() + 4 * row->count);
        }
        return out;
    }

    PageRig rig;
    std::unique_ptr<CDialogRec> page;
    std::vector<int> opened;
};

// ---- one row per behaviour: an action, then the last payload it must send ----

struct ActionCase {
    const char* name;
    std::function<void(RecordPageTest&)> setup;
    std::function<void(CDialogRec&)> act;
    ParamAddress address;
    std::string payload;
    // valueIndex selects LevelValue(i), whose text must then equal text; -1 skips that check.
    int valueIndex; // the value text that must follow (-1: none)
    const char* text;
};

// Key cases start from a stored value, so one arrow step is traced exactly: 50 with Left sends 49,
// and 10 with Right sends 11. The switch click inverts the stored state, so 1 sends 0 and 0 sends
// 1.
std::vector<ActionCase> ActionCases() {
    return {
        {"RecordLevelTo80SendsPointEight",
         {},
         [](CDialogRec& p) { DragExactly(p.LevelSlider(4), 80); },
         kRec.recordLevel,
         ParamPayload(kRec.recordLevel, 80),
         4,
         "80%"},
        {"DirectLevelDrag",
         {},
         [](CDialogRec& p) { DragExactly(p.LevelSlider(0), 35); },
         kRec.directLevel,
         ParamPayload(kRec.directLevel, 35),
         0,
         "35%"},
        {"MusicLevelKey", [](RecordPageTest& t) { t.Set(kRec.musicLevel, 50); },
         [](CDialogRec& p) { QTest::keyClick(p.LevelSlider(3), Qt::Key_Left); }, kRec.musicLevel,
         ParamPayload(kRec.musicLevel, 49), 3, "49%"},
        {"EchoLevelKey", [](RecordPageTest& t) { t.Set(kRec.echoLevel, 10); },
         [](CDialogRec& p) { QTest::keyClick(p.LevelSlider(2), Qt::Key_Right); }, kRec.echoLevel,
         ParamPayload(kRec.echoLevel, 11), 2, "11%"},
        {"CompressorSwitchOnSendsZero", [](RecordPageTest& t) { t.Set(kRec.compressorSwitch, 1); },
         [](CDialogRec& p) { ClickBox(p.CompressorSwitch()); }, kRec.compressorSwitch,
         ParamPayload(kRec.compressorSwitch, 0), -1, ""},
        {"CompressorSwitchOffSendsOne", [](RecordPageTest& t) { t.Set(kRec.compressorSwitch, 0); },
         [](CDialogRec& p) { ClickBox(p.CompressorSwitch()); }, kRec.compressorSwitch,
         ParamPayload(kRec.compressorSwitch, 1), -1, ""},
    };
}

class RecordPageActions : public RecordPageTest,
                          public ::testing::WithParamInterface<ActionCase> {};

TEST_P(RecordPageActions, ReachModuleThirteen) {
    const ActionCase& c = GetParam();
    if (c.setup) c.setup(*this);
    CDialogRec& p = Open();
    c.act(p);
    const std::vector<std::string> sent = Sent(c.address);
    // Only the last payload counts, since a drag may send several intermediate values on its way
    // to the target.
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back(), c.payload);
    if (c.valueIndex >= 0) {
        EXPECT_EQ(p.LevelValue(c.valueIndex)->text(), c.text);
    }
    // No link set here: nothing reaches an output channel's module.
    for (const std::string& payload : rig.PayloadsStarting("09"))
        EXPECT_EQ(payload.substr(0, 6), "09000D") << payload;
}

// Each instance is named after its case, so a failure names the behaviour.
INSTANTIATE_TEST_SUITE_P(Table, RecordPageActions, ::testing::ValuesIn(ActionCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- compressor ----

TEST_F(RecordPageTest, RatioFortySendsThreeQuartersAsThirdWord) {
    // Stored ratio is 2.0 before the drag; moving the ratio slider to 40 shows 4.0:1 and sends
    // 0.75 as the third word, which equals 1 − 1/4.
    rig.dev.Cmd().SetChannelCompressor(kRecordChannel, -12, 2.0f, 10, 200);
    CDialogRec& p = Open();
    DragExactly(p.CompressorSlider(1), 40);
    ASSERT_EQ(p.CompressorSlider(1)->getPos(), 40);
    EXPECT_EQ(p.CompressorValue(1)->text(), "4.0:1");
    const std::vector<std::string> sent = Sent(kRec.compressor);
    ASSERT_FALSE(sent.empty());
    // Five header bytes (ten hex digits) followed by seven 8-digit words: the whole compressor row
    // goes out even though one slider moved.
    ASSERT_EQ(sent.back().size(), 10u + 7 * 8);
    EXPECT_EQ(sent.back().substr(0, 10), Hex({0x09, 0x00, 13, 4, 7}));
    EXPECT_FLOAT_EQ(WordFloat(sent.back(), 2), 0.75f);
    EXPECT_EQ(WordFloat(sent.back(), 0), -12.0f) << "threshold kept";
    EXPECT_EQ(Store().compressor[kRecordChannel].ratio, 4.0f);
}

// A fractional attack from a file is sent rounded to whole ms when another slider moves.
TEST_F(RecordPageTest, UnmovedAttackGoesOutRoundedToWholeMs) {
    // Attack is stored as 12.6 and never touched; a Right key on the threshold slider (−20 to −19)
    // sends the whole row, with the attack rounded to 13 ms before the formula on the next line.
    rig.dev.Cmd().SetChannelCompressor(kRecordChannel, -20, 3.0f, 12.6f, 300);
    CDialogRec& p = Open();
    QTest::keyClick(p.CompressorSlider(0), Qt::Key_Right);
    const std::vector<std::string> sent = Sent(kRec.compressor);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(WordFloat(sent.back(), 0), -19.0f);
    const float attack = float(1.0 - std::exp(-1.0 / (13.0 * 48.0)));
    EXPECT_FLOAT_EQ(WordFloat(sent.back(), 5), attack);
    EXPECT_EQ(p.CompressorValue(0)->text(), "-19dB");
}

// ---- the record EQ stays on the PC ----

struct EqActionCase {
    const char* name;
    std::function<void(RecordPageTest&, CDialogRec&)> act;
    std::function<void(RecordPageTest&, CDialogRec&)> check;
};

std::vector<EqActionCase> EqActionCases() {
    return {
        {"GainKeyInTheBandEditor",
         [](RecordPageTest&, CDialogRec& p) {
             p.EqGroup()->SelectBand(2);
             CXBmpSlider* gain = SliderWithId(p.EqGroup()->Editor(), CBandEditor::kGainSliderId);
             ASSERT_TRUE(gain);
             // Thirty Right steps from 0 dB land near +3.0 dB, so each step adds about 0.1 dB.
             for (int i = 0; i < 30; ++i)
                 QTest::keyClick(gain, Qt::Key_Right);
         },
         [](RecordPageTest& t, CDialogRec&) {
             EXPECT_NEAR(t.Store().ReadEqBand(kRecordEqBlock, 2).gainDb, 3.0, 0.05)
                 << "the band is kept on the PC";
         }},
        {"ResetEq",
         [](RecordPageTest& t, CDialogRec& p) {
             // The band is written as 6 dB first and the page refreshed so that the reset has
             // something to undo; afterwards the band must be 0 dB at 100 Hz and the editor
             // closed.
             t.rig.dev.Cmd().WriteEqRecord(kRecordEqBlock, 1, 6.0f, 1234, 2.0f, 1);
             p.RefreshFromStore();
             p.EqGroup()->SelectBand(1);
             p.ResetEq();
         },
         [](RecordPageTest& t, CDialogRec& p) {
             const EqRecord r = t.Store().ReadEqBand(kRecordEqBlock, 1);
             EXPECT_EQ(r.gainDb, 0.0f);
             EXPECT_EQ(r.freqHz, 100);
             EXPECT_EQ(p.EqGroup()->SelectedBand(), -1) << "the editor closes";
             EXPECT_EQ(p.EqGroup()->Panel()->Band(1)->frequency, 100.0f);
         }},
        {"PasteMusicEq",
         [](RecordPageTest& t, CDialogRec& p) {
             t.rig.dev.Cmd().SetEqBand(kMusicEqBlock, 0, 1, 63, -4.5f, 0.9f);
             t.rig.dev.Cmd().SetEqBand(kMusicEqBlock, 4, 1, 700, 7.0f, 3.0f);
             t.rig.context.SetCopiedEqBlock(kMusicEqBlock);
             // Draining and clearing the journal keeps the music EQ setup writes out of the
             // payload check, so only the paste's traffic is inspected.
             EXPECT_TRUE(t.rig.Drain());
             t.rig.ClearJournal();
             p.EqGroup()->Panel()->RunMenuCommand(CEqPanel::kCmdPasteEq);
         },
         [](RecordPageTest& t, CDialogRec& p) {
             EXPECT_EQ(t.Store().ReadEqBand(kRecordEqBlock, 0).freqHz, 63);
             EXPECT_EQ(t.Store().ReadEqBand(kRecordEqBlock, 4).gainDb, 7.0f);
             EXPECT_EQ(p.EqGroup()->Panel()->Band(4)->gain, 7.0f) << "the graph shows the paste";
         }},
    };
}

class RecordEqActions : public RecordPageTest,
                        public ::testing::WithParamInterface<EqActionCase> {};

TEST_P(RecordEqActions, LeaveTheRecordRowsOfTheDeviceAlone) {
    const EqActionCase& c = GetParam();
    // Distinct values in every row, so an overwrite cannot hide behind a coincidence.
    Set(kRec.directLevel, 100);
    Set(kRec.reverbLevel, 41);
    Set(kRec.echoLevel, 42);
    Set(kRec.musicLevel, 43);
    Set(kRec.compressorSwitch, 1);
    Set(kRec.recordLevel, 77);
    rig.dev.Cmd().SetChannelCompressor(kRecordChannel, -9, 3.0f, 5, 250);
    CDialogRec& p = Open();
    // The snapshot is taken after Open, so anything the page writes on opening is already part of
    // the baseline.
    const std::vector<uint8_t> before = RecordRows();
    c.act(*this, p);
    EXPECT_EQ(RecordRows(), before);
    // Any payload beginning 09000D is a write to module 13 and fails, whatever its index.
    for (const std::string& payload : rig.Payloads())
        EXPECT_NE(payload.substr(0, 6), "09000D") << "sent to module 13: " << payload;
    c.check(*this, p);
}

INSTANTIATE_TEST_SUITE_P(Table, RecordEqActions, ::testing::ValuesIn(EqActionCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RecordPageTest, RecordEqSurvivesARefresh) {
    CDialogRec& p = Open();
    p.EqGroup()->SelectBand(3);
    CXBmpSlider* gain = SliderWithId(p.EqGroup()->Editor(), CBandEditor::kGainSliderId);
    ASSERT_TRUE(gain);
    // One Left step pushes band 3 below 0 dB; RefreshFromStore must not reset it, and the list
    // must still hold 5 bands.
    QTest::keyClick(gain, Qt::Key_Left);
    const float kept = p.EqGroup()->Panel()->Band(3)->gain;
    ASSERT_LT(kept, 0.0f);
    p.RefreshFromStore();
    EXPECT_EQ(p.EqGroup()->Panel()->Band(3)->gain, kept);
    EXPECT_EQ(p.EqGroup()->List()->rowCount(), 5);
}

TEST_F(RecordPageTest, BypassIsOffAndSendsNothing) {
    CDialogRec& p = Open();
    EXPECT_TRUE(p.SupportsEq());
    EXPECT_FALSE(p.EqBypass());
    // Bypass stays off after the toggle, and nothing may be sent for it.
    p.ToggleEqBypass();
    EXPECT_FALSE(p.EqBypass());
    EXPECT_TRUE(rig.Drain());
    EXPECT_TRUE(rig.Payloads().empty());
}

TEST_F(RecordPageTest, NoteUnderTheGraphInBothLanguages) {
    CDialogRec& p = Open(0);
    EXPECT_TRUE(p.EqNote()->isVisibleTo(&p));
    EXPECT_EQ(p.EqNote()->text(), QString::fromUtf8("录音均衡只保存在电脑上，不发送到设备。"));
    p.ApplyLanguage(1);
    EXPECT_EQ(p.EqNote()->text(),
              "The record EQ is kept on this PC only; it is not sent to the device.");
    // The note must sit below the EQ group, compared by top edge.
    EXPECT_GT(p.EqNote()->geometry().top(), p.EqGroup()->geometry().top());
}

// ---- page bar ----

TEST_F(RecordPageTest, PageBarShowsRecordPressedAndOpensOtherPages) {
    CDialogRec& p = Open(1);
    COutputPageBar* bar = p.PageBar();
    // On the record page 1074 is the visible, pressed page button and 1075 is hidden, as in the
    // bar test's record case.
    EXPECT_TRUE(bar->Button(kPageButton1074Id)->isVisibleTo(&p));
    EXPECT_FALSE(bar->Button(kPageButton1075Id)->isVisibleTo(&p));
    EXPECT_TRUE(bar->Button(kPageButton1074Id)->isSelected());
    // The sixth channel button asks for channel 5: the hook sees the output page opened and the
    // context channel becomes 5; Location then opens the surround page.
    QTest::mouseClick(bar->Button(kChannelButtonIds[5]), Qt::LeftButton);
    QTest::mouseClick(bar->Button(kLocationButtonId), Qt::LeftButton);
    EXPECT_EQ(opened, (std::vector<int>{kOutputPage, kSurroundPage}));
    EXPECT_EQ(rig.context.OutputChannel(), 5);
}

// ---- hostile values and names ----

TEST_F(RecordPageTest, HostileImageKeepsEverySliderInRange) {
    CDialogRec& p = Open();
    ParamStore& s = rig.dev.Store();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // NaN, both infinities and ±1e30 are written straight into every record row and the
    // compressor, with the last compressor field negated. Each refresh must keep every slider in
    // its range.
    for (double v : {nan, inf, -inf, 1e30, -1e30}) {
        SCOPED_TRACE(v);
        for (ParamAddress a : {kRec.directLevel, kRec.reverbLevel, kRec.echoLevel, kRec.musicLevel,
                               kRec.recordLevel, kRec.compressorSwitch})
            SetStoreHost(s, a, v);
        s.compressor[kRecordChannel] = {float(v), float(v), float(v), float(-v)};
        p.RefreshFromStore();
        ExpectSlidersInRange(&p);
    }
    // After all five refreshes nothing may have been queued for the device.
    EXPECT_TRUE(rig.Drain());
    EXPECT_TRUE(rig.Payloads().empty()) << "a refresh sends nothing";
}

TEST_F(RecordPageTest, EveryInteractiveControlIsNamed) {
    CDialogRec& p = Open();
    // Band 0 is selected so that the band editor's controls are reachable and checked too.
    p.EqGroup()->SelectBand(0);
    for (int language : {0, 1}) {
        p.ApplyLanguage(language);
        ExpectReachableControlsNamed<QComboBox>(&p, std::to_string(language));
    }
    p.ApplyLanguage(1);
    EXPECT_EQ(p.LevelSlider(4)->accessibleName(), "Rec Level");
    p.ApplyLanguage(0);
    EXPECT_EQ(p.LevelSlider(4)->accessibleName(), QString::fromUtf8("录音电平"));
}

} // namespace
} // namespace fenno
