// The input source windows, the machine settings dialog and the automatic SUB dialog against the
// simulated amplifier: what each action sends, what the windows show, hostile device values.
#include "protocol/bytes.h"
#include "protocol/model_rules.h"
#include "protocol/param_address.h"
#include "protocol/value_kind.h"
#include "tests/support/page_rig.h"
#include "tests/support/page_test_util.h"
#include "ui/controls/image_slider.h"
#include "ui/tools/settings/auto_sub_dialog.h"
#include "ui/tools/settings/input_source_window.h"
#include "ui/tools/settings/machine_settings_dialog.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <memory>

namespace fenno::test {
namespace {

// Non-finite values are fed through SetParam or the device records to check that each window
// clamps or rejects what the device reports instead of showing it.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// A drag of the thumb with the mouse to the pixel the slider's own mapping turns into pos.
void DragSlider(CXBmpSlider* s, int pos) {
    // Both steps aim at the same pos, so a test can compare the slider's position and the value
    // sent with that pos exactly afterwards.
    DragToPixelOf(s, pos);
    FinishWithArrows(s, pos, 20);
}

// Every control a user can reach has a name in the current language.
void ExpectNamed(QWidget* window, const char* what) {
    // The second check keeps a window with no reachable controls from passing the naming check
    // trivially.
    ExpectReachableControlsNamed<CXBmpSlider>(window, what);
    EXPECT_FALSE(ReachableControls<CXBmpSlider>(window).empty()) << what;
}

// The five board-code bytes are copied into the simulated identity and a sixth byte is set to
// zero; the default board leaves every byte zero.
SimConfig ModelConfig(const char* model, InputBoardCode board = {}) {
    SimConfig c;
    c.identity.model = model;
    c.identity.board = {board[0], board[1], board[2], board[3], board[4], 0};
    return c;
}

// ---- input source ----

TEST(MusicInputTest, SourceButtonsSendTheirOwnCodes) {
    // The Pellin panel shows four sources under its own captions; each click must send exactly one
    // source payload and leave the simulator holding that row's code, not its caption's position.
    PageRig rig(ModelConfig("Pellin"));
    ASSERT_TRUE(rig.synced);
    // The template comes from the synced device info, the same way a caller picks the layout, so
    // the test also covers that model-to-template step.
    CDialogMusicInput dlg(rig.context, InputPageTemplate(rig.dev.State().Info()));
    dlg.RefreshFromStore();
    dlg.show();
    const struct {
        const char* caption;
        int code;
    } cases[] = {{"RCA", 11}, {"SC-USB", 12}, {"Bluetooth", 13}, {"Digital", 5}};
    // Mouse clicks need a mapped window; without waiting, the clicks below could go to a widget
    // that is not yet exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    for (const auto& c : cases) {
        // The journal is cleared before each click so the payload count belongs to this click
        // alone.
        rig.ClearJournal();
        QRadioButton* b = dlg.SourceButton(c.code);
        ASSERT_TRUE(dlg.RowShown(c.code)) << c.caption;
        EXPECT_EQ(b->text(), QString::fromUtf8(c.caption));
        // A real mouse press inside the button, rather than click(), so the path through mouse
        // events is what gets tested.
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2));
        ASSERT_TRUE(rig.Drain());
        EXPECT_EQ(rig.PayloadsStarting(Prefix(kMusicInputSource)).size(), 1u) << c.caption;
        EXPECT_EQ(SimHost(rig.sim, kMusicInputSource), c.code) << c.caption;
    }
    // Choosing the source already chosen chooses it again, once.
    rig.ClearJournal();
    // The last case chose Digital (code 5), so this click repeats the current source; exactly one
    // payload shows that a repeated choice is neither suppressed nor sent twice.
    QTest::mouseClick(dlg.SourceButton(5), Qt::LeftButton, {},
                      QPoint(8, dlg.SourceButton(5)->height() / 2));
    ASSERT_TRUE(rig.Drain());
    EXPECT_EQ(rig.PayloadsStarting(Prefix(kMusicInputSource)).size(), 1u);
    // HDMI rows are not on this panel.
    EXPECT_FALSE(dlg.RowShown(0));
}

// Each drag must send the row's level, leave the simulator's host value at the dragged percent and
// show it as "N%"; the cases cover a middle value and both ends.
TEST(MusicInputTest, LevelSliderSendsAndShowsPercent) {
    PageRig rig(ModelConfig("Fenno"));
    ASSERT_TRUE(rig.synced);
    CDialogMusicInput dlg(rig.context, InputPageTemplate(rig.dev.State().Info()));
    dlg.RefreshFromStore();
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    const struct {
        int code;
        int level;
    } cases[] = {{5, 37}, {11, 100}, {0, 0}};
    for (const auto& c : cases) {
        rig.ClearJournal();
        DragSlider(dlg.LevelSlider(c.code), c.level);
        ASSERT_TRUE(rig.Drain());
        EXPECT_FALSE(rig.PayloadsStarting(Prefix(MusicSourceLevel(c.code))).empty()) << c.code;
        // SimHost reads the value back in host units, so percent is compared directly, within 1e-3
        // for float rounding.
        EXPECT_NEAR(SimHost(rig.sim, MusicSourceLevel(c.code)), c.level, 1e-3) << c.code;
        EXPECT_EQ(dlg.LevelText(c.code)->text(), QStringLiteral("%1%").arg(c.level));
    }
    // SPDIF1 at 37 is 0.37 on the device.
    const auto mem = rig.sim.Memory();
    float f;
    const uint32_t w = LoadBe32(&mem[size_t(FindParam(MusicSourceLevel(5))->ValueOffset())]);
    // memcpy, not a pointer cast, reinterprets the word's bits as a float without breaking
    // aliasing rules.
    std::memcpy(&f, &w, 4);
    EXPECT_NEAR(f, 0.37f, 1e-4);
}

// The dialog is never shown here; RefreshFromStore alone must set the radios from the stored
// source value.
TEST(MusicInputTest, CurrentSourceChecksItsRadioOrNone) {
    PageRig rig(ModelConfig("Fenno"));
    ASSERT_TRUE(rig.synced);
    CDialogMusicInput dlg(rig.context, InputPageTemplate(rig.dev.State().Info()));
    const struct {
        const char* what;
        double source;
        int checked; // -1: no radio
    } cases[] = {
        {"a source of the panel", 11, 11},
        {"HDMI5 has no button on this panel", 4, -1},
        {"above 13", 20, -1},
        {"a device byte of 255", 255, -1},
        {"not a number", kNaN, -1},
        {"back to a source of the panel", 2, 2},
    };
    for (const auto& c : cases) {
        // The value is written through the command path and drained first, and only then is the
        // journal cleared, so anything the refresh itself sends would show up below.
        rig.context.Cmd().SetParam(kMusicInputSource.module, kMusicInputSource.index, c.source);
        ASSERT_TRUE(rig.Drain());
        rig.ClearJournal();
        dlg.RefreshFromStore();
        ASSERT_TRUE(rig.Drain());
        // Showing the source sends nothing.
        EXPECT_TRUE(rig.PayloadsStarting("09").empty()) << c.what;
        // All fourteen codes are checked, including those with no row on this panel, so a value of
        // -1 means every radio must be unchecked.
        for (int code = 0; code < kInputSourceCount; ++code)
            EXPECT_EQ(dlg.SourceButton(code)->isChecked(), code == c.checked)
                << c.what << ", code " << code;
    }
}

// "Nobody" is an unknown model, so all fourteen rows exist; codes cycle through the six hostile
// values by code % 6, e.g. code 7 gets +infinity (index 1) and code 5 gets 250.
TEST(MusicInputTest, HostileLevelsStayInRange) {
    PageRig rig(ModelConfig("Nobody"));
    ASSERT_TRUE(rig.synced);
    const double hostile[] = {kNaN, kInf, -kInf, 1e30, -1e30, 250};
    for (int code = 0; code < kInputSourceCount; ++code) {
        const ParamAddress a = MusicSourceLevel(code);
        // The values are stored before the dialog exists, so its first refresh is what must clamp
        // them.
        rig.context.Cmd().SetParam(a.module, a.index, hostile[size_t(code) % std::size(hostile)]);
    }
    CDialogMusicInput dlg(rig.context, InputPageTemplate(rig.dev.State().Info()));
    dlg.RefreshFromStore();
    for (int code = 0; code < kInputSourceCount; ++code) {
        ASSERT_TRUE(dlg.RowShown(code));
        // Whatever the stored value, the slider must sit in 0..100 and the text must show that
        // same clamped position.
        const int pos = dlg.LevelSlider(code)->getPos();
        EXPECT_GE(pos, 0) << code;
        EXPECT_LE(pos, 100) << code;
        EXPECT_EQ(dlg.LevelText(code)->text(), QStringLiteral("%1%").arg(pos));
    }
}

// On Arven the SPDIF1 row (code 5) is optional: it stays hidden under the synced command set and
// appears once the command version reads 20, while fixed rows such as code 3 show either way.
TEST(MusicInputTest, ArvenShowsSpdifOnlyWithCommandSetTwenty) {
    PageRig rig(ModelConfig("Arven"));
    ASSERT_TRUE(rig.synced);
    CDialogMusicInput dlg(rig.context, InputPageTemplate(rig.dev.State().Info()));
    dlg.RefreshFromStore();
    EXPECT_FALSE(dlg.RowShown(5));
    EXPECT_TRUE(dlg.RowShown(3));
    {
        // Device info is shared state guarded by this mutex, so the test writes it under the lock
        // before the refresh reads it.
        std::lock_guard lock(rig.dev.State().mutex);
        rig.dev.State().info.commandVersion = 20;
    }
    dlg.RefreshFromStore();
    EXPECT_TRUE(dlg.RowShown(5));
    EXPECT_EQ(dlg.SourceButton(5)->text(), QStringLiteral("SPDIF1"));
    // Nothing hides it again.
    {
        std::lock_guard lock(rig.dev.State().mutex);
        rig.dev.State().info.commandVersion = 24;
    }
    dlg.RefreshFromStore();
    EXPECT_TRUE(dlg.RowShown(5));
}

// The 0x55-marked board code makes the device info select the board-code window's template, and
// that window places each row on the slot BoardInputLayout gives it.
TEST(MusicInputTest, BoardCodeWindowPlacesRowsOnSlots) {
    PageRig rig(ModelConfig("Fenno", {0x55, 0x23, 0x09, 0x01, 0x00}));
    ASSERT_TRUE(rig.synced);
    ASSERT_EQ(InputPageTemplate(rig.dev.State().Info()), CDialogMusicInputSet::kTemplateId);
    CDialogMusicInputSet dlg(rig.context);
    dlg.RefreshFromStore();
    dlg.show();
    const struct {
        int code;
        const char* caption;
        int slot;
    } rows[] = {
        {0, "Android", 0}, {1, "HDMI1", 1}, {5, "SPDIF", 2}, {8, "COAX1", 3}, {11, "AUX", 4}};
    // Counting shown rows across all codes proves that no rows beyond the five in the board code
    // appear.
    int shown = 0;
    for (int code = 0; code < kInputSourceCount; ++code)
        shown += dlg.RowShown(code) ? 1 : 0;
    EXPECT_EQ(shown, 5);
    for (const auto& r : rows) {
        ASSERT_TRUE(dlg.RowShown(r.code)) << r.caption;
        EXPECT_EQ(dlg.SourceButton(r.code)->text(), QString::fromUtf8(r.caption));
        // Slot tops are whole multiples of kInputSlotHeight; e.g. COAX1 on slot 3 must sit at 3 *
        // kInputSlotHeight.
        EXPECT_EQ(dlg.SlotTop(r.code), r.slot * kInputSlotHeight) << r.caption;
    }
    // Rows keep their order on screen, one slot each.
    for (size_t i = 1; i < std::size(rows); ++i)
        EXPECT_GT(dlg.SourceButton(rows[i].code)->mapTo(&dlg, QPoint()).y(),
                  dlg.SourceButton(rows[i - 1].code)->mapTo(&dlg, QPoint()).y());
    // The row buttons drive the device like the model layouts do.
    rig.ClearJournal();
    dlg.SourceButton(8)->click();
    ASSERT_TRUE(rig.Drain());
    EXPECT_EQ(SimHost(rig.sim, kMusicInputSource), 8);
}

// The wheel event goes to the dialog, not to the slider, and must still move the slider that has
// focus and send its new level.
TEST(MusicInputTest, WheelOverTheWindowTurnsTheFocusedSlider) {
    PageRig rig(ModelConfig("Fenno"));
    ASSERT_TRUE(rig.synced);
    CDialogMusicInput dlg(rig.context, InputPageTemplate(rig.dev.State().Info()));
    dlg.RefreshFromStore();
    dlg.show();
    CXBmpSlider* s = dlg.LevelSlider(11);
    s->setFocus();
    const int before = s->getPos();
    const QPointF at(2, 2);
    // The angle delta of one 120-unit notch points up when the position is below 50 and down
    // otherwise, so the slider always has room to move away from an end stop.
    QWheelEvent e(at, dlg.mapToGlobal(at), QPoint(), QPoint(0, before < 50 ? 120 : -120),
                  Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&dlg, &e);
    EXPECT_NE(s->getPos(), before);
    ASSERT_TRUE(rig.Drain());
    // The device must end up holding the slider's new position, not the old one.
    EXPECT_NEAR(SimHost(rig.sim, MusicSourceLevel(11)), s->getPos(), 1e-3);
}

// ---- machine settings ----

MachineSettingsRecord Record(std::initializer_list<std::pair<int, uint8_t>> bytes) {
    // The record starts zeroed, with bytes 5 and 6 (the microphone and music maxima) at 99, so
    // start volumes given in a case are not clamped by a zero maximum.
    MachineSettingsRecord r{};
    r[5] = 99;
    r[6] = 99;
    for (auto [i, v] : bytes)
        r[size_t(i)] = v;
    return r;
}

// Start must be called first in each test: it builds the rig with the given record, collects info
// messages, switches to language 1 and opens the dialog; rig and dlg stay null until then.
class SetDlgTest : public ::testing::Test {
  public:
    void Start(MachineSettingsRecord settings) {
        SimConfig c;
        c.settings = settings;
        rig = std::make_unique<PageRig>(c);
        ASSERT_TRUE(rig->synced);
        // Each info message is kept so tests can check its text and count; the int argument is
        // ignored.
        rig->context.Hooks().showInfo = [this](const QString& text, int) { infos.push_back(text); };
        rig->context.SetLanguage(1);
        dlg = std::make_unique<CSetDlg>(rig->context);
        dlg->RefreshFromStore();
        dlg->show();
    }
    // machineSettingsSent is the record the dialog reads as the device's settings on its next
    // refresh; it is written under the state mutex because device state is shared.
    void SetActive(const MachineSettingsRecord& r) {
        std::lock_guard lock(rig->dev.State().mutex);
        rig->dev.State().machineSettingsSent = r;
    }
    std::unique_ptr<PageRig> rig;
    std::unique_ptr<CSetDlg> dlg;
    std::vector<QString> infos;
};

TEST_F(SetDlgTest, OpensOnTheDeviceSettingsAndApplyKeepsThem) {
    // Bytes traced by the checks below: 0–2 save mode, 3/4 mic and music start, 5/6 their maxima,
    // 7 panel lock, 11 power-on mode, and 12 with HDMI mute in bit 0 and the route index in the
    // high nibble (0x21 is mute on, route 2); byte 8 has no control.
    const MachineSettingsRecord device = Record({{0, 1},
                                                 {1, 1},
                                                 {2, 1},
                                                 {3, 25},
                                                 {4, 0},
                                                 {5, 60},
                                                 {6, 40},
                                                 {7, 1},
                                                 {8, 0x83},
                                                 {11, 3},
                                                 {12, 0x21}});
    Start(device);
    EXPECT_EQ(dlg->WorkingCopy(), device);
    EXPECT_EQ(dlg->MaxSlider(CSetDlg::kMic)->getPos(), 60);
    EXPECT_EQ(dlg->MaxText(CSetDlg::kMusic)->text(), QStringLiteral("40"));
    EXPECT_EQ(dlg->StartSlider(CSetDlg::kMic)->getPos(), 25);
    // The start slider's range follows the maximum, here 60.
    EXPECT_EQ(dlg->StartSlider(CSetDlg::kMic)->maximum(), 60);
    EXPECT_TRUE(dlg->EnableBox(CSetDlg::kMic)->isChecked());
    EXPECT_FALSE(dlg->EnableBox(CSetDlg::kMusic)->isChecked());
    // A music start of 0 shows as Invalid and leaves its slider disabled.
    EXPECT_EQ(dlg->StartText(CSetDlg::kMusic)->text(), QStringLiteral("Invalid"));
    EXPECT_FALSE(dlg->StartSlider(CSetDlg::kMusic)->isSliderEnabled());
    EXPECT_TRUE(dlg->SaveModeRadio(1)->isChecked());
    EXPECT_TRUE(dlg->PanelLockBox()->isChecked());
    EXPECT_EQ(dlg->PowerOnMode()->currentIndex(), 3);
    EXPECT_TRUE(dlg->HdmiMuteBox()->isChecked());
    EXPECT_TRUE(dlg->RouteRadio(2)->isChecked());

    rig->ClearJournal();
    // Applying without edits must send the working copy unchanged and report success once.
    dlg->ApplyButton()->click();
    ASSERT_TRUE(rig->Drain());
    // Not a record of zeros: the maxima the device had are what it gets back.
    EXPECT_EQ(rig->sim.Settings(), device);
    ASSERT_EQ(infos.size(), 1u);
    EXPECT_EQ(infos[0], QStringLiteral("Setting valid"));
}

TEST_F(SetDlgTest, EditsChangeTheWorkingCopyAndApplySendsIt) {
    // The cases run in order on one dialog, each building on the last; e.g. the mic start is 50
    // after the first case, so lowering the maximum to 30 pulls it down to 30 as well.
    Start(Record({{3, 45}, {4, 20}, {5, 80}, {6, 70}}));
    struct Case {
        const char* what;
        std::function<void(CSetDlg&)> action;
        std::vector<std::pair<int, uint8_t>> bytes; // working copy after the action
        int micVolumeSent;                          // -1: no microphone volume sent
    };
    const Case cases[] = {
        {"mic start volume follows the slider and is heard at once",
         [](CSetDlg& d) { DragSlider(d.StartSlider(CSetDlg::kMic), 50); },
         {{3, 50}},
         50},
        {"lowering the mic maximum below the start volume pulls it down",
         [](CSetDlg& d) { DragSlider(d.MaxSlider(CSetDlg::kMic), 30); },
         {{5, 30}, {3, 30}},
         30},
        {"clearing the music start volume",
         [](CSetDlg& d) { d.EnableBox(1)->click(); },
         {{4, 0}},
         -1},
        {"by mode", [](CSetDlg& d) { d.SaveModeRadio(1)->click(); }, {{0, 1}, {1, 1}, {2, 1}}, -1},
        {"by power", [](CSetDlg& d) { d.SaveModeRadio(0)->click(); }, {{0, 0}, {1, 0}, {2, 0}}, -1},
        {"panel lock", [](CSetDlg& d) { d.PanelLockBox()->click(); }, {{7, 1}}, -1},
        {"power-on mode M2",
         [](CSetDlg& d) { d.PowerOnMode()->setCurrentIndex(2); },
         {{11, 2}},
         -1},
        {"HDMI mute", [](CSetDlg& d) { d.HdmiMuteBox()->click(); }, {{12, 0x01}}, -1},
        {"route to SBL/SBR keeps the mute",
         [](CSetDlg& d) { d.RouteRadio(1)->click(); },
         {{12, 0x11}},
         -1},
        {"route to both", [](CSetDlg& d) { d.RouteRadio(2)->click(); }, {{12, 0x21}}, -1},
        {"HDMI unmuted keeps the route",
         [](CSetDlg& d) { d.HdmiMuteBox()->click(); },
         {{12, 0x20}},
         -1},
    };
    // Only changes to the mic start volume send kMicVolume at once; every other edit stays in the
    // working copy until Apply.
    for (const Case& c : cases) {
        rig->ClearJournal();
        c.action(*dlg);
        ASSERT_TRUE(rig->Drain());
        for (auto [i, v] : c.bytes)
            EXPECT_EQ(dlg->WorkingCopy()[size_t(i)], v) << c.what << ", byte " << i;
        const auto sent = rig->PayloadsStarting(Prefix(kMicVolume));
        if (c.micVolumeSent < 0) {
            EXPECT_TRUE(sent.empty()) << c.what;
        } else {
            EXPECT_FALSE(sent.empty()) << c.what;
            EXPECT_NEAR(SimHost(rig->sim, kMicVolume), c.micVolumeSent, 1e-3) << c.what;
        }
        // Nothing but the volume reaches the device before Apply.
        EXPECT_TRUE(rig->PayloadsStarting("91").empty()) << c.what;
    }
    EXPECT_EQ(dlg->StartText(CSetDlg::kMusic)->text(), QStringLiteral("Invalid"));
    const MachineSettingsRecord work = dlg->WorkingCopy();
    dlg->ApplyButton()->click();
    ASSERT_TRUE(rig->Drain());
    // After Apply both the simulator and the device state's record must equal the working copy;
    // the lock guards the shared state read.
    EXPECT_EQ(rig->sim.Settings(), work);
    std::lock_guard lock(rig->dev.State().mutex);
    EXPECT_EQ(rig->dev.State().machineSettingsSent, work);
}

// Enabling a start volume takes the current volume clamped to 1..maximum: 80 gives 60, while 0, -5
// and every non-finite value give 1.
TEST_F(SetDlgTest, EnablingTakesTheCurrentVolumeClampedToTheMaximum) {
    Start(Record({{3, 0}, {5, 60}}));
    const struct {
        double volume;
        uint8_t start;
    } cases[] = {{40, 40}, {80, 60}, {0, 1}, {kNaN, 1}, {kInf, 1}, {-5, 1}};
    for (const auto& c : cases) {
        rig->context.Cmd().SetParam(kMicVolume.module, kMicVolume.index, c.volume);
        QCheckBox* box = dlg->EnableBox(CSetDlg::kMic);
        // The box is unchecked first if needed, so each case's second click is always a fresh
        // enable.
        if (box->isChecked()) box->click();
        box->click();
        EXPECT_EQ(dlg->WorkingCopy()[3], c.start) << c.volume;
        EXPECT_EQ(dlg->StartSlider(CSetDlg::kMic)->getPos(), c.start) << c.volume;
        EXPECT_EQ(dlg->StartText(CSetDlg::kMic)->text(), QString::number(c.start));
        EXPECT_TRUE(dlg->StartSlider(CSetDlg::kMic)->isSliderEnabled());
    }
}

// The refresh must raise the slider range to 90 before setting position 80; in the other order the
// position would be clamped to the old maximum of 30.
TEST_F(SetDlgTest, RefreshSetsRangesBeforePositions) {
    Start(Record({{3, 20}, {5, 30}}));
    EXPECT_EQ(dlg->StartSlider(CSetDlg::kMic)->getPos(), 20);
    // A later report raises the maximum and a start volume above the old one.
    SetActive(Record({{3, 80}, {5, 90}}));
    dlg->RefreshFromStore();
    EXPECT_EQ(dlg->StartSlider(CSetDlg::kMic)->maximum(), 90);
    EXPECT_EQ(dlg->StartSlider(CSetDlg::kMic)->getPos(), 80);
    EXPECT_EQ(dlg->StartText(CSetDlg::kMic)->text(), QStringLiteral("80"));
}

TEST_F(SetDlgTest, HostileDeviceBytesShowInRange) {
    Start(Record({}));
    // Out-of-range maxima (0 and 255), start volumes, save-mode bytes of 7, power-on mode 200 and
    // route byte 0xF7 must all show in range or as nothing selected.
    const MachineSettingsRecord hostile = {7, 7,    7,    250,  200, 0,    255,
                                           9, 0xFF, 0xFF, 0xFF, 200, 0xF7, 0xFF};
    SetActive(hostile);
    dlg->RefreshFromStore();
    for (int side : {CSetDlg::kMic, CSetDlg::kMusic}) {
        CXBmpSlider* max = dlg->MaxSlider(side);
        CXBmpSlider* start = dlg->StartSlider(side);
        EXPECT_GE(max->getPos(), 1);
        EXPECT_LE(max->getPos(), 99);
        // The start slider's range never exceeds the shown maximum, and its position stays within
        // that range.
        EXPECT_LE(start->maximum(), max->getPos());
        EXPECT_LE(start->getPos(), start->maximum());
        EXPECT_EQ(dlg->MaxText(side)->text(), QString::number(max->getPos()));
    }
    EXPECT_EQ(dlg->PowerOnMode()->currentIndex(), -1);
    for (int r = 0; r < 3; ++r)
        EXPECT_FALSE(dlg->RouteRadio(r)->isChecked()) << r;
    for (int m = 0; m < 2; ++m)
        EXPECT_FALSE(dlg->SaveModeRadio(m)->isChecked()) << m;
    // Bytes the dialog has no control for go back as they came.
    for (int i : {8, 9, 10, 13})
        EXPECT_EQ(dlg->WorkingCopy()[size_t(i)], hostile[size_t(i)]) << i;
}

// Apply must pull each volume under its new maximum: mic 80 becomes 50, while music at 20 already
// fits under 30 and gets no payload; the ribbon learns of it through one machineSettingsApplied
// signal.
TEST_F(SetDlgTest, ApplyBringsLevelsUnderTheNewMaximaAndTellsTheRibbon) {
    Start(Record({{5, 99}, {6, 99}}));
    rig->context.Cmd().SetParam(kMicVolume.module, kMicVolume.index, 80);
    rig->context.Cmd().SetParam(kMusicVolume.module, kMusicVolume.index, 20);
    QSignalSpy applied(dlg.get(), &CSetDlg::machineSettingsApplied);
    DragSlider(dlg->MaxSlider(CSetDlg::kMic), 50);
    DragSlider(dlg->MaxSlider(CSetDlg::kMusic), 30);
    ASSERT_TRUE(rig->Drain());
    rig->ClearJournal();
    dlg->ApplyButton()->click();
    ASSERT_TRUE(rig->Drain());
    EXPECT_EQ(applied.count(), 1);
    EXPECT_NEAR(SimHost(rig->sim, kMicVolume), 50, 1e-3);
    EXPECT_NEAR(SimHost(rig->sim, kMusicVolume), 20, 1e-3); // already below its maximum
    EXPECT_TRUE(rig->PayloadsStarting(Prefix(kMusicVolume)).empty());
    EXPECT_EQ(rig->sim.Settings()[5], 50);
    EXPECT_EQ(rig->sim.Settings()[6], 30);
}

// Cancel hides the dialog without sending a settings payload; the next refresh rebuilds the
// working copy from the device, so the earlier edits are gone.
TEST_F(SetDlgTest, CancelDropsTheEditsAndTheNextOpeningShowsTheDevice) {
    const MachineSettingsRecord device = Record({{5, 70}, {7, 0}});
    Start(device);
    DragSlider(dlg->MaxSlider(CSetDlg::kMic), 20);
    dlg->PanelLockBox()->click();
    rig->ClearJournal();
    dlg->CancelButton()->click();
    EXPECT_FALSE(dlg->isVisible());
    ASSERT_TRUE(rig->Drain());
    EXPECT_TRUE(rig->PayloadsStarting("91").empty());
    EXPECT_EQ(rig->sim.Settings(), device);
    dlg->RefreshFromStore();
    dlg->show();
    EXPECT_EQ(dlg->WorkingCopy(), device);
    EXPECT_EQ(dlg->MaxSlider(CSetDlg::kMic)->getPos(), 70);
    EXPECT_FALSE(dlg->PanelLockBox()->isChecked());
}

// A factory button only emits its index in restoreFactoryModeRequested; its checked state keeps
// following the device's mode, here 0.
TEST_F(SetDlgTest, WithoutALinkApplyAsksForADeviceAndFactoryButtonsDoNothing) {
    Start(Record({}));
    QSignalSpy restore(dlg.get(), &CSetDlg::restoreFactoryModeRequested);
    dlg->FactoryButton(2)->click();
    ASSERT_EQ(restore.count(), 1);
    EXPECT_EQ(restore.at(0).at(0).toInt(), 2);
    // The pressed button follows the device's mode, not the click.
    EXPECT_TRUE(dlg->FactoryButton(0)->isChecked());
    EXPECT_FALSE(dlg->FactoryButton(2)->isChecked());

    // Without a link, factory clicks emit nothing and Apply shows a message in the current
    // language.
    rig->dev.Disconnect(false);
    dlg->FactoryButton(3)->click();
    EXPECT_EQ(restore.count(), 1);
    dlg->ApplyButton()->click();
    ASSERT_EQ(infos.size(), 1u);
    EXPECT_EQ(infos[0], QStringLiteral("Please connect device!"));
    // The context language and the dialog's ApplyLanguage are both set before the message switches
    // to Chinese.
    rig->context.SetLanguage(0);
    dlg->ApplyLanguage(0);
    dlg->ApplyButton()->click();
    EXPECT_EQ(infos.back(), QStringLiteral("请先连接设备!"));
}

// The dialog is neither refreshed nor shown, so the model alone decides at construction whether
// the HDMI controls are hidden; isHidden reports explicit hiding even on an unshown widget.
TEST(SetDlgModelTest, PanelsWithoutHdmiHideTheMute) {
    for (const char* model : {"Belto", "Pellin", "Fenno"}) {
        PageRig rig(ModelConfig(model));
        ASSERT_TRUE(rig.synced);
        CSetDlg dlg(rig.context);
        const bool hidden = std::string(model) != "Fenno";
        EXPECT_EQ(dlg.HdmiGroup()->isHidden(), hidden) << model;
        EXPECT_EQ(dlg.HdmiMuteBox()->isHidden(), hidden) << model;
    }
}

// ---- automatic SUB ----

TEST(AutoSubTest, DrivesTheSameParametersAsTheFeaturesPage) {
    // The enable box and the level are set in the store before the dialog opens; while decay is
    // off, slider and label are disabled but the label still shows the stored level.
    PageRig rig;
    ASSERT_TRUE(rig.synced);
    rig.context.Cmd().SetParam(kAutoSubDecayOn.module, kAutoSubDecayOn.index, 0);
    rig.context.Cmd().SetParam(kAutoSubDecayLevel.module, kAutoSubDecayLevel.index, 40);
    CAutoSubDlg dlg(rig.context);
    dlg.RefreshFromStore();
    dlg.show();
    EXPECT_FALSE(dlg.EnableBox()->isChecked());
    EXPECT_FALSE(dlg.LevelSlider()->isSliderEnabled());
    EXPECT_FALSE(dlg.LevelText()->isEnabled());
    EXPECT_EQ(dlg.LevelText()->text(), QStringLiteral("40%"));

    rig.ClearJournal();
    dlg.EnableBox()->click();
    ASSERT_TRUE(rig.Drain());
    EXPECT_EQ(SimHost(rig.sim, kAutoSubDecayOn), 1);
    EXPECT_TRUE(dlg.LevelSlider()->isSliderEnabled());
    DragSlider(dlg.LevelSlider(), 65);
    ASSERT_TRUE(rig.Drain());
    EXPECT_NEAR(SimHost(rig.sim, kAutoSubDecayLevel), 65, 1e-3);
    EXPECT_EQ(dlg.LevelText()->text(), QStringLiteral("65%"));
    dlg.EnableBox()->click();
    ASSERT_TRUE(rig.Drain());
    EXPECT_EQ(SimHost(rig.sim, kAutoSubDecayOn), 0);
    EXPECT_FALSE(dlg.LevelSlider()->isSliderEnabled());

    const struct {
        double on, level;
        bool checked;
        int pos;
    } hostile[] = {{kNaN, kNaN, false, 0}, {kInf, 1e9, false, 100}, {1, -kInf, true, 0}};
    for (const auto& h : hostile) {
        rig.context.Cmd().SetParam(kAutoSubDecayOn.module, kAutoSubDecayOn.index, h.on);
        rig.context.Cmd().SetParam(kAutoSubDecayLevel.module, kAutoSubDecayLevel.index, h.level);
        dlg.RefreshFromStore();
        EXPECT_EQ(dlg.EnableBox()->isChecked(), h.checked) << h.on;
        EXPECT_EQ(dlg.LevelSlider()->getPos(), h.pos) << h.level;
    }
}

// ---- names ----

TEST(SettingsWindowsAccessibilityTest, EveryControlIsNamedInBothLanguages) {
    // Each window is built afresh in both languages; the second input window is forced to template
    // 512 so that all fourteen rows, and their controls, are checked for names.
    PageRig rig(ModelConfig("Holvar"));
    ASSERT_TRUE(rig.synced);
    for (int language : {0, 1}) {
        rig.context.SetLanguage(language);
        CDialogMusicInput input(rig.context, InputPageTemplate(rig.dev.State().Info()));
        CDialogMusicInput all(rig.context, 512);
        CDialogMusicInputSet board(rig.context);
        CSetDlg settings(rig.context);
        CAutoSubDlg sub(rig.context);
        // Every window is refreshed through the shared CRefreshable interface before its names are
        // checked.
        for (CRefreshable* r :
             std::initializer_list<CRefreshable*>{&input, &all, &board, &settings, &sub})
            r->RefreshFromStore();
        ExpectNamed(&input, "input source");
        ExpectNamed(&all, "input source, all rows");
        ExpectNamed(&board, "input source set");
        ExpectNamed(&settings, "machine settings");
        ExpectNamed(&sub, "auto SUB");
        // Language 1 gives the English texts and language 0 the Chinese ones, both for the
        // accessible slider name and for each window title.
        const QString slider =
            QAccessible::queryAccessibleInterface(settings.MaxSlider(0))->text(QAccessible::Name);
        EXPECT_EQ(slider,
                  language == 1 ? QStringLiteral("Mic max vol") : QStringLiteral("话筒最大音量"));
        EXPECT_EQ(settings.windowTitle(),
                  language == 1 ? QStringLiteral("Machine Set") : QStringLiteral("机器设置"));
        EXPECT_EQ(board.windowTitle(),
                  language == 1 ? QStringLiteral("Input Source") : QStringLiteral("音源设置"));
        EXPECT_EQ(input.windowTitle(), language == 1 ? QStringLiteral("Music source setting")
                                                     : QStringLiteral("音源设置"));
    }
}

} // namespace
} // namespace fenno::test
