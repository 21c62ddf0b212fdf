/*
 * Turns Z-Wave event and progress messages into actions on a host interface, with no widgets of
 * its own. OnEvent splits lparam into a low and a high 16-bit half and routes by channel to the
 * add, remove, send-data or key-report handler. The handlers reach the user through Say and Fail,
 * which address the wait dialog when it is live, or its pending text when it has not opened yet.
 * Two pieces of state tie calls together: m_addPending, which makes a removal the first step of an
 * add, and m_keyJob, set by StartKeyJob, which lets plug reports of one node count as key results
 * until the job ends.
 */
#include "home/windows/zwave_event_logic.h"

#include "app/lang/tr2.h"

namespace fenno {
namespace {
constexpr int kChannelReport = 0x04;
constexpr int kChannelSendData = 0x13;
constexpr int kChannelAdd = 0x4A;
constexpr int kChannelRemove = 0x4B;

constexpr int kAddWaitPress = 1;
constexpr int kAddConfirmed = 2;
constexpr int kAddDone = 5;
constexpr int kAddFailed = 7;
constexpr int kRemoveDone = 6;
constexpr int kRemoveFailed = 7;

constexpr int kProgressScene = 1;
constexpr int kProgressJob = 8;
} // namespace

// Tr2 chooses between the two texts by m_language.
QString ZWaveEventLogic::Pick(const char* zh, const char* en) const {
    return Tr2{zh, en}.pick(m_language);
}

// A dialog that is already finishing counts as not live, so Say and Fail leave its text and colour
// alone.
bool ZWaveEventLogic::Live() const {
    const WaitState w = m_host.Wait();
    return w.running && !w.finishing;
}

// With neither a live nor a pending dialog the text is dropped. The colour is applied only when
// withColour is set, so callers passing 0, false keep the current colour.
void ZWaveEventLogic::Say(const QString& text, QRgb colour, bool withColour) {
    if (Live()) {
        if (withColour) m_host.SetWaitColour(colour);
        m_host.SetWaitText(text);
    } else if (m_host.Wait().pending) {
        m_host.ReplacePendingWaitText(text);
    }
}

// A live dialog shows the text in kWaitBadColour and closes after kCloseAfterMs. With no dialog at
// all, nothing is shown.
void ZWaveEventLogic::Fail(const QString& text) {
    if (Live()) {
        m_host.SetWaitColour(kWaitBadColour);
        m_host.SetWaitText(text);
        m_host.FinishWait(kCloseAfterMs);
    } else if (m_host.Wait().pending) {
        // The answer beat the dialog: it never opens, so the text goes to the information box.
        m_host.CancelPendingWait();
        m_host.ShowInfo(text, kInfoMs);
    }
}

void ZWaveEventLogic::StartKeyJob(int node, int slot, bool learn) {
    // Only one key job is tracked, so a new request replaces the old one and reports for the old
    // node stop counting.
    m_keyJob = {true, learn, node, slot};
}

void ZWaveEventLogic::OnEvent(intptr_t channel, intptr_t lparam) {
    // Example: lparam 0x0005000A gives status 10 and high 5. High is a node id for add, remove and
    // report, and the callback id for send-data.
    const int status = int(lparam & 0xFFFF);
    const int high = int((lparam >> 16) & 0xFFFF);
    switch (channel) {
    case kChannelAdd:
        AddEvent(status, high);
        break;
    case kChannelRemove:
        RemoveEvent(status, high);
        break;
    case kChannelSendData:
        SendDataEvent(status, high);
        break;
    case kChannelReport:
        KeyReport(status, high);
        break;
    // Other channels are ignored.
    default:
        break;
    }
}

void ZWaveEventLogic::AddEvent(int status, int node) {
    switch (status) {
    // m_addPending selects the wording for the second confirmation, which follows the
    // first-confirmation prompt shown by RemoveEvent.
    case kAddWaitPress:
        Say(m_addPending ? Pick("请长按3秒第二次确认", "Press and hold 3 second")
                         : Pick("请长按3秒确认添加", "Press and hold 3 second"),
            kWaitConfirmColour, true);
        break;
    case kAddConfirmed:
        Say(Pick("已确认，请稍等", "Confirmed! Please wait..."), kWaitGoodColour, true);
        break;
    case kAddDone:
        // The host record of the new node is the template the editor set; a node id outside the
        // plug range has no record to write.
        if (IsPlugNode(node)) m_host.WritePlugRecord(node);
        // Both a pending and a running dialog are ended at once (0 ms), then every page is
        // refreshed to show the new node.
        m_host.CancelPendingWait();
        if (m_host.Wait().running) m_host.FinishWait(0);
        m_host.RefreshAllPages();
        break;
    case kAddFailed:
        Fail(Pick("添加失败，请重试", "Add failed,please retry"));
        break;
    default:
        break;
    }
}

void ZWaveEventLogic::RemoveEvent(int status, int node) {
    switch (status) {
    case kRemoveDone: {
        // RemoveStop runs first, whether or not an add follows.
        m_host.RemoveStop();
        if (IsPlugNode(node)) m_host.DeleteKeyFile(node);
        // A plain removal ends like a finished add: the dialog is closed and the pages are
        // refreshed.
        if (!m_addPending) {
            m_host.CancelPendingWait();
            if (m_host.Wait().running) m_host.FinishWait(0);
            m_host.RefreshAllPages();
            break;
        }
        // Adding starts with this removal; a job the user cancelled must not go on adding.
        const WaitState w = m_host.Wait();
        // This is the same test as Live, widened to include a dialog that has not opened yet. The
        // dialog stays up through the add.
        if ((w.running && !w.finishing) || w.pending) m_host.SendAddRequest();
        break;
    }
    case kRemoveFailed:
        Fail(Pick("删除失败，请重试", "Remove failed,please retry"));
        break;
    // Any status other than done or failed is taken as waiting for the button press. The text goes
    // out without changing the colour.
    default:
        Say(m_addPending ? Pick("请长按3秒第一次确认", "Press and hold 3 second")
                         : Pick("请长按3秒确认删除", "Press and hold 3 second"),
            0, false);
        break;
    }
}

void ZWaveEventLogic::SendDataEvent(int status, int callback) {
    // Only status 1 counts as a time-out. The switch callback ends its dialog on any status, while
    // the key callback acts only on 1.
    const QString timeout = Pick("设置超时", "set timeout");
    if (callback == kCallbackSwitch) {
        if (status == 1) m_host.ShowInfo(timeout, kInfoMs);
        m_host.CancelPendingWait();
        if (Live()) m_host.FinishWait(0);
    } else if (callback == kCallbackKey && status == 1) {
        // Ending the key job makes later plug reports of that node count as ordinary state
        // reports.
        m_keyJob.active = false;
        m_host.CancelPendingWait();
        if (Live()) m_host.FinishWait(0);
        m_host.ShowInfo(timeout, kInfoMs);
    }
}

bool ZWaveEventLogic::KeyReport(int value, int node) {
    // Values outside 2..7 are never key results.
    if (value < kReportReady || value > kReportSendFailed) return false;
    // A dimmer at level 2..7 reports the same values: only a key job of this very node, whose
    // dialog is still waiting or shown, turns them into key results.
    const WaitState w = m_host.Wait();
    const bool jobAlive =
        (w.pending || (w.running && !w.finishing)) && w.kind == kChannelSendData && w.arg1 == node;
    if (!m_keyJob.active || m_keyJob.node != node || !jobAlive) return false;
    const bool learnResult = value >= kReportLearned && value <= kReportNoKey;
    // Learn results 3..5 count only for a learn job, and send results 6..7 only for a send job.
    // Ready (2) counts for both.
    if ((learnResult && !m_keyJob.learn) || (value >= kReportSent && m_keyJob.learn)) return false;

    const int k = m_keyJob.slot;
    switch (value) {
    case kReportReady:
        Say(QStringLiteral("准备就绪，请按下遥控器按键"), 0, false);
        return true;
    case kReportLearned:
        // Each final result ends the job first, so a repeated report fails the job check above.
        m_keyJob.active = false;
        // Status 1 marks the slot learned, and the failure branch writes 0. The list is rebuilt
        // after either.
        m_host.SetKeyStatus(node, k, 1);
        m_host.RebuildKeyList();
        if (Live()) {
            m_host.SetWaitColour(kWaitGoodColour);
            m_host.SetWaitText(QStringLiteral("学习完成"));
            m_host.FinishWait(kCloseAfterMs);
        } else {
            m_host.CancelPendingWait();
            m_host.ShowInfo(QStringLiteral("学习完成"), kInfoMs);
        }
        return true;
    case kReportVerifyError:
    case kReportNoKey:
        m_keyJob.active = false;
        m_host.SetKeyStatus(node, k, 0);
        m_host.RebuildKeyList();
        Fail(value == kReportVerifyError ? QStringLiteral("校验错误，请重新学习")
                                         : QStringLiteral("等待遥控器按键超时"));
        return true;
    case kReportSent:
        m_keyJob.active = false;
        // A successful send closes the dialog at once, not after kCloseAfterMs as a learn does.
        m_host.CancelPendingWait();
        if (Live()) {
            m_host.SetWaitColour(kWaitGoodColour);
            m_host.SetWaitText(QStringLiteral("遥控按键发射成功"));
            m_host.FinishWait(0);
        }
        return true;
    case kReportSendFailed:
        m_keyJob.active = false;
        Fail(QStringLiteral("遥控按键发射失败"));
        return true;
    default:
        return false;
    }
}

void ZWaveEventLogic::OnKeyLearnCancelled(int node, int slot) {
    // The job is dropped for this node even when the slot is out of range. The key status is reset
    // only for a valid node and slot.
    if (m_keyJob.active && m_keyJob.node == node) m_keyJob.active = false;
    if (!IsPlugNode(node) || !IsKeySlot(slot)) return;
    m_host.SetKeyStatus(node, slot, 0);
    m_host.RebuildKeyList();
}

void ZWaveEventLogic::OnProgress(intptr_t kind, intptr_t value, bool synced, const QString& model) {
    // Scene progress acts only on value 1. Job progress ends the sync dialog for any value and
    // reports a failure when synced is false.
    if (kind == kProgressScene) {
        if (value != 1) return;
        m_host.EndSyncDialog();
        m_host.RefreshAllPages();
    } else if (kind == kProgressJob) {
        m_host.EndSyncDialog();
        m_host.RefreshAllPages();
        if (!synced) m_host.ShowSyncFailed(SyncFailedText(m_language, model));
    }
}

// Language 1 picks the English texts, and any other value picks the Chinese ones. The model name
// is compared without regard to case.
QString SyncFailedText(int language, const QString& model) {
    const bool holvar = model.compare(QStringLiteral("Holvar"), Qt::CaseInsensitive) == 0;
    if (holvar)
        return language == 1 ? QStringLiteral("Please don't try.")
                             : QStringLiteral("同步失败！该机型无此功能！");
    return language == 1 ? QStringLiteral("Please try again later.")
                         : QStringLiteral("同步失败！可能智能模块未就绪，请稍等片刻重试！");
}

} // namespace fenno
