// Undo and redo, and the A/B slots, through the real shell against the built-in simulator.
#include "app/command_ids.h"
#include "app/compare_slots.h"
#include "app/edit_history.h"
#include "app/master_controls.h"
#include "eq/eq_block.h"
#include "protocol/eq_record.h"
#include "protocol/param_address.h"
#include "tests/app/app_rig.h"
#include "ui/channels/output_page.h"
#include "ui/eq/auto_eq_dialog.h"
#include "ui/eq/eq_editor_group.h"
#include "ui/eq/eq_panel.h"
#include "ui/eq/eq_plot_geometry.h"

#include <QAction>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <cmath>

namespace fenno::test {
namespace {

// Adds nothing to AppTest; each case starts the shell against the simulator and drives it as a
// user would.
class HistoryTest : public AppTest {};

// The simulator's record bytes of one band.
std::vector<uint8_t> SimBand(const SimDevice& sim, int block, int band) {
    // auto drops any reference, so mem is a copy of the simulator memory taken once; the result
    // then copies kEqRecordSize bytes starting at the band's record offset.
    const auto mem = sim.Memory();
    const int off = EqRecordOffset(block, band);
    return {mem.begin() + off, mem.begin() + off + kEqRecordSize};
}

std::vector<uint8_t> StoreBand(Device& dev, int block, int band) {
    // The same record as the app's own parameter store holds it, for comparing host and device
    // after an undo.
    const uint8_t* r = dev.Store().EqRecordAt(block, band);
    return {r, r + kEqRecordSize};
}

// Drags a band handle of the output page's graph to +6 dB; returns the band, -1 when none
// stands apart.
int DragBand(CEqPanel* panel) {
    const EqPlotGeometry g = panel->Geometry();
    std::vector<EqBand> bands(panel->Bands().begin(), panel->Bands().end());
    g.PlaceHandles(bands, int(bands.size()));
    const int pressable = EqPlotGeometry::PressableCount(7, panel->BandCount());
    // Bands 0 to 8 are tried in order, and the first whose handle answers a press at its own
    // centre is dragged.
    for (int b = 0; b < 9; ++b) {
        const PlotPoint at = g.HandleCentre(bands[size_t(b)]);
        // HitLeft gives the band that a press at this plot point would pick; a different index
        // means another handle covers this one, so the band is skipped.
        if (EqPlotGeometry::HitLeft(bands, pressable, EqPlotGeometry::ToPlot(at)) != b) continue;
        const QPoint from(int(std::lround(at.x)), int(std::lround(at.y)));
        // Only y changes, so the drag alters gain and keeps the frequency.
        const QPoint to(from.x(), int(std::lround(g.GainToY(6.0))));
        QTest::mousePress(panel, Qt::LeftButton, {}, from);
        // Four quarter steps, for example y 100 to 40 passing 85, 70, 55 and 40, so the panel sees
        // several moves between press and release.
        for (int i = 1; i <= 4; ++i)
            QTest::mouseMove(panel, from + (to - from) * i / 4);
        QTest::mouseRelease(panel, Qt::LeftButton, {}, to);
        return b;
    }
    return -1;
}

// Focus first, so the key arrives as a user's keyboard step on this slider would.
void StepSlider(CXBmpSlider* s, Qt::Key key) {
    s->setFocus();
    QTest::keyClick(s, key);
}

// A non-zero slot picks the first command id of B, zero picks A.
QToolButton* CompareButton(AppRig& rig, int slot) {
    return rig.Ribbon().Button(slot ? cmd::kCompareB[0] : cmd::kCompareA[0]);
}

TEST_F(HistoryTest, UndoOfADragRestoresTheDeviceBandExactlyAndRedoTakesItAgain) {
    AppRig rig;
    ASSERT_TRUE(rig.WaitSynced());
    // All three link flags are cleared before the edit; the checks below look only at this one
    // output block.
    rig.app->Context().SetLinks({0, 0, 0});
    auto* page = qobject_cast<CDialogOutput*>(rig.app->OpenPage(kOutputPage));
    ASSERT_NE(page, nullptr);
    QUndoStack& stack = rig.app->History().Stack();
    // A fresh read leaves no history, so every entry counted below comes from this test.
    ASSERT_EQ(stack.count(), 0);

    const int block = kFirstOutputBlock;
    // All nine bands are kept, so the undo is checked to restore every band and not only the
    // dragged one.
    std::vector<std::vector<uint8_t>> before;
    for (int b = 0; b < 9; ++b)
        before.push_back(SimBand(rig.Sim(), block, b));
    const int band = DragBand(page->EqGroup()->Panel());
    ASSERT_GE(band, 0);
    // The simulator is read only after rig.Drain() succeeds.
    ASSERT_TRUE(rig.Drain());
    const std::vector<uint8_t> dragged = SimBand(rig.Sim(), block, band);
    // If the drag left the band unchanged, the undo checks below would prove nothing.
    ASSERT_NE(dragged, before[size_t(band)]);
    // The whole drag, press to release, is one step.
    QTest::qWait(20);
    EXPECT_EQ(stack.count(), 1);

    // Ctrl+Z from another page: the band comes back and the page it was made on is shown.
    rig.app->OpenPage(kMusicPage);
    // The frame must be the active window for Ctrl+Z to reach its shortcut.
    rig.Frame().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&rig.Frame()));
    QTest::keyClick(&rig.Frame(), Qt::Key_Z, Qt::ControlModifier);
    ASSERT_TRUE(rig.Drain());
    for (int b = 0; b < 9; ++b)
        EXPECT_EQ(SimBand(rig.Sim(), block, b), before[size_t(b)]) << "band " << b;
    EXPECT_EQ(StoreBand(rig.Dev(), block, band), before[size_t(band)]);
    ASSERT_NE(rig.app->Windows().CurrentPage(), nullptr);
    EXPECT_EQ(rig.app->Windows().CurrentPage()->TemplateId(), kOutputPage);
    // An undo moves the stack index and pushes nothing, so the count stays 1.
    EXPECT_EQ(stack.count(), 1) << "an undo records nothing";

    QTest::keyClick(&rig.Frame(), Qt::Key_Y, Qt::ControlModifier);
    ASSERT_TRUE(rig.Drain());
    EXPECT_EQ(SimBand(rig.Sim(), block, band), dragged);
    // After the redo, the frame's undo action names the step that can now be undone again.
    EXPECT_TRUE(rig.Frame().UndoAction()->text().contains(stack.undoText()));
}

TEST_F(HistoryTest, AFilterImportAndAnAutoEqApplyAreOneStepEach) {
    AppRig rig;
    ASSERT_TRUE(rig.WaitSynced());
    rig.app->Context().SetLinks({0, 0, 0});
    auto* page = qobject_cast<CDialogOutput*>(rig.app->OpenPage(kOutputPage));
    ASSERT_NE(page, nullptr);
    QUndoStack& stack = rig.app->History().Stack();
    QTemporaryDir dir;
    const auto write = [&](const char* name, const std::string& text) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.data(), qint64(text.size()));
        return f.fileName();
    };
    // Three filters; the first, at 50 Hz, is checked below as band 0 to show that the import
    // reached the device.
    QString chosen = write("apo.txt", "Preamp: 0 dB\n"
                                      "Filter 1: ON PK Fc 50 Hz Gain -8 dB Q 5\n"
                                      "Filter 2: ON PK Fc 400 Hz Gain 3 dB Q 1.5\n"
                                      "Filter 3: ON LSC Fc 120 Hz Gain 4 dB Q 0.7\n");
    // The hook replaces the file dialog and always returns the path held in chosen.
    rig.app->Context().Hooks().chooseFile = [&](bool, const QString&, const QString&, QString*) {
        return chosen;
    };

    const int block = kFirstOutputBlock;
    const auto bands = [&] {
        std::vector<std::vector<uint8_t>> out;
        for (int b = 0; b < 9; ++b)
            out.push_back(SimBand(rig.Sim(), block, b));
        return out;
    };
    const auto before = bands();
    CEqEditorGroup* group = page->EqGroup();
    group->Panel()->RunMenuCommand(CEqPanel::kCmdImportFilters);
    ASSERT_TRUE(rig.Drain());
    QTest::qWait(20);
    // The import changes several bands but is recorded as one stack entry, and one Undo restores
    // all nine.
    EXPECT_EQ(stack.count(), 1);
    EXPECT_EQ(DecodeEqRecord(SimBand(rig.Sim(), block, 0).data()).freqHz, 50);
    rig.app->History().Undo();
    ASSERT_TRUE(rig.Drain());
    EXPECT_EQ(bands(), before);

    // A preview sends nothing and records nothing; Apply is one step, undone as one.
    std::string room = "* REW\n";
    // f starts at 15 and grows by 5 percent until 22000, about 150 points, each with a level of 80
    // plus a peak of 8 at 80 Hz that fades to nearly flat within an octave.
    for (double f = 15; f < 22000; f *= 1.05)
        room += std::to_string(f) + "," +
                std::to_string(80 + 8 * std::exp(-std::pow(std::log2(f / 80) / 0.3, 2))) + "\n";
    ASSERT_TRUE(group->LoadMeasurement(write("room.txt", room)));
    CAutoEqDialog* dialog = group->OpenAutoEq();
    ASSERT_NE(dialog, nullptr);
    QTest::mouseClick(dialog->PreviewButton(), Qt::LeftButton);
    ASSERT_TRUE(rig.Drain());
    QTest::qWait(20);
    // index, not count, is checked: the import's entry was undone but is still on the stack.
    EXPECT_EQ(stack.index(), 0);
    EXPECT_EQ(bands(), before);
    QTest::mouseClick(dialog->ApplyButton(), Qt::LeftButton);
    ASSERT_TRUE(rig.Drain());
    QTest::qWait(20);
    // Apply pushes one entry in place of the undone one, so the index is 1.
    EXPECT_EQ(stack.index(), 1);
    EXPECT_NE(bands(), before);
    rig.app->History().Undo();
    ASSERT_TRUE(rig.Drain());
    EXPECT_EQ(bands(), before);
}

TEST_F(HistoryTest, KeyStepsOnOneSliderMergeAndAReadClearsTheHistory) {
    AppRig rig;
    ASSERT_TRUE(rig.WaitSynced());
    QUndoStack& stack = rig.app->History().Stack();
    CXBmpSlider* mic = rig.Ribbon().Slider(LevelSpecs()[0].slider[0]);
    ASSERT_NE(mic, nullptr);
    const int start = mic->getPos();
    // The direction keeps the steps away from the low end: a start of 5 steps right, a start of 40
    // steps left.
    const Qt::Key key = start > 10 ? Qt::Key_Left : Qt::Key_Right;
    for (int i = 0; i < 3; ++i)
        StepSlider(mic, key);
    QTest::qWait(20);
    // The three steps fall inside the merge window and form one entry.
    EXPECT_EQ(stack.count(), 1);
    EXPECT_NE(mic->getPos(), start);
    rig.app->History().Undo();
    EXPECT_EQ(mic->getPos(), start);

    // A step after a pause is a step of its own.
    StepSlider(mic, key);
    // The wait exceeds kMergeMs by 100 ms, so the next step opens a new entry.
    QTest::qWait(EditHistory::kMergeMs + 100);
    StepSlider(mic, key);
    QTest::qWait(20);
    // The first step after the undo replaced the undone entry, and the second step after the pause
    // added one, giving 2.
    EXPECT_EQ(stack.count(), 2);

    // Loading a device mode reads the device again: the history starts over.
    BoxAnswerer boxes({QMessageBox::Yes});
    rig.app->OnCommand(cmd::kLoadMode1);
    ASSERT_TRUE(rig.WaitSynced());
    EXPECT_EQ(stack.count(), 0);
}

TEST_F(HistoryTest, SwitchingSlotsSendsOnlyTheDifferences) {
    AppRig rig;
    ASSERT_TRUE(rig.WaitSynced());
    CompareSlots& ab = rig.app->Compare();
    ASSERT_EQ(ab.Active(), 0);
    EXPECT_TRUE(CompareButton(rig, 0)->isChecked());

    // Equal slots: switching sends nothing.
    const uint64_t paramsBefore = rig.Sim().FramesIn(kCmdSetParam);
    QTest::mouseClick(CompareButton(rig, 1), Qt::LeftButton);
    ASSERT_TRUE(rig.Drain());
    EXPECT_EQ(ab.Active(), 1);
    EXPECT_TRUE(CompareButton(rig, 1)->isChecked());
    EXPECT_FALSE(CompareButton(rig, 0)->isChecked());
    // LastSent counts the parameters the last switch sent; equal slots give 0.
    EXPECT_EQ(ab.LastSent(), 0);
    EXPECT_EQ(rig.Sim().FramesIn(kCmdSetParam), paramsBefore);

    // An edit in B, then A: only that parameter goes back.
    const ParamAddress vol = kMusicVolume;
    const double a = SimValue(rig.Sim(), vol.module, vol.index);
    // The volume moves by 7 in a direction that stays in range: 5 becomes 12, 30 becomes 23.
    rig.Dev().Cmd().SetParam(vol.module, vol.index, a > 10 ? a - 7 : a + 7);
    rig.app->History().Settle();
    ASSERT_TRUE(rig.Drain());
    const double b = SimValue(rig.Sim(), vol.module, vol.index);
    ASSERT_NE(a, b);
    const uint64_t sent = rig.Sim().FramesIn(kCmdSetParam);
    QTest::mouseClick(CompareButton(rig, 0), Qt::LeftButton);
    ASSERT_TRUE(rig.Drain());
    EXPECT_EQ(ab.LastSent(), 1);
    // Exactly one set-param frame confirms that only the differing parameter went back.
    EXPECT_EQ(rig.Sim().FramesIn(kCmdSetParam), sent + 1);
    EXPECT_EQ(SimValue(rig.Sim(), vol.module, vol.index), a);
    QTest::mouseClick(CompareButton(rig, 1), Qt::LeftButton);
    ASSERT_TRUE(rig.Drain());
    EXPECT_EQ(SimValue(rig.Sim(), vol.module, vol.index), b);

    // Copy B→A makes them equal; the switch is a step, so undo goes back to A.
    ab.Copy(1, 0);
    EXPECT_EQ(ab.Slot(0).Host(vol.module, vol.index), b);
    rig.app->History().Undo(); // the switch to B
    ASSERT_TRUE(rig.Drain());
    EXPECT_EQ(ab.Active(), 0);
    // After the copy A equals B, so returning to A leaves the device at b.
    EXPECT_EQ(SimValue(rig.Sim(), vol.module, vol.index), b);
}

// An edit the device never received (here: made while the link was down) is named after the
// next link's read and sent again when the user agrees; refused, the device's value stays.
TEST_F(HistoryTest, ChangesThatDidNotReachTheDeviceAreOfferedAfterAReconnect) {
    AppSettings().SetLanguage(1);
    // Both answers run with a fresh rig each time, so the history and the simulator start alike.
    for (const bool again : {true, false}) {
        SCOPED_TRACE(again ? "send again" : "refused");
        AppRig rig;
        ASSERT_TRUE(rig.WaitSynced());
        const ParamAddress vol = kMusicVolume;
        const double device = SimValue(rig.Sim(), vol.module, vol.index);
        // With the link down, the slider edit changes only the host store and the history.
        rig.Dev().Disconnect(true);
        ASSERT_TRUE(WaitFor([&] { return !rig.Dev().IsConnected(); }));
        CXBmpSlider* music = rig.Ribbon().Slider(LevelSpecs()[4].slider[0]);
        ASSERT_NE(music, nullptr);
        StepSlider(music, music->getPos() > 10 ? Qt::Key_Left : Qt::Key_Right);
        QTest::qWait(20);
        const double edited = rig.Dev().Store().Host(vol.module, vol.index);
        // The host now differs from the device, which still holds the value from the first read.
        ASSERT_NE(edited, device);
        ASSERT_EQ(rig.app->History().Stack().count(), 1);

        // The answerer is set up before reconnecting, so it catches the question raised after the
        // read.
        BoxAnswerer boxes({again ? QMessageBox::Yes : QMessageBox::No});
        ASSERT_EQ(rig.app->ConnectDemo(), 1);
        rig.app->Connection().RunConnected(1000);
        ASSERT_TRUE(rig.WaitSynced());
        ASSERT_TRUE(WaitFor([&] { return boxes.Count() >= 1; }, 3000));
        EXPECT_TRUE(boxes.Boxes()[0].text.contains(QStringLiteral("did not reach")));
        ASSERT_TRUE(rig.Drain());
        EXPECT_EQ(SimValue(rig.Sim(), vol.module, vol.index), again ? edited : device);
        EXPECT_EQ(rig.Dev().Store().Host(vol.module, vol.index), again ? edited : device);
        // Agreeing keeps the edit's entry; refusing takes the device's value and leaves the
        // history empty.
        EXPECT_EQ(rig.app->History().Stack().count(), again ? 1 : 0);
    }
}

} // namespace
} // namespace fenno::test
