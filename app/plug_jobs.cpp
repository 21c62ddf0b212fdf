/*
 * Runs device jobs that need the user at a plug, showing a modal wait dialog for each. Run sends
 * the start request at once, stores the job and arms a single-shot timer, and when that timer
 * fires OpenDialog builds the dialog from the stored job and blocks in its event loop. While the
 * dialog exists, the hooks handed out by FillHooks change its text and colour and finish it. A
 * cancel from the dialog goes back through OnCancel to the device.
 */
#include "app/plug_jobs.h"

#include "protocol/device.h"
#include "protocol/home_control.h"
#include "ui/page/page_context.h"

namespace fenno {
namespace {

constexpr int kWaitTimeoutInfoMs = 1100;
// Key learning uses 192..223 (keys 0..31); 255 is a switch's ON value, not a learn job.
constexpr int kFirstLearnKey = 192, kLastLearnKey = 223;

} // namespace

PlugJobs::PlugJobs(Device& dev, QWidget* frame, std::function<void(const QString&, int)> showInfo)
    : m_dev(dev), m_frame(frame), m_showInfo(std::move(showInfo)) {
    // Single-shot, so each Run opens at most one dialog; Pending() is true only while this delay
    // is still counting.
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &PlugJobs::OpenDialog);
}

PlugJobs::~PlugJobs() {
    // A dialog still alive when the jobs object goes away is deleted with it; the QPointer reads
    // null once the dialog is gone.
    delete m_dlg.data();
}

void PlugJobs::Run(const WaitJob& job) {
    m_pending = job;
    m_dev.Home().SendZWaveJobStart(job.kind, job.arg1, job.arg2);
    // A negative delay is treated as 0, so the dialog opens on the next pass of the event loop. A
    // second Run before then replaces the stored job and restarts the delay.
    m_timer.start(std::max(0, job.delayMs));
}

void PlugJobs::OpenDialog() {
    m_timer.stop();
    // A job started while a dialog is already up gets no second dialog. The open one keeps its own
    // text, kind and arguments, and only its step and timeout timers restart.
    if (m_dlg) {
        m_dlg->RestartTimers();
        return;
    }
    // Without a frame no dialog is shown, although the start request has already gone to the
    // device.
    if (!m_frame) return;
    const WaitJob& job = m_pending;
    QPointer<CWaitDlg> dlg =
        new CWaitDlg(job.text, job.kind, uint8_t(job.arg1), uint8_t(job.arg2), m_frame);
    m_dlg = dlg;
    connect(dlg, &CWaitDlg::cancelRequested, this,
            [this](int kind, uint8_t a1, uint8_t a2) { OnCancel(kind, a1, a2); });
    connect(dlg, &CWaitDlg::timedOut, this, [this] {
        if (m_showInfo) m_showInfo(WaitTimeoutText(), kWaitTimeoutInfoMs);
    });
    // exec runs a nested event loop. Device events, the hooks and the dialog's timers all run
    // inside it until the dialog closes, and then it is deleted here.
    dlg->exec();
    delete dlg.data();
}

void PlugJobs::OnCancel(int kind, int arg1, int arg2) {
    // Only switch, add and remove jobs are cancelled at the device; any other kind is ignored
    // here.
    if (kind != kWaitSwitchNode && kind != kWaitAddNode && kind != kWaitRemoveNode) return;
    m_dev.Home().SendZWaveJobCancel(kind);
    // Example: kind kWaitSwitchNode with arg2 200 reports key 8 of node arg1. An arg2 of 255 falls
    // outside 192..223, so it reports no key.
    if (kind == kWaitSwitchNode && arg2 >= kFirstLearnKey && arg2 <= kLastLearnKey &&
        m_keyLearnCancelled)
        m_keyLearnCancelled(arg1, arg2 - kFirstLearnKey);
}

void PlugJobs::FillHooks(PageHooks& h) {
    h.runWaitJob = [this](const QString& text, int kind, int delayMs, int arg1, int arg2) {
        Run({text, kind, delayMs, arg1, arg2});
    };
    h.waitState = [this] {
        // While a dialog exists, kind and arguments come from the dialog itself. Before it opens
        // they come from the stored job.
        WaitState w;
        w.pending = Pending();
        if (CWaitDlg* dlg = m_dlg.data()) {
            w.running = true;
            w.finishing = dlg->Finishing();
            w.kind = dlg->Kind();
            w.arg1 = dlg->Arg1();
            w.arg2 = dlg->Arg2();
        } else {
            w.kind = m_pending.kind;
            w.arg1 = m_pending.arg1;
            w.arg2 = m_pending.arg2;
        }
        return w;
    };
    // Stops only the opening delay, so the dialog never appears. The start request already sent is
    // not cancelled.
    h.cancelPendingWait = [this] { m_timer.stop(); };
    // Takes effect only if the dialog has not opened yet, because OpenDialog reads the text just
    // once, when it builds the dialog.
    h.replacePendingWaitText = [this](const QString& text) { m_pending.text = text; };
    h.setWaitText = [this](const QString& text) {
        if (m_dlg) m_dlg->SetText(text);
    };
    h.setWaitColour = [this](QRgb colour) {
        if (m_dlg) m_dlg->SetTextColour(QColor::fromRgb(colour));
    };
    h.finishWait = [this](int ms) {
        if (m_dlg) m_dlg->Finish(ms);
    };
}

} // namespace fenno
