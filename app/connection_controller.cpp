#include "app/connection_controller.h"

#include "app/app_settings.h"
#include "app/lang/shell_texts.h"
#include "app/notifier.h"
#include "app/sync_dialog.h"
#include "app/ui_text.h"
#include "app/window_registry.h"
#include "link/debug_output.h"
#include "link/hotplug_monitor.h"
#include "link/tcp_link.h"
#include "protocol/device.h"
#include "protocol/model_rules.h"
#include "protocol/session.h"
#include "protocol/sync_outcome.h"
#include "ui/controls/page_widgets.h"

#include <QMessageBox>
#include <QSocketNotifier>
#include <algorithm>

namespace fenno {
namespace {

constexpr char kLoopback[] = "127.0.0.1";
constexpr int kBusyInfoMs = 3000;
constexpr int kRemovedNoticeMs = 5000;
constexpr int kStoreAfterSetMs = 20;
constexpr int kReadJob = 0;

} // namespace

ConnectionController::ConnectionController(Device& dev, AppSettings& settings,
                                           WindowRegistry& windows, CNotifier& notifier,
                                           QWidget* frame, ConnectOptions options, Hooks hooks)
    : m_dev(dev), m_settings(settings), m_windows(windows), m_notifier(notifier), m_frame(frame),
      m_options(std::move(options)), m_hooks(std::move(hooks)) {
    m_firstTimer.setSingleShot(true);
    connect(&m_firstTimer, &QTimer::timeout, this, &ConnectionController::FirstAttempt);
    m_statusTimer.setInterval(kStatusPollMs);
    connect(&m_statusTimer, &QTimer::timeout, this, &ConnectionController::StatusPoll);
    m_pitchTimer.setInterval(kPitchRefreshMs);
    connect(&m_pitchTimer, &QTimer::timeout, this, [this] {
        if (m_hooks.refreshPitch) m_hooks.refreshPitch();
    });
    if (HotplugSource* source = m_options.hotplug) {
        m_hotplugNotifier = new QSocketNotifier(source->Fd(), QSocketNotifier::Read, this);
        connect(m_hotplugNotifier, &QSocketNotifier::activated, this,
                &ConnectionController::OnHotplugReadable);
    }
}

ConnectionController::~ConnectionController() = default;

void ConnectionController::Start() {
    m_firstTimer.start(m_options.firstAttemptMs);
}

void ConnectionController::Info(const QString& text, int ms) const {
    if (m_hooks.showInfo) m_hooks.showInfo(text, ms);
}

void ConnectionController::UpdateUi() const {
    if (m_hooks.updateUi) m_hooks.updateUi();
}

void ConnectionController::OnHotplugReadable() {
    HotplugSource* source = m_options.hotplug;
    if (!source) return;
    for (const HotplugEvent& e : source->Drain()) {
        if (e.kind == HotplugEvent::Kind::Arrival)
            OnUsbArrival();
        else
            OnUsbRemoval(QString::fromStdString(e.devnode));
    }
}

void ConnectionController::FirstAttempt() {
    m_firstTimer.stop();
    if (m_dev.IsConnected()) return;
    if (!m_options.connectTo.isEmpty()) {
        ConnectAtStart();
        return;
    }
    // The demo connects to its simulator as the network dialog would; otherwise USB is tried
    // unless the network dialog switched the link over.
    const int r = m_options.demoPort ? ConnectDemo() : m_dev.OpenLink();
    if (r == 1) RunConnected(kNetworkConnectedNoticeMs);
}

int ConnectionController::ConnectDemo() {
    if (!m_options.demoPort) return 0;
    m_deviceBusy = false;
    return m_dev.ConnectTcp(kLoopback, m_options.demoPort);
}

int ConnectionController::ConnectAtStart() {
    QString host = m_options.connectTo.trimmed();
    uint16_t port = kDefaultDevicePort;
    if (const qsizetype colon = host.lastIndexOf(QLatin1Char(':')); colon >= 0) {
        bool ok = false;
        const uint value = host.mid(colon + 1).toUInt(&ok);
        // A port that does not parse is the dialog's rule too: the default port.
        if (ok && value > 0 && value <= 0xFFFF) port = uint16_t(value);
        host.truncate(colon);
    }
    m_deviceBusy = false;
    const int r = m_dev.ConnectTcp(host.toStdString(), port);
    if (r == 1) {
        m_settings.SetIp(host, port);
        RunConnected(kNetworkConnectedNoticeMs);
        return r;
    }
    emit connectFailed(host, r);
    return r;
}

void ConnectionController::RunConnected(int displayMs) {
    const int lang = Lang();
    m_notifier.Notify(PickText(lang, "设备已连接，同步中……", "Device connected!"),
                      PickText(lang, "信息", "Information"), displayMs);
    UpdateUi();
    // A busy notice may arrive between the connect and this routine; it has said it all.
    m_linkFailureTold = m_deviceBusy;
    m_readUnfinished = true;
    if (m_hooks.linkUp) m_hooks.linkUp();
    DebugOutput("Start thread:SynchronizeData\n");
    m_dev.Jobs().StartReadJob();
    RunSyncDialog({});
    // A link that failed its synchronisation (wrong version, interrupted) is already closed.
    if (m_dev.IsConnected()) {
        m_statusTimer.start(kStatusPollMs);
        m_pitchTimer.start(kPitchRefreshMs);
    }
    UpdateUi();
}

void ConnectionController::OnUsbArrival() {
    if (m_dev.IsConnected()) return;
    if (m_dev.OpenUsb() != 1) return;
    m_windows.DestroyTools([](const WindowEntry& e) { return e.closedOnNewLink; });
    RunConnected(kUsbConnectedNoticeMs);
}

void ConnectionController::OnUsbRemoval(const QString& path) {
    if (m_dev.IsConnected() && m_dev.IsNetwork()) return;
    DebugOutput("removed!\n");
    if (!m_dev.Usb().IsDevicePath(path.toStdString())) return;
    m_dev.Usb().UsbRemoved();
    StopLinkTimers();
    EndSyncDialog();
    const int lang = Lang();
    m_notifier.Notify(PickText(lang, "设备已断开!", "Device Disconnected!"),
                      PickText(lang, "信息", "Information"), kRemovedNoticeMs);
    UpdateUi();
}

void ConnectionController::StopLinkTimers() {
    m_statusTimer.stop();
    m_pitchTimer.stop();
}

void ConnectionController::StatusPoll() {
    if (!(m_dev.Link().statusPoll && m_dev.IsConnected() && m_levelPolling)) return;
    // A window that talks to the device on its own (remote keys, plugs) keeps the poll off
    // for as long as it exists.
    if (m_windows.StatusPollPaused()) return;
    // The answer to the previous poll is in the status block by now: one repaint per poll,
    // however the answers bunched up on the link.
    if (m_hooks.levelsChanged) m_hooks.levelsChanged();
    m_dev.Cmd().SendCommand({kCmdStatus});
}

void ConnectionController::NoteStatus() {
    // The status block is cleared around every job; only an answer that carries boards counts.
    const auto status = m_dev.State().Status();
    const CodecBoards boards = CodecBoardsFromStatus(status.data(), status.size());
    if (boards.mic || boards.music || boards.ch12 || boards.ch34 || boards.ch56 || boards.ch78)
        m_codecs = boards;
}

void ConnectionController::OnDeviceEvent(const DeviceEvent& e) {
    const int lang = Lang();
    switch (e.id) {
    case kEvSyncDone:
        OnSyncDone(e);
        break;
    case kEvTimeout:
        // During (or after a failed) synchronising read the read's own message says more.
        if (m_readUnfinished) break;
        QMessageBox::warning(m_frame, QString::fromUtf8(texts::kMainTitle),
                             PickText(lang, "主机超时，网络断开!", "Host timeout,Disconnected!"));
        break;
    case kEvBusy:
        EndSyncDialog();
        m_deviceBusy = true;
        m_linkFailureTold = true;
        Info(PickText(lang, "主机已连接其他设备，请先断开!", "Host is connected!"), kBusyInfoMs);
        break;
    case kEvDeviceError:
        QMessageBox::critical(m_frame, QStringLiteral("Error"), e.text);
        break;
    default:
        break;
    }
}

void ConnectionController::OnSyncDone(const DeviceEvent& e) {
    EndSyncDialog();
    const bool readJob = e.w == kReadJob;
    const SyncOutcome outcome = SyncOutcomeFromParam(e.l);
    const int missing = m_dev.Jobs().LastEnd().missingChunks;
    // The same rule as the command-line tool's: the job's outcome and the identity it left.
    SessionCheck check = readJob ? EvaluateSyncedDevice(m_dev.State(), outcome, missing)
                                 : EvaluateWrittenDevice(outcome, missing);
    // A lost link ends a job early too; the job may not have seen it yet.
    if (readJob && check.Ok() && !m_dev.IsConnected())
        check = EvaluateSyncedDevice(m_dev.State(), SyncOutcome::Interrupted);
    const int lang = Lang();

    if (check.action == SessionCheck::Action::RefuseVersion) {
        const QString text = QString::fromStdString(check.message.Pick(lang));
        m_dev.Disconnect(true);
        StopLinkTimers();
        UpdateUi();
        if (m_errorBoxAllowed) {
            m_errorBoxAllowed = false;
            QMessageBox::critical(m_frame, QStringLiteral("错误"), text);
            m_errorBoxAllowed = true;
        }
        return;
    }
    if (check.action == SessionCheck::Action::Failed) {
        QString text = QString::fromStdString(check.message.Pick(lang));
        if (!check.detail.Empty())
            text += QLatin1Char('\n') + QString::fromStdString(check.detail.Pick(lang));
        if (readJob) {
            // The stores are as they were before the read: nothing may be shown or edited as
            // the device's, so the link goes and the user connects again.
            if (m_dev.IsConnected()) m_dev.Disconnect(true);
            StopLinkTimers();
            m_notifier.Remove();
        }
        UpdateUi();
        // A busy device, a dropped link or the dialog's own time-out has had its box already.
        if (std::exchange(m_linkFailureTold, false)) return;
        QMessageBox::warning(m_frame, QString::fromUtf8(texts::kMainTitle), text);
        if (readJob) return;
    }
    if (!m_dev.IsConnected()) {
        StopLinkTimers();
        UpdateUi();
        return;
    }
    if (readJob) m_readUnfinished = false;
    // The file's settings become device mode m only when they all arrived.
    if (m_pendingMode >= 0) {
        const int m = std::clamp(m_pendingMode, 0, 3);
        m_pendingMode = -1;
        if (check.Ok()) {
            m_dev.Cmd().SelectDeviceMode(m);
            QTimer::singleShot(kStoreAfterSetMs, this,
                               [this, m] { m_dev.Cmd().SaveDeviceMode(m); });
        }
    }
    if (m_hooks.refreshAll) m_hooks.refreshAll();
}

void ConnectionController::RunSyncDialog(const QString& text) {
    if (m_synDlg) {
        m_synDlg->show();
        m_synDlg->raise();
        return;
    }
    if (!m_frame) return;
    QPointer<CSynDlg> dlg = new CSynDlg(Lang(), text, m_frame);
    m_synDlg = dlg;
    connect(dlg, &CSynDlg::timedOut, this, [this] {
        // The link is dropped before the box, so that nothing keeps syncing behind it.
        m_linkFailureTold = true;
        if (m_dev.IsNetwork()) m_dev.Tcp().NetDisconnect(false);
        QMessageBox::critical(m_frame, QStringLiteral("错误"), SyncTimeoutText());
    });
    dlg->exec();
    delete dlg.data();
}

void ConnectionController::EndSyncDialog() {
    if (m_synDlg) m_synDlg->Finish();
}

} // namespace fenno
