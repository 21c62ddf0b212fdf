// The advanced EQ window against the simulated amplifier: every edit goes to the current channel
// and the channels linked with it.
#include "eq/eq_block.h"
#include "protocol/bytes.h"
#include "protocol/eq_record.h"
#include "protocol/param_address.h"
#include "protocol/value_kind.h"
#include "tests/support/page_rig.h"
#include "tests/support/page_test_util.h"
#include "ui/channels/advanced_eq_window.h"
#include "ui/channels/page_bar.h"
#include "ui/controls/image_button.h"
#include "ui/eq/band_list.h"
#include "ui/eq/eq_editor_group.h"
#include "ui/eq/eq_panel.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QCheckBox>
#include <QPushButton>
#include <QTableWidgetItem>
#include <QTest>
#include <gtest/gtest.h>

namespace fenno::test {
namespace {

// Copies the simulator memory and decodes the EQ record at that block and band, returning its gain
// in dB.
double SimGain(const SimDevice& sim, int block, int band) {
    const auto mem = sim.Memory();
    return DecodeEqRecord(&mem[size_t(EqRecordOffset(block, band))]).gainDb;
}

struct AdvEqFixture {
    // RefreshFromStore runs before show, so the dialog starts from the store's values.
    explicit AdvEqFixture(PageHooks hooks = {}) : rig({}, std::move(hooks)) {
        dlg = std::make_unique<CAdvEQDlg>(rig.context);
        dlg->RefreshFromStore();
        dlg->show();
    }
    // Writes text into column 2 of the band's row in the band list. The tests rely on this edit
    // being picked up and sent to the device.
    void TypeGain(int band, const char* text) {
        dlg->Group()->List()->item(band, 2)->setText(QString::fromUtf8(text));
    }
    PageRig rig;
    std::unique_ptr<CAdvEQDlg> dlg;
};

// Factory roles: channel k has role k (L, R, SL, SR, SUB, CEN, SBL, SBR).
TEST(AdvEqDialogTest, BandEditsGoToTheLinkSet) {
    const struct {
        const char* what;
        LinkFlags flags;
        int channel;
        std::vector<int> changed;   // channels whose advanced EQ gets the band
        std::vector<int> unchanged; // channels that must not
    } cases[] = {
        {"FL+FR linked: L and R", {1, 0, 0}, 0, {0, 1}, {2, 3}},
        {"links off: only the channel", {0, 0, 0}, 0, {0}, {1}},
        {"SUB is never linked", {1, 1, 1}, 4, {4}, {5, 0}},
        {"SBL+SBR from the right one", {0, 0, 1}, 7, {6, 7}, {5}},
    };
    // All cases share one fixture and run in order. The gain rises by 1 per case (4, 5, 6, 7), so
    // a channel written in an earlier case never already holds the current case's value. The
    // "unchanged" checks depend on this.
    double gain = 3.0;
    AdvEqFixture f;
    ASSERT_TRUE(f.rig.synced);
    for (const auto& c : cases) {
        gain += 1.0;
        f.rig.context.SetLinks(c.flags);
        // Clicking a channel button switches the dialog's current channel. The assertion confirms
        // the switch before the edit.
        f.dlg->Channels()->Button(kChannelButtonIds[size_t(c.channel)])->click();
        ASSERT_EQ(f.dlg->Channel(), c.channel);
        f.TypeGain(2, QByteArray::number(gain).constData());
        // Drain must succeed before the simulator memory reflects the edit.
        ASSERT_TRUE(f.rig.Drain());
        for (int ch : c.changed)
            EXPECT_NEAR(SimGain(f.rig.sim, kFirstAdvancedBlock + ch, 2), gain, 0.05)
                << c.what << ", channel " << ch;
        for (int ch : c.unchanged)
            EXPECT_GT(std::abs(SimGain(f.rig.sim, kFirstAdvancedBlock + ch, 2) - gain), 0.05)
                << c.what << ", channel " << ch;
    }
}

TEST(AdvEqDialogTest, BypassThroughTheInterfaceReachesEveryLinkedChannel) {
    AdvEqFixture f;
    ASSERT_TRUE(f.rig.synced);
    f.rig.context.SetLinks({1, 1, 1});
    const bool was = f.dlg->BypassBox()->isChecked();
    // The bypass parameter reads 1.0 while the box is checked and 0.0 while it is not.
    EXPECT_EQ(SimHost(f.rig.sim, OutputChannelParams(0).advancedEqBypass), was ? 1.0 : 0.0);
    // Channel 2 is not in channel 0's link set, so its value is kept as a reference that must not
    // move.
    const double other = SimHost(f.rig.sim, OutputChannelParams(2).advancedEqBypass);
    // Toggling twice leaves the box as it started and checks both directions.
    for (bool expected : {!was, was}) {
        // The toggle goes through the accessibility action instead of a mouse click.
        QAccessible::queryAccessibleInterface(f.dlg->BypassBox())
            ->actionInterface()
            ->doAction(QAccessibleActionInterface::toggleAction());
        ASSERT_TRUE(f.rig.Drain());
        for (int ch : {0, 1})
            EXPECT_DOUBLE_EQ(SimHost(f.rig.sim, OutputChannelParams(ch).advancedEqBypass),
                             expected ? 1.0 : 0.0)
                << ch;
        EXPECT_EQ(f.dlg->Group()->Panel()->BypassShown(), expected);
        EXPECT_DOUBLE_EQ(SimHost(f.rig.sim, OutputChannelParams(2).advancedEqBypass), other);
    }
}

TEST(AdvEqDialogTest, ResetResetsEveryLinkedChannelWithANoticePerChannelAndNoQuestion) {
    std::vector<std::pair<QString, int>> infos;
    int questions = 0;
    PageHooks hooks;
    hooks.showInfo = [&](const QString& text, int ms) { infos.emplace_back(text, ms); };
    // ask would decline if it were called. The test requires that reset asks nothing.
    hooks.ask = [&](const QString&, const QString&) {
        ++questions;
        return false;
    };
    AdvEqFixture f(std::move(hooks));
    ASSERT_TRUE(f.rig.synced);
    f.rig.context.SetLinks({1, 0, 0});
    // With L and R linked, typing on channel 0 also sets channel 1. This is asserted, so the reset
    // has something to undo on both channels.
    f.TypeGain(0, "6");
    ASSERT_TRUE(f.rig.Drain());
    ASSERT_NEAR(SimGain(f.rig.sim, kFirstAdvancedBlock + 1, 0), 6.0, 0.05);

    f.dlg->ResetButton()->click();
    ASSERT_TRUE(f.rig.Drain());
    EXPECT_EQ(questions, 0);
    // One notice is shown, with the text and the 2000 ms duration checked below.
    ASSERT_EQ(infos.size(), 1u);
    EXPECT_EQ(infos[0].first, QStringLiteral("正在复位均衡..."));
    EXPECT_EQ(infos[0].second, 2000);
    for (int ch : {0, 1})
        EXPECT_NEAR(SimGain(f.rig.sim, kFirstAdvancedBlock + ch, 0), 0.0, 0.05) << ch;
    EXPECT_NEAR(f.dlg->Group()->Panel()->Band(0)->gain, 0.0, 0.05);
}

TEST(AdvEqDialogTest, PasteGoesToTheShownChannelOnly) {
    AdvEqFixture f;
    ASSERT_TRUE(f.rig.synced);
    f.rig.context.SetLinks({1, 1, 0});
    // Typing on SL also writes SR, because the two are linked.
    f.dlg->Channels()->Button(kChannelButtonIds[2])->click(); // SL, linked with SR
    f.TypeGain(5, "-7.5");
    f.dlg->Group()->Panel()->RunMenuCommand(CEqPanel::kCmdCopyEq);
    EXPECT_EQ(f.rig.context.CopiedEqBlock(), kFirstAdvancedBlock + 2);
    f.dlg->Channels()->Button(kChannelButtonIds[0])->click(); // L, linked with R
    // Pasting writes to the shown channel only, not to its link set.
    f.dlg->Group()->Panel()->RunMenuCommand(CEqPanel::kCmdPasteEq);
    ASSERT_TRUE(f.rig.Drain());
    // SL and SR hold -7.5 from the typed edit. L holds it from the paste.
    for (int ch : {0, 2, 3})
        EXPECT_NEAR(SimGain(f.rig.sim, kFirstAdvancedBlock + ch, 5), -7.5, 0.05) << ch;
    EXPECT_NEAR(SimGain(f.rig.sim, kFirstAdvancedBlock + 1, 5), 0.0, 0.05)
        << "R is linked, not pasted";
}

TEST(AdvEqDialogTest, CaptionsFollowTheLanguage) {
    AdvEqFixture f;
    // Language 1 gives the English captions. Switching back to 0 restores the other set.
    f.dlg->ApplyLanguage(1);
    EXPECT_EQ(f.dlg->windowTitle(), QStringLiteral("Advanced EQ"));
    EXPECT_EQ(f.dlg->BypassBox()->text(), QStringLiteral("EQ BYPASS"));
    f.dlg->ApplyLanguage(0);
    EXPECT_EQ(f.dlg->ResetButton()->text(), QStringLiteral("均衡复位"));
}

} // namespace
} // namespace fenno::test
