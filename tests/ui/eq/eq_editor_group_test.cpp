// The EQ editor group against the simulated amplifier: what each kind of edit leaves in the
// device's EQ records.
#include "eq/filter_kind.h"
#include "protocol/eq_record.h"
#include "tests/support/page_rig.h"
#include "ui/eq/band_editor.h"
#include "ui/eq/band_list.h"
#include "ui/eq/eq_editor_group.h"
#include "ui/eq/eq_panel.h"
#include "ui/eq/eq_plot_geometry.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTableWidgetItem>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace fenno::test {
namespace {

constexpr int kCh1 = 7, kCh2 = 8; // output EQ blocks

// Decodes a band's record from a copy of the simulated device's memory image, so a test sees what
// reached the device rather than what the store holds.
EqRecord SimRecord(const SimDevice& sim, int block, int band) {
    const auto mem = sim.Memory();
    return DecodeEqRecord(&mem[size_t(EqRecordOffset(block, band))]);
}

class EqEditorGroupTest : public ::testing::Test {
  public:
    // Each test starts on block kCh1 with a fresh rig and a shown, exposed group; the ASSERTs stop
    // the test if the rig did not sync or the window never appeared.
    void SetUp() override {
        ASSERT_TRUE(rig.synced);
        group = std::make_unique<CEqEditorGroup>(rig.dev.Cmd(), rig.dev.Store(),
                                                 EqEditorOptions{.crossoverSelector = true});
        group->resize(1024, 520);
        group->SetBlock(kCh1);
        group->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(group.get()));
    }
    CEqPanel& Panel() { return *group->Panel(); }
    // Rebuilds the panel's plot geometry from its current size and rounds the band's handle centre
    // to whole pixels, since QTest takes integer points.
    QPoint HandleOf(int band) {
        const EqPlotGeometry g(Panel().width(), Panel().height());
        const PlotPoint c = g.HandleCentre(*Panel().Band(band));
        return QPoint(int(std::lround(c.x)), int(std::lround(c.y)));
    }
    // The press lands on the handle, and the small first move starts the drag from the handle
    // itself before the jump to the target.
    void Drag(int band, QPoint to) {
        QTest::mousePress(&Panel(), Qt::LeftButton, {}, HandleOf(band));
        QTest::mouseMove(&Panel(), HandleOf(band) + QPoint(3, 3));
        QTest::mouseMove(&Panel(), to);
        QTest::mouseRelease(&Panel(), Qt::LeftButton, {}, to);
    }
    void EditCell(int row, int column, const QString& text) {
        // Sets the item's text as a user edit would and leaves the group to react to the change;
        // the item at row and column is used without a null check.
        group->List()->item(row, column)->setText(text);
    }

    PageRig rig;
    std::unique_ptr<CEqEditorGroup> group;
};

// Each case edits a different band of kCh1, then checks the device record against the expected
// kind and gain and against the panel's own band, so what is shown and what is sent must agree.
TEST_F(EqEditorGroupTest, EditsReachTheDeviceAsThePanelShowsThem) {
    const struct Case {
        const char* what;
        std::function<void(EqEditorGroupTest&)> act;
        int band;
        int kind;
        double gain;
    } cases[] = {
        {"PEQ handle dragged to the top gives +15 dB",
         [](EqEditorGroupTest& t) {
             const EqPlotGeometry g(t.Panel().width(), t.Panel().height());
             // Keeping the handle's x leaves the frequency alone; the plot's top edge is the
             // largest gain, +15 dB.
             t.Drag(0, QPoint(t.HandleOf(0).x(), g.Plot().top));
         },
         0, kFilterPeq, 15.0},
        {"gain typed in the list, text after the number ignored",
         [](EqEditorGroupTest& t) { t.EditCell(1, 2, QStringLiteral("-4.5dB")); }, 1, kFilterPeq,
         -4.5},
        {"type name typed in the list", [](EqEditorGroupTest& t) { t.EditCell(2, 1, "高架"); }, 2,
         kFilterHighShelf, 0.0},
    };
    for (const Case& c : cases) {
        c.act(*this);
        // Drain must succeed so the queued traffic has reached the simulator before its memory is
        // read.
        ASSERT_TRUE(rig.Drain());
        const EqRecord r = SimRecord(rig.sim, kCh1, c.band);
        const EqBand& shown = *Panel().Band(c.band);
        EXPECT_EQ(r.type, c.kind) << c.what;
        EXPECT_NEAR(r.gainDb, c.gain, 0.05) << c.what;
        EXPECT_NEAR(r.gainDb, shown.gain, 0.05) << c.what;
        // The record holds whole hertz, so the panel's frequency is rounded before comparing.
        EXPECT_EQ(r.freqHz, int(std::lround(shown.frequency))) << c.what;
    }
}

TEST_F(EqEditorGroupTest, TypedNonsenseNeverReachesTheBand) {
    group->SelectBand(3);
    const EqRecord before = SimRecord(rig.sim, kCh1, 3);
    CBandEditor& e = *group->Editor();
    // nan and inf would make Q non-finite, and 0x10 could be read as a hexadecimal number; each is
    // committed with Return in turn, and the record's Q must still equal its earlier value.
    for (const char* q : {"nan", "inf", "0x10"}) {
        e.QField()->setText(QString::fromLatin1(q));
        QTest::keyClick(e.QField(), Qt::Key_Return);
    }
    ASSERT_TRUE(rig.Drain());
    const EqRecord after = SimRecord(rig.sim, kCh1, 3);
    EXPECT_NEAR(after.q, before.q, 0.001);
    EXPECT_TRUE(std::isfinite(Panel().Band(3)->q));
}

TEST_F(EqEditorGroupTest, CrossoverMasterWritesItsSectionsToEveryTargetBlock) {
    // Each block gets itself and the next one as targets, so band 9 edits on kCh1 must also land
    // in kCh2.
    group->SetTargets([](int block) { return std::vector<int>{block, block + 1}; });
    group->SelectBand(9);
    // LP from the list: Butterworth 24 dB, and the selector shows it.
    EditCell(9, 1, QStringLiteral("低通"));
    ASSERT_TRUE(rig.Drain());
    for (int block : {kCh1, kCh2}) {
        // Record kinds for the master at band 9 and its followers at bands 10 to 12, as the device
        // stores them.
        const int kinds[] = {18, 20, 1, 1};
        for (int s = 0; s < 4; ++s)
            EXPECT_EQ(SimRecord(rig.sim, block, 9 + s).type, kinds[s]) << block << "/" << s;
    }
    ASSERT_TRUE(group->Crossover()->isVisible());
    EXPECT_EQ(group->Crossover()->Combo()->currentText(), QStringLiteral("Butterworth 24dB"));

    // High-pass, then LinkwitzRiely 36 dB: 15, 11, 15, 11 with 0 dB.
    EditCell(9, 1, QStringLiteral("高通"));
    group->Crossover()->Combo()->setCurrentIndex(2);
    ASSERT_TRUE(rig.Drain());
    // Only kCh2 is read here; it is written only through the link set, so matching kinds there
    // show the master's sections reached every target.
    const int kinds[] = {15, 11, 15, 11};
    for (int s = 0; s < 4; ++s) {
        EXPECT_EQ(SimRecord(rig.sim, kCh2, 9 + s).type, kinds[s]) << s;
        EXPECT_NEAR(SimRecord(rig.sim, kCh2, 9 + s).gainDb, 0.0, 0.05);
    }
    // Any other band hides the selector.
    group->SelectBand(4);
    EXPECT_FALSE(group->Crossover()->isVisible());
}

TEST_F(EqEditorGroupTest, CopyThenPasteCopiesTheBlockAndPasteFirstDoesNothing) {
    // -1 stands for an empty clipboard; both lambdas capture it by reference, so a copy writes
    // straight into this variable.
    int clipboard = -1;
    group->SetClipboard([&] { return clipboard; }, [&](int b) { clipboard = b; });
    // Clearing the journal means Payloads() below holds only what the first paste sent.
    rig.ClearJournal();
    Panel().RunMenuCommand(CEqPanel::kCmdPasteEq); // nothing copied yet
    ASSERT_TRUE(rig.Drain());
    EXPECT_TRUE(rig.Payloads().empty());

    EditCell(0, 2, QStringLiteral("7.5"));
    Panel().RunMenuCommand(CEqPanel::kCmdCopyEq);
    EXPECT_EQ(clipboard, kCh1);
    // The paste now targets kCh2 while the clipboard still names kCh1.
    group->SetBlock(kCh2);
    Panel().RunMenuCommand(CEqPanel::kCmdPasteEq);
    ASSERT_TRUE(rig.Drain());
    EXPECT_NEAR(SimRecord(rig.sim, kCh2, 0).gainDb, 7.5, 0.05);
    EXPECT_NEAR(Panel().Band(0)->gain, 7.5, 0.05); // reloaded from the store
}

} // namespace
} // namespace fenno::test
