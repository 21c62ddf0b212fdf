// CRemoteLearnDlg against the simulated Z-Wave module: learning and transmitting through the
// infrared plug, the key file's Index as the slot, preconditions, rename and clear.
#include "tests/home/windows/keys/keys_rig.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace fenno {
namespace {

using test::KeysRig;

constexpr int kIrPlug = 4; // 电视插座, slot 0 learned in the plug
constexpr int kDimmer = 3;

// Each test builds a fresh KeysRig, requires the initial Z-Wave sync to have ended, and opens page
// 2, the plug keys page.
struct KeysPage : ::testing::Test {
    KeysRig k;

    void SetUp() override {
        ASSERT_TRUE(k.synced);
        ASSERT_NE(k.learn, nullptr);
        QTest::mouseClick(k.win->PageButton(2), Qt::LeftButton);
        ASSERT_EQ(k.win->CurrentPage(), 2);
    }
    void ChoosePlug(int node) {
        // Selection goes by item data, so the box's order does not matter. A node missing from the
        // box gives -1, which clears the selection.
        k.learn->PlugBox()->setCurrentIndex(KeysRig::Find(k.learn->PlugBox(), node));
    }
    void ClickRow(int row) {
        QTreeWidget* list = k.learn->KeyList();
        QTreeWidgetItem* it = list->topLevelItem(row);
        ASSERT_NE(it, nullptr);
        list->scrollToItem(it);
        // A real click at the row's centre, after scrolling it into view, goes through the view's
        // own selection handling.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(it).center());
    }
    // Column 2 holds each row's learned or not-learned text.
    QStringList Status() const { return KeysRig::Column(k.learn->KeyList(), 2); }
    // Reads the key file directly, so the check does not depend on the list. It returns -1 when
    // the file cannot be read or has no entry with that index.
    int FileStatus(int node, int index) const {
        QList<KeyEntry> keys;
        if (!k.keys->ReadKeys(node, &keys)) return -1;
        for (const KeyEntry& e : keys)
            if (e.index == index) return e.status;
        return -1;
    }
    void WriteFile(int node, const QByteArray& text) {
        // Called so that the key directory exists before the file is opened. The file is flushed
        // and closed when f leaves scope.
        k.keys->KeyDirectory();
        QFile f(k.keys->KeyFilePath(node));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
};

TEST_F(KeysPage, ANewPlugListsThirtyTwoUnlearnedKeys) {
    ChoosePlug(kIrPlug);
    // Choosing a plug creates its key file when none exists.
    ASSERT_TRUE(k.keys->KeyFileExists(kIrPlug));
    const QStringList names = KeysRig::Column(k.learn->KeyList(), 1);
    ASSERT_EQ(names.size(), 32);
    EXPECT_EQ(names.front(), "Key1");
    EXPECT_EQ(names.back(), "Key32");
    EXPECT_EQ(Status().count(QStringLiteral("未学习")), 32);
    // Row 4 is the fifth key, so its name is Key5.
    ClickRow(4);
    EXPECT_EQ(k.learn->NameBox()->text(), "Key5") << "a row click copies its name";
}

TEST_F(KeysPage, LearningASlotRunsTheWaitJobAndMarksItLearned) {
    ChoosePlug(kIrPlug);
    ClickRow(2);
    QTest::mouseClick(k.learn->LearnButton(), Qt::LeftButton);
    EXPECT_EQ(k.home.jobs, QStringList{QStringLiteral("遥控学习操作")});
    // A learn asks for the wait dialog with no delay, while transmit asks for 100.
    EXPECT_EQ(k.home.waitDelay, 0);
    // Stands in for the view's timer opening the dialog.
    k.home.OpenWait();
    ASSERT_TRUE(k.home.PumpUntil([&] { return k.home.finishedAfter == 1000; }))
        << k.home.waitText.toStdString();
    EXPECT_EQ(k.home.waitText, QStringLiteral("学习完成"));
    EXPECT_EQ(k.home.waitColour, kWaitGoodColour);
    // The learn request value is 192 plus the slot, so row 2 sends 194.
    EXPECT_EQ(k.SentValues(kIrPlug), std::vector<int>{192 + 2});
    EXPECT_TRUE(k.home.zwave->KeyLearned(kIrPlug, 2));
    EXPECT_EQ(FileStatus(kIrPlug, 2), 1);
    EXPECT_EQ(Status().at(2), QStringLiteral("已学习")) << "the plug's answer rebuilt the list";
    EXPECT_EQ(Status().count(QStringLiteral("已学习")), 1);
}

TEST_F(KeysPage, LearningFailuresMarkTheSlotNotLearned) {
    struct Case {
        uint8_t result;
        const char* text;
    };
    // Each round makes the module return a different failing learn result, starting from slot 5
    // marked learned, so the failure is seen to clear the mark.
    for (const Case c :
         {Case{kKeyVerifyError, "校验错误，请重新学习"}, Case{kKeyNoKey, "等待遥控器按键超时"}}) {
        k.home.zwave->Configure([&](SimZWaveConfig& z) { z.irLearnResult = c.result; });
        k.keys->SetKeyStatus(kIrPlug, 5, 1);
        ChoosePlug(kIrPlug);
        ClickRow(5);
        // Reset so the wait below sees this round's finish and not the previous one's.
        k.home.finishedAfter = -1;
        QTest::mouseClick(k.learn->LearnButton(), Qt::LeftButton);
        k.home.OpenWait();
        ASSERT_TRUE(k.home.PumpUntil([&] { return k.home.finishedAfter == 1000; })) << c.text;
        EXPECT_EQ(k.home.waitText, QString::fromUtf8(c.text));
        EXPECT_EQ(k.home.waitColour, kWaitBadColour);
        EXPECT_EQ(FileStatus(kIrPlug, 5), 0) << c.text;
        EXPECT_EQ(Status().at(5), QStringLiteral("未学习"));
        // Drops this round's wait state before the next learn starts one.
        k.home.wait = {};
    }
}

TEST_F(KeysPage, TransmitSendsTheSlotAndReportsTheResult) {
    ChoosePlug(kIrPlug);
    struct Case {
        int row;
        const char* text;
        int finish;
    };
    // Slot 0 is learned in the simulated plug, slot 31 is not.
    for (const Case c : {Case{0, "遥控按键发射成功", 0}, Case{31, "遥控按键发射失败", 1000}}) {
        ClickRow(c.row);
        k.home.finishedAfter = -1;
        k.home.jobs.clear();
        QTest::mouseClick(k.learn->TransmitButton(), Qt::LeftButton);
        EXPECT_EQ(k.home.jobs, QStringList{QStringLiteral("遥控操作")});
        EXPECT_EQ(k.home.waitDelay, 100);
        k.home.OpenWait();
        ASSERT_TRUE(k.home.PumpUntil([&] { return k.home.finishedAfter == c.finish; })) << c.row;
        EXPECT_EQ(k.home.waitText, QString::fromUtf8(c.text));
        k.home.wait = {};
    }
    k.home.PumpUntil([&] { return k.SentValues(kIrPlug).size() >= 2; });
    // Transmit sends 128 plus the slot: slot 0 gives 128 and slot 31 gives 159.
    EXPECT_EQ(k.SentValues(kIrPlug), (std::vector<int>{128, 159}));
    EXPECT_EQ(Status().count(QStringLiteral("已学习")), 0) << "sending changes no key file";
}

// The row's Index in the key file is the slot, whatever the row's place in the list.
TEST_F(KeysPage, TheFilesIndexIsTheSlotNotTheRowNumber) {
    // Slots are written in reverse order, so row r holds Index 31 - r. An out-of-range index and a
    // repeated index 3 are appended after them.
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Keys>\r\n";
    for (int i = 31; i >= 0; --i)
        xml += QStringLiteral("<Key Index=\"%1\" Name=\"K%1\" Status=\"0\"/>\r\n").arg(i).toUtf8();
    xml += "<Key Index=\"40\" Name=\"Beyond\" Status=\"1\"/>\r\n";
    xml += "<Key Index=\"3\" Name=\"Twice\" Status=\"1\"/>\r\n</Keys>\r\n";
    WriteFile(kIrPlug, xml);
    ChoosePlug(kIrPlug);
    const QStringList names = KeysRig::Column(k.learn->KeyList(), 1);
    ASSERT_EQ(names.size(), 32) << "slots beyond 31 and a second element of a slot are not offered";
    EXPECT_FALSE(names.contains("Beyond"));
    EXPECT_FALSE(names.contains("Twice"));

    ClickRow(1); // Index 30
    QTest::mouseClick(k.learn->TransmitButton(), Qt::LeftButton);
    // The wait dialog would hold the user until then; a second send to the same node queued
    // before the first left would replace it in the write queue.
    ASSERT_TRUE(k.home.PumpUntil([&] { return !k.SentValues(kIrPlug).empty(); }));
    // Drops the recorded wait before the next operation starts a new one.
    k.home.wait = {};
    ClickRow(0); // Index 31
    QTest::mouseClick(k.learn->LearnButton(), Qt::LeftButton);
    k.home.wait = {};
    k.home.PumpUntil([&] { return k.SentValues(kIrPlug).size() >= 2; });
    // Transmit from row 1 sends 128 + 30 and learn from row 0 sends 192 + 31, so the values come
    // from Index and not from the row numbers.
    EXPECT_EQ(k.SentValues(kIrPlug), (std::vector<int>{128 + 30, 192 + 31}));

    // The name is trimmed before it is stored, and only the selected row's slot, 31, changes.
    k.learn->NameBox()->setText(QStringLiteral("  电视电源 "));
    QTest::mouseClick(k.learn->RenameButton(), Qt::LeftButton);
    EXPECT_EQ(k.keys->GetKeyName(kIrPlug, 31), QStringLiteral("电视电源"));
    EXPECT_EQ(k.keys->GetKeyName(kIrPlug, 0), QStringLiteral("K0"));
    EXPECT_EQ(k.learn->KeyList()->topLevelItem(0)->text(1), QStringLiteral("电视电源"));
}

TEST_F(KeysPage, EachOperationNamesItsFirstMissingPrecondition) {
    QStringList boxes;
    // Message boxes are captured instead of shown, so the blank-name case is checked without a
    // modal dialog.
    k.learn->SetMessageBox([&](QWidget*, const QString& t) { boxes << t; });
    QPushButton* learn = k.learn->LearnButton();
    QPushButton* rename = k.learn->RenameButton();
    struct Case {
        const char* what;
        std::function<void()> setup;
        QPushButton* button;
        const char* info; // nullptr: a message box instead
    };
    // The cases run in order and build on each other: the plug chosen in the second case stays
    // chosen, and no row is ever selected.
    const std::vector<Case> cases = {
        {"no plug", [] {}, learn, "请选择一个插座"},
        {"no row", [&] { ChoosePlug(kIrPlug); }, learn, "请在列表中选择一个按键"},
        {"rename without a row", [&] { k.learn->NameBox()->setText("TV"); }, rename,
         "请在列表中选择一个按键"},
        {"blank name", [&] { k.learn->NameBox()->setText("   "); }, rename, nullptr},
    };
    for (const Case& c : cases) {
        k.home.infos.clear();
        boxes.clear();
        c.setup();
        QTest::mouseClick(c.button, Qt::LeftButton);
        if (c.info)
            EXPECT_EQ(k.home.infos, QStringList{QString::fromUtf8(c.info)}) << c.what;
        else
            EXPECT_EQ(boxes, QStringList{QStringLiteral("遥控键名称不能为空字符串!")}) << c.what;
    }
    // No case got far enough to start a wait job.
    EXPECT_TRUE(k.home.jobs.isEmpty());
    // Slot 0 keeps the default name given when the file was created.
    EXPECT_EQ(k.keys->GetKeyName(kIrPlug, 0), "Key1") << "a blank name keeps the old one";
}

TEST_F(KeysPage, ARefreshOfAllPagesLeavesNoPlugSelected) {
    ChoosePlug(kIrPlug);
    ClickRow(0);
    // The refresh clears the plug box but leaves the rows, so Learn falls back to the no-plug
    // message.
    k.win->RefreshFromStore();
    EXPECT_EQ(k.learn->PlugBox()->currentIndex(), -1);
    EXPECT_EQ(k.learn->KeyList()->topLevelItemCount(), 32) << "rows stay until a rebuild";
    QTest::mouseClick(k.learn->LearnButton(), Qt::LeftButton);
    EXPECT_EQ(k.home.infos, QStringList{QStringLiteral("请选择一个插座")});
    EXPECT_TRUE(k.home.jobs.isEmpty());
}

TEST_F(KeysPage, ClearChangesOnlyTheKeyFileAndNeedsALink) {
    ChoosePlug(kIrPlug);
    k.keys->SetKeyStatus(kIrPlug, 6, 1);
    // Switching to another plug and back rebuilds the list from the key file, which picks up the
    // status set directly on the file.
    ChoosePlug(kDimmer);
    ChoosePlug(kIrPlug);
    ASSERT_EQ(Status().at(6), QStringLiteral("已学习"));
    ClickRow(6);
    // The frame count before Clear, to show that Clear sends nothing.
    const size_t frames = k.home.zwave->Received().size();
    QTest::mouseClick(k.learn->ClearButton(), Qt::LeftButton);
    EXPECT_EQ(FileStatus(kIrPlug, 6), 0);
    EXPECT_EQ(Status().at(6), QStringLiteral("未学习"));
    // Pumps for 200 ms with a predicate that never holds, giving any frame time to arrive.
    k.home.PumpUntil([] { return false; }, 200);
    EXPECT_EQ(k.home.zwave->Received().size(), frames) << "nothing goes to the device";

    k.keys->SetKeyStatus(kIrPlug, 6, 1);
    // With the link gone, Clear, Learn and Transmit each stop at the connection check, and the
    // file's status stays learned.
    k.home.rig.dev.Disconnect(true);
    for (QPushButton* b :
         {k.learn->ClearButton(), k.learn->LearnButton(), k.learn->TransmitButton()}) {
        k.home.infos.clear();
        QTest::mouseClick(b, Qt::LeftButton);
        EXPECT_EQ(k.home.infos, QStringList{QStringLiteral("请先连接设备!")});
    }
    EXPECT_EQ(FileStatus(kIrPlug, 6), 1);
    k.learn->NameBox()->setText(QStringLiteral("灯"));
    QTest::mouseClick(k.learn->RenameButton(), Qt::LeftButton);
    EXPECT_EQ(k.keys->GetKeyName(kIrPlug, 6), QStringLiteral("灯")) << "rename needs no link";
}

// A cancelled learn marks the slot not learned, and the plug's late answer marks nothing.
TEST_F(KeysPage, ACancelledLearnIsNotMarkedByALateAnswer) {
    // A slow learn answer leaves time to cancel before the plug replies.
    k.home.zwave->Configure(
        [](SimZWaveConfig& z) { z.irLearnDelay = std::chrono::milliseconds(300); });
    k.keys->CreateKeyFile(kIrPlug);
    k.keys->SetKeyStatus(kIrPlug, 9, 1);
    ChoosePlug(kIrPlug);
    ClickRow(9);
    QTest::mouseClick(k.learn->LearnButton(), Qt::LeftButton);
    k.home.OpenWait();
    // The view's cancel: the dialog goes, the slot is marked not learned.
    k.home.wait = {};
    k.win->Logic().OnKeyLearnCancelled(kIrPlug, 9);
    EXPECT_EQ(FileStatus(kIrPlug, 9), 0);
    EXPECT_EQ(Status().at(9), QStringLiteral("未学习"));
    // Waits until the simulated plug has learned the slot, so its answer is on its way. Then it
    // pumps for 200 ms more so the window can handle that answer.
    ASSERT_TRUE(k.home.PumpUntil([&] { return k.home.zwave->KeyLearned(kIrPlug, 9); }));
    k.home.PumpUntil([] { return false; }, 200);
    EXPECT_EQ(FileStatus(kIrPlug, 9), 0);
    EXPECT_EQ(Status().at(9), QStringLiteral("未学习"));
}

} // namespace
} // namespace fenno
