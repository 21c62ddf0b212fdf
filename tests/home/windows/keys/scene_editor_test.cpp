// CDialogZwaveRemoter: step texts as a table, and the editor against the simulated Z-Wave
// module — kept steps it cannot show, saving, leaving with edits, test runs, the full list.
#include "tests/home/windows/keys/keys_rig.h"
#include "tests/support/page_test_util.h"
#include "ui/controls/image_slider.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace fenno {
namespace {

using test::HomeRig;
using test::KeysRig;

constexpr int kSwitch = 2; // 开关1
constexpr int kDimmer = 3; // 调压1
constexpr int kIrPlug = 4; // 电视插座

// SceneStepText is checked in both languages (third argument 0 and 1) over delay, on and off,
// dimmer, plug-key and out-of-range values. Slot 3 of the plug is given a custom name first.
TEST(SceneStepText, Table) {
    QTemporaryDir docs;
    KeyFiles keys(docs.path());
    ASSERT_TRUE(keys.CreateKeyFile(kIrPlug));
    ASSERT_TRUE(keys.SetKeyName(kIrPlug, 3, QStringLiteral("TV")));
    struct Row {
        int node, value;
        const char* zh;
        const char* en;
    };
    // Plug values of 128 plus a slot name that key: 128 + 3 gives the custom name, and 128 + 4
    // gives the default Key5, since default names count from Key1.
    const Row rows[] = {
        {240, 5, "5秒", "5s"},
        {240, 100, "100秒", "100s"},
        {kDimmer, 0, "关", "OFF"},
        {kDimmer, 99, "开", "ON"},
        {kDimmer, 1, "1", "1"},
        {kDimmer, 50, "51", "51"}, // 50 × 100 / 99 in single precision
        {kDimmer, 98, "99", "99"},
        {kDimmer, 100, "100", "100"},
        {kIrPlug, 128 + 3, "遥控键:TV", "遥控键:TV"},
        {kIrPlug, 128 + 4, "遥控键:Key5", "遥控键:Key5"},
        {kIrPlug, 191, "遥控键:", "遥控键:"}, // no slot 63
        {kSwitch, 130, "遥控键:", "遥控键:"}, // no key file, and none is made
        {kDimmer, 192, "192", "192"},
        {kSwitch, 255, "255", "255"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(SceneStepText(r.node, r.value, 0, keys), QString::fromUtf8(r.zh))
            << r.node << "," << r.value;
        EXPECT_EQ(SceneStepText(r.node, r.value, 1, keys), QString::fromUtf8(r.en))
            << r.node << "," << r.value;
    }
    // Looking up a key name for a node without a key file must not create one.
    EXPECT_FALSE(keys.KeyFileExists(kSwitch));
}

// Scene 1 holds an absent plug, a delay, a dimmer level and an HDMI step.
SimZWaveConfig WithSceneOne() {
    SimZWaveConfig c = HomeRig::FastZWave();
    auto scenes = SimZWaveConfig::DefaultScenes();
    SetSceneStep(scenes[1], 0, {7, 99});
    SetSceneStep(scenes[1], 1, {kDelayStepNode, 5});
    SetSceneStep(scenes[1], 2, {kDimmer, 50});
    SetSceneStep(scenes[1], 3, {kHdmiStepNode, 1});
    c.scenes = scenes;
    return c;
}

// Reads the pairs straight from the simulated memory, two bytes per pair starting at
// SceneAddress(scene). Tests thus compare what the device holds, not what the editor shows.
std::vector<ScenePair> SceneInSim(const KeysRig& k, int scene) {
    const PlugMemory m = k.home.zwave->Memory();
    std::vector<ScenePair> out;
    for (int i = 0; i < kScenePairs; ++i)
        out.push_back(
            {m[size_t(SceneAddress(scene) + 2 * i)], m[size_t(SceneAddress(scene) + 2 * i + 1)]});
    return out;
}

// Answers the modal message boxes the window shows (a failed Z-Wave read), keeping their texts.
struct ModalCloser {
    ModalCloser() {
        // Polls every 20 ms for a modal QMessageBox, records its text and accepts it, so a box
        // shown during the window's construction cannot block the test.
        timer.callOnTimeout([this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                texts << box->text();
                box->accept();
            }
        });
        timer.start(20);
    }
    QTimer timer;
    QStringList texts;
};

struct SceneEditor : ::testing::Test {
    // The config defaults to WithSceneOne, and UnsyncedEditor passes another one.
    explicit SceneEditor(SimZWaveConfig config = WithSceneOne()) : k(std::move(config)) {}
    // Declared before k so that its timer already runs while KeysRig builds the window and syncs.
    ModalCloser modals;
    KeysRig k;
    CDialogZwaveRemoter* ed = nullptr;

    void SetUp() override {
        ASSERT_TRUE(k.synced);
        ed = k.scenes;
        ASSERT_NE(ed, nullptr);
        QTest::mouseClick(k.win->PageButton(1), Qt::LeftButton);
        ASSERT_EQ(k.win->CurrentPage(), 1);
    }
    void Click(int id) { QTest::mouseClick(ed->Button(id), Qt::LeftButton); }
    void ChoosePlug(int node) {
        ed->PlugBox()->setCurrentIndex(KeysRig::Find(ed->PlugBox(), node));
    }
    void SelectRow(int row) {
        QTreeWidget* list = ed->StepList();
        QTreeWidgetItem* it = list->topLevelItem(row);
        ASSERT_NE(it, nullptr);
        list->scrollToItem(it);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(it).center());
    }
    QStringList Col(int c) const { return KeysRig::Column(ed->StepList(), c); }
};

// Steps of an absent plug or of HDMI get no row; the rows keep their place in the scene, and
// saving writes what the list holds.
TEST_F(SceneEditor, ListsOnlyStepsItCanShowAndSavesTheList) {
    // Only the delay and dimmer steps get rows. Column 0 keeps their one-based place in the scene,
    // 2 and 3, rather than the row number.
    ed->SceneBox()->setCurrentIndex(1);
    EXPECT_EQ(Col(0), (QStringList{"2", "3"}));
    EXPECT_EQ(Col(1), (QStringList{"延时", "调压1"}));
    EXPECT_EQ(Col(2), (QStringList{"5秒", "51"}));

    // The language is set in the context and then applied to the page. The numbering stays the
    // same and the delay text changes.
    k.home.rig.context.SetLanguage(1);
    ed->ApplyPageLanguage(1);
    EXPECT_EQ(Col(0), (QStringList{"2", "3"}));
    EXPECT_EQ(Col(2), (QStringList{"5s", "51"}));

    // Save reports in the language now in use and clears the modified flag.
    Click(1074);
    EXPECT_EQ(k.home.infos.last(), QStringLiteral("Save finished"));
    EXPECT_FALSE(ed->Modified());
    // Lets the queued writes reach the module before its memory is read.
    ASSERT_TRUE(k.home.rig.Drain());
    // The stored scene holds only the listed pairs, moved to the front. The absent-plug and HDMI
    // steps are gone, and every other pair is a default ScenePair.
    std::vector<ScenePair> want(kScenePairs);
    want[0] = {kDelayStepNode, 5};
    want[1] = {kDimmer, 50};
    EXPECT_EQ(SceneInSim(k, 1), want);
    EXPECT_EQ(k.home.rig.PayloadsStarting("1319B438").size(), 1u) << "56 bytes at 6524 + 56";
}

TEST_F(SceneEditor, BuildsPlugKeyAndDelayStepsFromTheControls) {
    ed->SceneBox()->setCurrentIndex(3); // empty
    ASSERT_EQ(ed->StepList()->topLevelItemCount(), 0);
    ChoosePlug(kSwitch);
    // With a switch chosen, the on box shows and the level slider hides. A checked on box gives
    // the step (2, 99).
    EXPECT_TRUE(ed->OnBox()->isVisibleTo(ed));
    EXPECT_FALSE(ed->LevelSlider()->isVisibleTo(ed));
    ed->OnBox()->setChecked(true);
    Click(1068);
    ChoosePlug(kDimmer);
    EXPECT_FALSE(ed->OnBox()->isVisibleTo(ed));
    EXPECT_TRUE(ed->LevelSlider()->isVisibleTo(ed));
    // Slider position 50 shows as 51, the same scaling that SceneStepText applies.
    test::DragExactly(ed->LevelSlider(), 50);
    EXPECT_EQ(ed->LevelText()->text(), "51");
    Click(1068);
    ChoosePlug(kIrPlug);
    EXPECT_EQ(ed->KeyBox()->count(), 0) << "no slot learned yet, and only learned ones show";
    ed->ShowLearnedBox()->setChecked(false);
    // Unchecking the learned-only filter lists all 32 slots.
    ASSERT_EQ(ed->KeyBox()->count(), 32);
    // Index 3 is Key4, so its step value is 128 + 3 = 131.
    ed->KeyBox()->setCurrentIndex(3);
    Click(1236);
    // The delay slider's position is the delay in seconds.
    test::DragExactly(ed->DelaySlider(), 7);
    EXPECT_EQ(ed->DelayText()->text(), "7s");
    Click(1235);
    EXPECT_TRUE(ed->Modified());
    EXPECT_EQ(ed->Steps(), (std::vector<ScenePair>{
                               {kSwitch, 99}, {kDimmer, 50}, {kIrPlug, 131}, {kDelayStepNode, 7}}));
    EXPECT_EQ(Col(2), (QStringList{"开", "51", "遥控键:Key4", "7秒"}));

    // Replacing the selected step.
    SelectRow(0);
    Click(1242);
    EXPECT_EQ(ed->Steps().front(), (ScenePair{kDelayStepNode, 7}));
    Click(1241);
    EXPECT_EQ(ed->Steps().front(), (ScenePair{kIrPlug, 131}));
}

TEST_F(SceneEditor, TheWheelOverThePageTurnsTheFocusedDelaySlider) {
    k.win->activateWindow();
    ed->DelaySlider()->setFocus();
    ASSERT_TRUE(ed->DelaySlider()->hasFocus());
    // The point lies below the learned-only box, so the event goes to the page and not to the
    // slider itself.
    const QPoint at = ed->ShowLearnedBox()->geometry().bottomLeft() + QPoint(0, 8);
    const auto wheel = [&](int delta) {
        QWheelEvent e(at, ed->mapToGlobal(at), {}, {0, delta}, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(ed, &e);
    };
    const int before = ed->DelaySlider()->getPos();
    wheel(120);
    wheel(120);
    EXPECT_NE(ed->DelaySlider()->getPos(), before);
    // The delay label follows the slider's position.
    EXPECT_EQ(ed->DelayText()->text(), QStringLiteral("%1s").arg(ed->DelaySlider()->getPos()));

    // Once focus moves away, the page no longer turns the slider.
    ed->StepList()->setFocus();
    const int now = ed->DelaySlider()->getPos();
    wheel(-120);
    EXPECT_EQ(ed->DelaySlider()->getPos(), now) << "only while the slider has the focus";
}

TEST_F(SceneEditor, RefusalsAndEdgesOnlyTellWhy) {
    // On the empty scene 3, with no plug chosen and no row selected, each button refuses with a
    // message.
    ed->SceneBox()->setCurrentIndex(3);
    struct Case {
        int button;
        const char* info;
    };
    // Nothing chosen and nothing selected.
    for (const Case c :
         {Case{1068, "请选择一个插座"}, Case{1236, "请选择一个插座"}, Case{1069, "请先选择列表项"},
          Case{1075, "请先选择列表项"}, Case{1240, "请选择一个插座"}, Case{1242, "请选择列表项"}}) {
        k.home.infos.clear();
        Click(c.button);
        EXPECT_EQ(k.home.infos, QStringList{QString::fromUtf8(c.info)}) << c.button;
    }
    ChoosePlug(kIrPlug);
    k.home.infos.clear();
    Click(1236);
    // With a plug chosen but no key picked, since no slot is learned, the key step is refused.
    EXPECT_EQ(k.home.infos, QStringList{QStringLiteral("请选择一个遥控键名")});

    // Delay steps fill the scene up to kScenePairs, after which every add button refuses.
    for (int i = 0; i < kScenePairs; ++i)
        Click(1235);
    ASSERT_EQ(ed->StepList()->topLevelItemCount(), kScenePairs);
    ed->ShowLearnedBox()->setChecked(false);
    ed->KeyBox()->setCurrentIndex(0);
    // A key and a plug are both chosen, so the refusals below come from the full list and not from
    // a missing choice.
    ChoosePlug(kSwitch);
    for (int id : {1068, 1236, 1235}) {
        k.home.infos.clear();
        Click(id);
        EXPECT_EQ(k.home.infos, QStringList{QStringLiteral("情景指令已达最大数量")}) << id;
    }
    EXPECT_EQ(ed->StepList()->topLevelItemCount(), kScenePairs);
    SelectRow(0);
    k.home.infos.clear();
    // Reset turns the selected step into the chosen plug's off value, (2, 0), and needs no free
    // room.
    Click(1240);
    EXPECT_TRUE(k.home.infos.isEmpty()) << "Reset works on a full list";
    EXPECT_EQ(ed->Steps().front(), (ScenePair{kSwitch, 0}));
    // At the ends of the list, the move buttons only report and leave the steps as they were.
    Click(1075);
    EXPECT_EQ(k.home.infos, QStringList{QStringLiteral("已移至首项")});
    SelectRow(kScenePairs - 1);
    Click(1076);
    EXPECT_EQ(k.home.infos.last(), QStringLiteral("已移至尾项"));
    EXPECT_EQ(ed->Steps().front(), (ScenePair{kSwitch, 0}));

    // Deleting the last row leaves rows numbered up to kScenePairs - 1. Clearing then empties the
    // list, which still counts as an edit.
    Click(1069);
    EXPECT_EQ(ed->StepList()->topLevelItemCount(), kScenePairs - 1);
    EXPECT_EQ(Col(0).last(), QString::number(kScenePairs - 1));
    Click(1077);
    EXPECT_EQ(ed->StepList()->topLevelItemCount(), 0);
    EXPECT_TRUE(ed->Modified());
}

TEST_F(SceneEditor, LeavingASceneWithEditsAsksFirst) {
    // Adding a delay step to the initial scene 0 marks it modified.
    Click(1235);
    ASSERT_TRUE(ed->Modified());
    const auto edited = ed->Steps();
    k.home.answer = false;
    // Answering no puts the box back on scene 0 and keeps the edited steps.
    ed->SceneBox()->setCurrentIndex(2);
    EXPECT_EQ(k.home.questions.size(), 1);
    EXPECT_EQ(ed->SceneBox()->currentIndex(), 0) << "No stays on the scene";
    EXPECT_EQ(ed->CurrentScene(), 0);
    EXPECT_EQ(ed->Steps(), edited);

    // A refresh of all pages keeps the edits too.
    k.win->RefreshFromStore();
    EXPECT_EQ(ed->Steps(), edited);
    EXPECT_TRUE(ed->Modified());

    k.home.answer = true;
    // Answering yes loads the stored scene 2 and drops the edits.
    ed->SceneBox()->setCurrentIndex(2);
    EXPECT_EQ(k.home.questions.size(), 2);
    EXPECT_EQ(ed->CurrentScene(), 2);
    EXPECT_FALSE(ed->Modified());
    EXPECT_EQ(ed->Steps(), (std::vector<ScenePair>{{kDimmer, 70}, {kSwitch, 99}}));
    // Leaving the unedited scene 2 asks nothing.
    ed->SceneBox()->setCurrentIndex(0);
    EXPECT_EQ(k.home.questions.size(), 2) << "nothing to lose, nothing asked";
}

TEST_F(SceneEditor, ClosingTheWindowWithEditsAsksFirst) {
    k.win->show();
    const auto stored = ed->Steps();
    Click(1235);
    ASSERT_TRUE(ed->Modified());
    const auto edited = ed->Steps();
    // Another page is shown first, so the test can see the close bring the edited page back to the
    // front.
    k.win->SelectPage(0);

    k.home.answer = false;
    // A no keeps the window open with its edits.
    EXPECT_FALSE(k.win->close());
    EXPECT_TRUE(k.win->isVisible());
    EXPECT_EQ(k.home.questions.size(), 1);
    EXPECT_EQ(k.win->CurrentPage(), 1) << "the page with the edits comes to the front";
    EXPECT_EQ(ed->Steps(), edited);

    k.home.answer = true;
    // A yes closes the window and drops the edits, so the editor holds the stored steps again.
    EXPECT_TRUE(k.win->close());
    EXPECT_FALSE(ed->Modified());
    EXPECT_EQ(ed->Steps(), stored) << "shown again, the window has the stored scene";

    k.win->show();
    EXPECT_TRUE(k.win->close());
    EXPECT_EQ(k.home.questions.size(), 2) << "nothing to lose, nothing asked";
}

TEST_F(SceneEditor, TestSavesOnYesThenRunsWithoutTheSyncDialog) {
    ed->SceneBox()->setCurrentIndex(2);
    ChoosePlug(kSwitch);
    // Scene 2 gains the switch-off step (2, 0) after its two stored steps, at index 2.
    Click(1068); // (2, 0)
    k.home.answer = false;
    // Answering no to the save question neither saves nor opens the run dialog.
    Click(1081);
    EXPECT_EQ(k.home.questions, QStringList{QStringLiteral("情景已更改，保存并测试？")});
    EXPECT_EQ(k.win->SceneRunDialog(), nullptr);
    // Drained first, so any queued write would have shown up in the journal.
    ASSERT_TRUE(k.home.rig.Drain());
    EXPECT_TRUE(k.home.rig.PayloadsStarting("13").empty()) << "No writes nothing";

    k.home.answer = true;
    Click(1081);
    ASSERT_NE(k.win->SceneRunDialog(), nullptr) << "the window's own run dialog";
    EXPECT_EQ(k.win->SceneRunDialog()->windowTitle(), QStringLiteral("载入情景中……"));
    // syncTexts still holds only the entry from the fixture's first read.
    EXPECT_EQ(k.home.syncTexts.size(), 1) << "only the first Z-Wave read used the sync dialog";
    ASSERT_TRUE(k.home.PumpUntil([&] { return k.win->SceneRunDialog() == nullptr; }, 15000));
    ASSERT_TRUE(k.home.rig.Drain());
    EXPECT_EQ(SceneInSim(k, 2)[2], (ScenePair{kSwitch, 0}));
    // Both stored steps and the new one ran: the dimmer ends at 70, and the switch ends off
    // because its off step comes after its on step.
    EXPECT_EQ(k.home.zwave->Level(kDimmer), 70);
    EXPECT_EQ(k.home.zwave->Level(kSwitch), 0) << "the saved list ran, its last step last";
}

TEST_F(SceneEditor, SaveAndTestNeedALink) {
    Click(1235);
    // With the link cut, Save and Test refuse before asking anything, and the edits stay.
    k.home.rig.dev.Disconnect(true);
    for (int id : {1074, 1081}) {
        k.home.infos.clear();
        Click(id);
        EXPECT_EQ(k.home.infos, QStringList{QStringLiteral("请先连接设备!")}) << id;
    }
    EXPECT_TRUE(ed->Modified());
    EXPECT_TRUE(k.home.questions.isEmpty());
}

// The module never answered the read: the host copy is not the device's scenes.
SimZWaveConfig ModuleNotReady() {
    SimZWaveConfig c = HomeRig::FastZWave();
    c.controllerPresent = false;
    return c;
}

struct UnsyncedEditor : SceneEditor {
    UnsyncedEditor() : SceneEditor(ModuleNotReady()) {}
};

TEST_F(UnsyncedEditor, SaveIsRefusedUntilTheZWaveReadSucceeded) {
    ASSERT_FALSE(k.home.rig.dev.Home().Synced());
    // The failed read during construction showed one modal box, which ModalCloser accepted.
    EXPECT_EQ(modals.texts.size(), 1) << "the window told the read failed";
    Click(1235);
    // Clearing the journal means the write check below sees only what Save did.
    k.home.rig.ClearJournal();
    Click(1074);
    EXPECT_EQ(k.home.infos.last(), QStringLiteral("插座数据尚未同步，不能保存情景"));
    EXPECT_TRUE(ed->Modified());
    ASSERT_TRUE(k.home.rig.Drain());
    EXPECT_TRUE(k.home.rig.PayloadsStarting("13").empty());
    k.home.answer = true;
    Click(1081);
    // With the save refused, Test runs nothing, even after a yes.
    EXPECT_EQ(k.win->SceneRunDialog(), nullptr) << "a refused save runs nothing";
}

// A window is built per language. On each page, every visible control that takes tab focus must
// expose a non-empty accessible name.
TEST(SmartPlugPages, EveryControlHasANameInBothLanguages) {
    for (int lang : {0, 1}) {
        HomeRig home;
        home.rig.context.SetLanguage(lang);
        KeyFiles keys(home.docs.path());
        std::unique_ptr<CDialogHomeTheater> win(CreateSmartPlugWindow(home.rig.context, keys));
        win->show();
        for (int page : {0, 1, 2}) {
            win->SelectPage(page);
            EXPECT_FALSE(win->PageButton(page)->text().isEmpty());
            for (QWidget* w : win->findChildren<QWidget*>()) {
                // Hidden controls and those outside the tab chain are skipped.
                if (!w->isVisible() || !(w->focusPolicy() & Qt::TabFocus)) continue;
                QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
                ASSERT_NE(a, nullptr);
                EXPECT_FALSE(a->text(QAccessible::Name).isEmpty())
                    << lang << " page " << page << " " << w->metaObject()->className() << " "
                    << w->objectName().toStdString();
            }
        }
        auto* ed = win->findChild<CDialogZwaveRemoter*>();
        // Spot checks of a few texts in each language.
        EXPECT_EQ(ed->Button(1081)->text(), lang ? "Test" : "测试当前情景");
        EXPECT_EQ(ed->SceneBox()->itemText(4), lang ? "PowerON" : "开机");
        EXPECT_EQ(win->PageButton(2)->text(), lang ? "Learn" : "遥控学习");
        auto* learn = win->findChild<CRemoteLearnDlg*>();
        EXPECT_EQ(learn->KeyList()->headerItem()->text(1), lang ? "Key name" : "遥控键名称");
    }
}

} // namespace
} // namespace fenno
