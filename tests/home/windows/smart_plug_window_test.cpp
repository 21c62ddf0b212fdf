// CDialogHomeTheater against the simulated Z-Wave module: the plug list, an add flow end to end,
// switching, reset's question and the names the editor proposes.
#include "home/key_files.h"
#include "home/windows/smart_plug_window.h"
#include "protocol/home_control.h"
#include "tests/home/windows/home_rig.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace fenno {
namespace {

using test::HomeRig;

// Each test starts from a shown window whose plug sync has finished, with the key files rooted in
// the rig's documents folder.
struct PlugFixture : ::testing::Test {
    HomeRig home;
    std::unique_ptr<KeyFiles> keys;
    std::unique_ptr<CDialogHomeTheater> win;

    void SetUp() override {
        ASSERT_TRUE(home.rig.synced);
        keys = std::make_unique<KeyFiles>(home.docs.path());
        win = std::make_unique<CDialogHomeTheater>(home.rig.context, *keys);
        win->show();
        // Showing the window starts the Z-Wave read, and setup waits up to 10 s for the sync
        // dialog to end and for the module to report that it is synced.
        ASSERT_TRUE(home.PumpUntil([&] { return home.syncEnds > 0; }, 10000));
        ASSERT_TRUE(home.rig.dev.Home().Synced());
    }
    // Collects the plug list's item texts in display order.
    QStringList Names() const {
        QStringList out;
        for (int i = 0; i < win->PlugList()->count(); ++i)
            out << win->PlugList()->item(i)->text();
        return out;
    }
};

TEST_F(PlugFixture, ListsThePlugsAfterTheZWaveRead) {
    EXPECT_EQ(home.syncTexts, QStringList{QStringLiteral("同步插座数据，请稍等……")});
    EXPECT_EQ(Names(), (QStringList{"开关1", "调压1", "电视插座"}));
}

TEST_F(PlugFixture, AddingAPlugRunsBothConfirmationsAndWritesItsRecord) {
    // Slot 0 proposes 开关2, the first numbered switch name the existing list does not already use.
    win->OpenEditor(0);
    ASSERT_NE(win->Editor(), nullptr);
    EXPECT_EQ(win->Editor()->NameBox()->text(), QStringLiteral("开关2"));
    win->Editor()->NameBox()->setText(QStringLiteral("台灯"));
    home.rig.ClearJournal();
    QTest::mouseClick(win->Editor()->OkButton(), Qt::LeftButton);
    EXPECT_EQ(home.jobs, QStringList{QStringLiteral("添加设备……")});
    home.OpenWait();
    ASSERT_TRUE(home.PumpUntil([&] { return home.finishedAfter == 0; }, 10000))
        << home.waitText.toStdString();
    EXPECT_TRUE(Names().contains(QStringLiteral("台灯")));
    // The add flow runs a removal step first, and that step must go on to exactly one 0x4A add
    // request.
    EXPECT_EQ(home.zwave->Requests(0x4A), 1u) << "the removal step went on into adding";
    home.rig.Drain();
    // One 13 payload carries the new plug's record to the device.
    EXPECT_EQ(home.rig.PayloadsStarting("13").size(), 1u) << "the new plug's record";
}

TEST_F(PlugFixture, SwitchingAPlugRunsAWaitJob) {
    win->OperatePlug(2);
    ASSERT_NE(win->SwitchWindow(), nullptr);
    QTest::mouseClick(win->SwitchWindow()->OnButton(), Qt::LeftButton);
    EXPECT_EQ(home.jobs, QStringList{QStringLiteral("设备开启操作")});
    EXPECT_EQ(home.waitDelay, 100);
    // Node 2 reaches level 0xFF once the on command has gone through the module.
    ASSERT_TRUE(home.PumpUntil([&] { return home.zwave->Level(2) == 0xFF; }));
    ASSERT_TRUE(home.PumpUntil([&] { return !home.wait.pending; }));

    win->OperatePlug(3);
    // Opening the dimmer window for plug 3 closes the switch window.
    EXPECT_EQ(win->SwitchWindow(), nullptr) << "one of the two windows at a time";
    ASSERT_NE(win->DimmerWindow(), nullptr);
    EXPECT_EQ(win->DimmerWindow()->windowTitle(), QStringLiteral("电压控制: 调压1"));
}

TEST_F(PlugFixture, ResetAsksFirst) {
    // When reset's question is declined, no 0x42 request reaches the module.
    home.answer = false;
    win->Reset();
    EXPECT_EQ(home.questions.size(), 1);
    EXPECT_EQ(home.zwave->Requests(0x42), 0u);
}

TEST(HomeTheater, DefaultNamesIconsAndLevelTexts) {
    // The lowest unused number for the prefix is chosen, so 开关1 and 开关3 leave 开关2, and names with
    // another prefix do not count.
    EXPECT_EQ(DefaultPlugName("开关", {"开关1", "开关3"}), "开关2");
    EXPECT_EQ(DefaultPlugName("调压", {"开关1", "开关3"}), "调压1");
    QStringList all;
    for (int i = 1; i <= 254; ++i)
        all << QStringLiteral("开关%1").arg(i);
    // With 1..254 all taken, the result stays 开关254 rather than going past 254.
    EXPECT_EQ(DefaultPlugName("开关", all), "开关254");
    EXPECT_EQ(DimmerLevelText(0), "关");
    EXPECT_EQ(DimmerLevelText(99), "最大");
    EXPECT_EQ(DimmerLevelText(50), "50%");
    // Types 0, 3, 200 and 255 all share type 0's icon.
    for (int type : {0, 3, 200, 255})
        EXPECT_EQ(PlugTypeIcon(type).cacheKey(), PlugTypeIcon(0).cacheKey()) << type;
    SceneRecord s{};
    SetSceneStep(s, 0, {240, 100});
    SetSceneStep(s, 1, {3, 50});
    // Step 0's second value of 100 counts as a 100 s delay, so the run bound exceeds 106000 ms,
    // well past the dialog's 30 s limit.
    EXPECT_GT(SceneRunBoundMs(s), 106000) << "a 100 s delay outlasts the 30 s dialog limit";
}

} // namespace
} // namespace fenno
