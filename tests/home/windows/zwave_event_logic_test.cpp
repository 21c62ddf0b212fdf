// ZWaveEventLogic: each Z-Wave event row against a recording host that stands in for the wait
// dialog, the module and the key files.
#include "home/windows/zwave_event_logic.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace fenno {
namespace {

// Records each host call as a short text, in order, so a row's expected list fixes both which
// calls happen and their sequence. Wait returns the state a row sets, and CancelPendingWait and
// FinishWait update it, so later steps in the same event see the change.
class RecordingHost : public ZWaveEventHost {
  public:
    WaitState wait;
    QStringList calls;

    WaitState Wait() const override { return wait; }
    void CancelPendingWait() override {
        wait.pending = false;
        calls << "cancelPending";
    }
    void ReplacePendingWaitText(const QString& t) override { calls << "pendingText:" + t; }
    void SetWaitText(const QString& t) override { calls << "text:" + t; }
    // Colours are recorded as r,g,b decimals so rows can spell them out.
    void SetWaitColour(QRgb c) override {
        calls << QStringLiteral("colour:%1,%2,%3").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c));
    }
    void FinishWait(int ms) override {
        wait.finishing = true;
        calls << QStringLiteral("finish:%1").arg(ms);
    }
    void ShowInfo(const QString& t, int ms) override {
        calls << QStringLiteral("info:%1:%2").arg(t).arg(ms);
    }
    void RemoveStop() override { calls << "removeStop"; }
    void SendAddRequest() override { calls << "add"; }
    void WritePlugRecord(int node) override { calls << QStringLiteral("write:%1").arg(node); }
    void DeleteKeyFile(int node) override { calls << QStringLiteral("deleteKeys:%1").arg(node); }
    void SetKeyStatus(int node, int slot, int status) override {
        calls << QStringLiteral("keyStatus:%1,%2,%3").arg(node).arg(slot).arg(status);
    }
    void RebuildKeyList() override { calls << "rebuildKeys"; }
    void RefreshAllPages() override { calls << "refresh"; }
    void EndSyncDialog() override { calls << "endSync"; }
    void ShowSyncFailed(const QString& t) override { calls << "syncFailed:" + t; }
};

// The dialog states the rows choose from; StateOf turns each one into WaitState flags.
enum class Dlg { None, Pending, Running, Finishing };

// channel and lparam are passed straight to OnEvent. addPending says whether an add flow is under
// way, and language 1 selects the English texts.
struct Row {
    const char* name;
    Dlg dialog;
    bool addPending;
    int channel;
    intptr_t lparam;
    QStringList expected;
    int language = 0;
};

// Finishing also sets running, so it means running and finishing; None leaves all three flags
// false. The default kind 0x4B and arg1 0 serve rows whose outcome does not depend on the job.
WaitState StateOf(Dlg d, int kind = 0x4B, int arg1 = 0) {
    WaitState w;
    w.pending = d == Dlg::Pending;
    w.running = d == Dlg::Running || d == Dlg::Finishing;
    w.finishing = d == Dlg::Finishing;
    w.kind = kind;
    w.arg1 = arg1;
    return w;
}

// Puts the node at bit 16 and up and the status in the low bits; for example, NodeStatus(9, 5) is
// 0x90005.
constexpr intptr_t NodeStatus(int node, int status) {
    return (intptr_t(node) << 16) | status;
}

// The rows use channel 0x4A for add, 0x4B for remove and 0x13 for send answers. Statuses 1 and 2
// are the press and confirm steps, 5 means added, 6 means removed and 7 means failed. While the
// dialog is still pending, texts go through pendingText instead of text; added nodes 0 and 240
// write no record; and removal continues into an add only while that add is still running.
TEST(ZWaveEventLogic, AddRemoveAndSwitchRows) {
    const std::vector<Row> rows = {
        {"add press, first add",
         Dlg::Running,
         false,
         0x4A,
         1,
         {"colour:130,0,255", "text:请长按3秒确认添加"}},
        {"add press, second confirmation",
         Dlg::Running,
         true,
         0x4A,
         1,
         {"colour:130,0,255", "text:请长按3秒第二次确认"}},
        {"add press before the dialog opened",
         Dlg::Pending,
         true,
         0x4A,
         1,
         {"pendingText:请长按3秒第二次确认"}},
        {"add press in English",
         Dlg::Running,
         true,
         0x4A,
         1,
         {"colour:130,0,255", "text:Press and hold 3 second"},
         1},
        {"add confirmed", Dlg::Running, true, 0x4A, 2, {"colour:255,0,210", "text:已确认，请稍等"}},
        {"add confirmed, pending", Dlg::Pending, true, 0x4A, 2, {"pendingText:已确认，请稍等"}},
        {"added node 9",
         Dlg::Running,
         true,
         0x4A,
         NodeStatus(9, 5),
         {"write:9", "cancelPending", "finish:0", "refresh"}},
        {"added node 0 writes nothing",
         Dlg::Running,
         true,
         0x4A,
         NodeStatus(0, 5),
         {"cancelPending", "finish:0", "refresh"}},
        {"added node 240 writes nothing",
         Dlg::Running,
         true,
         0x4A,
         NodeStatus(240, 5),
         {"cancelPending", "finish:0", "refresh"}},
        {"add failed",
         Dlg::Running,
         true,
         0x4A,
         7,
         {"colour:255,0,0", "text:添加失败，请重试", "finish:1000"}},
        {"add failed before the dialog",
         Dlg::Pending,
         true,
         0x4A,
         7,
         {"cancelPending", "info:添加失败，请重试:1100"}},
        {"add failed after finishing changes nothing", Dlg::Finishing, true, 0x4A, 7, {}},
        {"add status 3 ignored", Dlg::Running, true, 0x4A, 3, {}},
        {"remove press", Dlg::Running, false, 0x4B, 1, {"text:请长按3秒确认删除"}},
        {"remove press during add", Dlg::Running, true, 0x4B, 1, {"text:请长按3秒第一次确认"}},
        {"remove press pending", Dlg::Pending, false, 0x4B, 2, {"pendingText:请长按3秒确认删除"}},
        {"removed node 5",
         Dlg::Running,
         false,
         0x4B,
         NodeStatus(5, 6),
         {"removeStop", "deleteKeys:5", "cancelPending", "finish:0", "refresh"}},
        {"removed during add goes on adding",
         Dlg::Running,
         true,
         0x4B,
         NodeStatus(5, 6),
         {"removeStop", "deleteKeys:5", "add"}},
        {"node 0 removed during add still adds",
         Dlg::Running,
         true,
         0x4B,
         NodeStatus(0, 6),
         {"removeStop", "add"}},
        {"removal after a cancelled add does not add",
         Dlg::None,
         true,
         0x4B,
         NodeStatus(0, 6),
         {"removeStop"}},
        {"removal while the dialog closes does not add",
         Dlg::Finishing,
         true,
         0x4B,
         NodeStatus(0, 6),
         {"removeStop"}},
        {"remove failed",
         Dlg::Running,
         false,
         0x4B,
         7,
         {"colour:255,0,0", "text:删除失败，请重试", "finish:1000"}},
        {"remove failed in English",
         Dlg::Running,
         false,
         0x4B,
         7,
         {"colour:255,0,0", "text:Remove failed,please retry", "finish:1000"},
         1},
        {"switch answered",
         Dlg::Running,
         false,
         0x13,
         NodeStatus(0x43, 0),
         {"cancelPending", "finish:0"}},
        {"switch answered before the dialog",
         Dlg::Pending,
         false,
         0x13,
         NodeStatus(0x43, 0),
         {"cancelPending"}},
        {"switch not acknowledged",
         Dlg::Running,
         false,
         0x13,
         NodeStatus(0x43, 1),
         {"info:设置超时:1100", "cancelPending", "finish:0"}},
        {"key request not acknowledged",
         Dlg::Running,
         false,
         0x13,
         NodeStatus(0x44, 1),
         {"cancelPending", "finish:0", "info:set timeout:1100"},
         1},
        {"key request acknowledged waits for the plug",
         Dlg::Running,
         false,
         0x13,
         NodeStatus(0x44, 0),
         {}},
        {"other channel", Dlg::Running, false, 0x20, 1, {}},
    };
    // Every row gets a fresh host and logic, so no state carries over between rows, and a failure
    // prints the recorded calls joined with " | ".
    for (const Row& r : rows) {
        RecordingHost host;
        host.wait = StateOf(r.dialog);
        ZWaveEventLogic logic(host);
        logic.SetLanguage(r.language);
        logic.SetAddPending(r.addPending);
        logic.OnEvent(r.channel, r.lparam);
        EXPECT_EQ(host.calls, r.expected) << r.name << ": " << host.calls.join(" | ").toStdString();
    }
}

// learn selects between a learn job and a send job on jobNode. reportNode and value are the node
// and level of the plug report that arrives on channel 0x04.
struct KeyRow {
    const char* name;
    bool learn;  // the job started
    int jobNode; // the node of the job
    Dlg dialog;
    int reportNode;
    int value;
    QStringList expected;
};

// A plug report counts as a key result only when its node, its value and the job type match the
// running job and the dialog is running and not finishing. Values 2 to 5 answer learns, 6 and 7
// answer sends, and anything else, such as 8, is ignored.
TEST(ZWaveEventLogic, PlugReportsAreKeyResultsOnlyForTheirJob) {
    const std::vector<KeyRow> rows = {
        {"ready", true, 5, Dlg::Running, 5, 2, {"text:准备就绪，请按下遥控器按键"}},
        {"learned",
         true,
         5,
         Dlg::Running,
         5,
         3,
         {"keyStatus:5,7,1", "rebuildKeys", "colour:255,0,210", "text:学习完成", "finish:1000"}},
        {"verify error",
         true,
         5,
         Dlg::Running,
         5,
         4,
         {"keyStatus:5,7,0", "rebuildKeys", "colour:255,0,0", "text:校验错误，请重新学习",
          "finish:1000"}},
        {"no key",
         true,
         5,
         Dlg::Running,
         5,
         5,
         {"keyStatus:5,7,0", "rebuildKeys", "colour:255,0,0", "text:等待遥控器按键超时",
          "finish:1000"}},
        {"sent",
         false,
         5,
         Dlg::Running,
         5,
         6,
         {"cancelPending", "colour:255,0,210", "text:遥控按键发射成功", "finish:0"}},
        {"send failed",
         false,
         5,
         Dlg::Running,
         5,
         7,
         {"colour:255,0,0", "text:遥控按键发射失败", "finish:1000"}},
        {"fast send failure shows information",
         false,
         5,
         Dlg::Pending,
         5,
         7,
         {"cancelPending", "info:遥控按键发射失败:1100"}},
        {"a dimmer of another node at level 4", true, 5, Dlg::Running, 3, 4, {}},
        {"learned after the dialog finished", true, 5, Dlg::Finishing, 5, 3, {}},
        {"learned after a cancel", true, 5, Dlg::None, 5, 3, {}},
        {"sent report during a learn job", true, 5, Dlg::Running, 5, 6, {}},
        {"learned report during a send job", false, 5, Dlg::Running, 5, 3, {}},
        {"level 8 is never a key result", true, 5, Dlg::Running, 5, 8, {}},
    };
    for (const KeyRow& r : rows) {
        RecordingHost host;
        // The wait is a 0x13 job whose arg1 is the job's node.
        host.wait = StateOf(r.dialog, 0x13, r.jobNode);
        ZWaveEventLogic logic(host);
        // Slot 7 is used throughout, which is why every keyStatus call shows 7.
        logic.StartKeyJob(r.jobNode, 7, r.learn);
        logic.OnEvent(0x04, NodeStatus(r.reportNode, r.value));
        EXPECT_EQ(host.calls, r.expected) << r.name << ": " << host.calls.join(" | ").toStdString();
    }
}

TEST(ZWaveEventLogic, NoReportWithoutAJobAndOneResultPerJob) {
    RecordingHost host;
    host.wait = StateOf(Dlg::Running, 0x13, 5);
    ZWaveEventLogic logic(host);
    // Without StartKeyJob, even a learned value from the dialog's own node produces no call.
    logic.OnEvent(0x04, NodeStatus(5, 3));
    EXPECT_TRUE(host.calls.isEmpty()) << "a report with no key job is a state report";

    logic.StartKeyJob(5, 1, true);
    logic.OnEvent(0x04, NodeStatus(5, 3));
    // The new Running state has the same kind and node, so only the ended job keeps this second
    // report from counting.
    host.wait = StateOf(Dlg::Running, 0x13, 5); // a new dialog of some other job
    host.calls.clear();
    logic.OnEvent(0x04, NodeStatus(5, 4));
    EXPECT_TRUE(host.calls.isEmpty()) << "the job ended with its first result";
    EXPECT_FALSE(logic.KeyJobActive());
}

// Slots 0..31 are marked 0 and the key list is rebuilt. Slot 32 and above, and nodes 1 and 233,
// produce no call, but the job ends in every case.
TEST(ZWaveEventLogic, CancelledLearnMarksOnlySlotsThatExist) {
    struct C {
        int node, slot;
        QStringList expected;
    };
    for (const C& c : std::vector<C>{{5, 0, {"keyStatus:5,0,0", "rebuildKeys"}},
                                     {5, 31, {"keyStatus:5,31,0", "rebuildKeys"}},
                                     {5, 32, {}},
                                     {5, 63, {}},
                                     {1, 3, {}},
                                     {233, 3, {}}}) {
        RecordingHost host;
        ZWaveEventLogic logic(host);
        logic.StartKeyJob(c.node, c.slot, true);
        logic.OnKeyLearnCancelled(c.node, c.slot);
        EXPECT_EQ(host.calls, c.expected) << c.node << "/" << c.slot;
        EXPECT_FALSE(logic.KeyJobActive());
    }
}

// Kind 1 with value 1, or kind 8, ends the sync and refreshes the pages. If kind 8 arrives
// unsynced, a failure text is added, chosen by model: hOLVAR and Holvar match regardless of case,
// and other models get the retry text. Kind 3 and kind 1 with value 0 do nothing.
TEST(ZWaveEventLogic, ProgressRows) {
    struct P {
        int kind, value;
        bool synced;
        const char* model;
        int language;
        QStringList expected;
    };
    const std::vector<P> rows = {
        {1, 0, true, "", 0, {}},
        {1, 1, true, "", 0, {"endSync", "refresh"}},
        {8, 0, true, "", 0, {"endSync", "refresh"}},
        {8, 0, false, "hOLVAR", 0, {"endSync", "refresh", "syncFailed:同步失败！该机型无此功能！"}},
        {8, 0, false, "Holvar", 1, {"endSync", "refresh", "syncFailed:Please don't try."}},
        {8,
         0,
         false,
         "DSP-9",
         0,
         {"endSync", "refresh", "syncFailed:同步失败！可能智能模块未就绪，请稍等片刻重试！"}},
        {8, 0, false, "DSP-9", 1, {"endSync", "refresh", "syncFailed:Please try again later."}},
        {3, 1, false, "", 0, {}},
    };
    for (const P& p : rows) {
        RecordingHost host;
        ZWaveEventLogic logic(host);
        logic.SetLanguage(p.language);
        logic.OnProgress(p.kind, p.value, p.synced, QString::fromUtf8(p.model));
        EXPECT_EQ(host.calls, p.expected) << p.kind << "/" << p.model;
    }
}

} // namespace
} // namespace fenno
