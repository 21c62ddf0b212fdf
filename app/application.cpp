#include "app/application.h"

#include "app/app_icons.h"
#include "app/command_ids.h"
#include "app/info_box.h"
#include "app/main_view.h"
#include "app/main_window.h"
#include "app/master_controls.h"
#include "app/mode_commands.h"
#include "app/network_dialog.h"
#include "app/single_instance.h"
#include "app/sync_dialog.h"
#include "home/windows/home_theater_dialog.h"
#include "home/windows/keys/smart_plug_pages.h"
#include "home/windows/remote_dialog.h"
#include "link/hotplug_monitor.h"
#include "link/tcp_link.h"
#include "protocol/device.h"
#include "sim/sim_tcp_server.h"
#include "ui/eq/adv_eq_dialog.h"
#include "ui/tools/features/cloudness_dlg.h"
#include "ui/tools/settings/auto_sub_dialog.h"
#include "ui/tools/settings/music_input_dialog.h"
#include "ui/tools/settings/set_dialog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTimer>

namespace fenno {
namespace {

constexpr char kModeFilter[] = "Mode Files (*.mode)";
constexpr char kLoopback[] = "127.0.0.1";
constexpr int kNetworkConnectedNoticeMs = 5000;
constexpr int kWaitTimeoutInfoMs = 1100;
constexpr int kJobEndWaitMs = 3000;

FileChooser DefaultFileChooser() {
    FileChooser f;
    f.open = [](QWidget* parent, const QString& title) {
        return QFileDialog::getOpenFileName(parent, title, QString(),
                                            QString::fromLatin1(kModeFilter));
    };
    f.save = [](QWidget* parent, const QString& title, const QString& name) {
        QFileDialog dialog(parent, title);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilter(QString::fromLatin1(kModeFilter));
        dialog.setDefaultSuffix(QStringLiteral("mode"));
        dialog.selectFile(name);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return QString();
        return dialog.selectedFiles().first();
    };
    return f;
}

} // namespace

CVelkorv13App::CVelkorv13App(AppOptions options)
    : m_options(std::move(options)), m_files(DefaultFileChooser()),
      m_sink(this, [this](const DeviceEvent& e) { OnDeviceEvent(e); }) {
    m_device = std::make_unique<Device>(&m_sink, std::move(m_options.hid));
    m_lang = std::make_unique<fenno::Language>(m_settings.Language());
    m_context = std::make_unique<PageContext>(*m_device, m_signals, MakePageHooks());
    m_keyFiles.SetDirectoryFailureHandler([this](const QString& text) {
        QMessageBox::warning(m_frame.get(), QString::fromUtf8(kMainTitle), text);
    });
    m_context->SetLanguage(m_lang->index());
    connect(m_lang.get(), &Language::indexChanged, this, [this](int index) {
        m_settings.SetLanguage(index);
        m_context->SetLanguage(index);
    });
    if (!m_options.hotplug && m_options.systemHotplug) m_options.hotplug = HotplugMonitor::Create();
    QApplication::setWindowIcon(ProgramIcon());
    // One family for both languages: the first CJK family present also carries the Latin text.
    QFont font = QApplication::font();
    font.setFamilies({QStringLiteral("Microsoft YaHei"), QStringLiteral("WenQuanYi Micro Hei"),
                      QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Source Han Sans SC"),
                      font.family()});
    QApplication::setFont(font);
}

CVelkorv13App::~CVelkorv13App() {
    qApp->removeEventFilter(this);
    // Links first (with the farewell when one is still up), then the windows, then the Device
    // joins whatever job thread is left; the simulator goes last.
    if (m_device->IsConnected()) m_device->Disconnect(true);
    m_frame.reset();
    // A job thread may be waiting inside Send for this thread; keep delivering until every job
    // has seen the link down and ended, so that joining them cannot block on each other.
    m_sink.Close();
    QElapsedTimer waited;
    waited.start();
    while (m_device->Jobs().Busy() && waited.elapsed() < kJobEndWaitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    m_device.reset();
    if (m_simServer) m_simServer->Stop();
}

CInfoDlg* CVelkorv13App::InfoBox() const {
    return m_info.data();
}
CSynDlg* CVelkorv13App::SyncDialog() const {
    return m_synDlg.data();
}

CVelkorv13View* CVelkorv13App::View() const {
    return m_frame ? &m_frame->View() : nullptr;
}

bool CVelkorv13App::Start() {
    if (m_options.singleInstance) {
        m_instance = std::make_unique<SingleInstance>(m_options.instanceName);
        const SingleInstance::Claim claim = m_instance->TryClaim();
        if (claim == SingleInstance::Claim::HandedOver) return false;
        if (claim != SingleInstance::Claim::First) {
            QMessageBox::critical(nullptr, QString::fromUtf8(kMainTitle),
                                  SingleInstanceMessage(claim));
            return false;
        }
        connect(m_instance.get(), &SingleInstance::activateRequested, this,
                &CVelkorv13App::Activate);
    }

    if (m_options.demo) StartDemo();

    m_frame = std::make_unique<CMainFrame>(*this);
    m_tools.SetHost(m_frame.get());
    m_tools.SetCaptionHook(
        [this](QWidget* window, int templateId) { m_lang->applyTo(window, templateId); });
    RegisterShellWindows();
    qApp->installEventFilter(this);

    m_frame->setWindowTitle(QString::fromUtf8(kMainTitle));
    m_frame->show();

    // Nothing can be loaded before a link is up: a file from the command line waits for the
    // first synchronisation instead of being dropped.
    if (!m_options.file.isEmpty()) {
        if (!QFileInfo::exists(m_options.file) || m_device->IsConnected())
            View()->Modes().OpenDocument(m_options.file);
        else
            View()->SetDeferredDocument(m_options.file);
    }
    return true;
}

bool CVelkorv13App::CloseMainWindow() {
    return m_frame && m_frame->close();
}

void CVelkorv13App::Activate() {
    if (!m_frame) return;
    m_frame->setWindowState(m_frame->windowState() & ~Qt::WindowMinimized);
    m_frame->show();
    m_frame->raise();
    m_frame->activateWindow();
    emit activated();
}

void CVelkorv13App::StartDemo() {
    m_simDevice = std::make_unique<SimDevice>(*m_options.demo);
    if (m_options.demoHome) m_simDevice->SetHomeControl(std::move(m_options.demoHome));
    SimServerConfig config = m_options.demoServer;
    config.bind = kLoopback;
    config.port = 0;
    m_simServer = std::make_unique<SimTcpServer>(*m_simDevice, config);
    if (int err = m_simServer->Start(); err != 0) {
        QMessageBox::warning(
            nullptr, QString::fromUtf8(kMainTitle),
            QStringLiteral("Simulator: %1").arg(QString::fromLocal8Bit(strerror(err))));
        m_simServer.reset();
        m_simDevice.reset();
    }
}

int CVelkorv13App::ConnectDemo() {
    if (!m_simServer) return 0;
    m_deviceBusy = false;
    return m_device->ConnectTcp(kLoopback, m_simServer->Port());
}

PageHooks CVelkorv13App::MakePageHooks() {
    PageHooks h;
    h.showInfo = [this](const QString& text, int ms) { ShowInfo(text, ms); };
    h.openPage = [this](int pageTemplate) {
        // After the asking page's handler has returned: the page may be the one replaced.
        QTimer::singleShot(0, this, [this, pageTemplate] {
            if (CVelkorv13View* v = View()) v->ShowPage(pageTemplate);
        });
    };
    h.openTool = [this](int toolTemplate) -> QWidget* {
        CVelkorv13View* v = View();
        return v ? v->OpenTool(toolTemplate) : nullptr;
    };
    h.ask = [this](const QString& title, const QString& text) {
        return QMessageBox::question(m_frame.get(), title, text,
                                     QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    };
    h.applyCaptions = [this](QWidget* window, int templateId) {
        m_lang->applyTo(window, templateId);
    };
    h.runWaitJob = [this](const QString& text, int kind, int delayMs, int arg1, int arg2) {
        if (CVelkorv13View* v = View()) v->RunWaitJob({text, kind, delayMs, arg1, arg2});
    };
    h.waitState = [this] {
        WaitState w;
        CVelkorv13View* v = View();
        w.pending = v && v->WaitPending();
        if (CWaitDlg* dlg = m_waitDlg.data()) {
            w.running = true;
            w.finishing = dlg->Finishing();
            w.kind = dlg->Kind();
            w.arg1 = dlg->Arg1();
            w.arg2 = dlg->Arg2();
        } else if (v) {
            w.kind = v->PendingWait().kind;
            w.arg1 = v->PendingWait().arg1;
            w.arg2 = v->PendingWait().arg2;
        }
        return w;
    };
    h.cancelPendingWait = [this] {
        if (CVelkorv13View* v = View()) v->CancelPendingWait();
    };
    h.replacePendingWaitText = [this](const QString& text) {
        if (CVelkorv13View* v = View()) v->ReplacePendingWaitText(text);
    };
    h.setWaitText = [this](const QString& text) {
        if (m_waitDlg) m_waitDlg->SetText(text);
    };
    h.setWaitColour = [this](QRgb colour) {
        if (m_waitDlg) m_waitDlg->SetTextColour(QColor::fromRgb(colour));
    };
    h.finishWait = [this](int ms) {
        if (m_waitDlg) m_waitDlg->Finish(ms);
    };
    h.runSyncDialog = [this](const QString& text) { RunSyncDialog(text); };
    h.endSyncDialog = [this] { EndSyncDialog(); };
    h.setLevelPolling = [this](bool on) { return std::exchange(m_levelPolling, on); };
    h.saveLinkFlags = [this](const LinkFlags& flags) {
        m_settings.SetQtOption(flags);
        m_settings.Store().sync();
        return m_settings.Store().status() == QSettings::NoError;
    };
    return h;
}

int CVelkorv13App::ConnectAtStart() {
    QString host = m_options.connectTo.trimmed();
    uint16_t port = kDefaultDevicePort;
    if (int colon = host.lastIndexOf(QLatin1Char(':')); colon >= 0) {
        bool ok = false;
        const uint value = host.mid(colon + 1).toUInt(&ok);
        // A port that does not parse is the dialog's rule too: the default port.
        if (ok && value > 0 && value <= 0xFFFF) port = uint16_t(value);
        host.truncate(colon);
    }
    m_deviceBusy = false;
    const int r = m_device->ConnectTcp(host.toStdString(), port);
    if (r == 1) {
        m_settings.SetIp(host, port);
        if (CVelkorv13View* v = View()) v->RunConnected(kNetworkConnectedNoticeMs);
        return r;
    }
    if (auto* dlg = qobject_cast<CDialogIP*>(m_tools.Open(kToolNetwork)))
        dlg->ShowFailedAttempt(host, r);
    return r;
}

void CVelkorv13App::RegisterShellWindows() {
    m_tools.Register(kToolAdvEq, [this](QWidget* parent, int) -> QWidget* {
        return new CAdvEQDlg(*m_context, parent);
    });
    m_tools.Register(kToolFeatures, [this](QWidget* parent, int) -> QWidget* {
        return new CloudnessDlg(*m_context, parent);
    });
    // The input source windows are laid out by model when made; closing one destroys it, so
    // the next opening follows the model connected then.
    m_tools.Register(kToolInputSource, [this](QWidget* parent, int variant) -> QWidget* {
        auto* dlg = new CDialogMusicInput(*m_context, variant ? variant : kToolInputSource, parent);
        dlg->setAttribute(Qt::WA_DeleteOnClose);
        return dlg;
    });
    m_tools.Register(kToolInputSourceSet, [this](QWidget* parent, int) -> QWidget* {
        auto* dlg = new CDialogMusicInputSet(*m_context, parent);
        dlg->setAttribute(Qt::WA_DeleteOnClose);
        return dlg;
    });
    m_tools.Register(kToolMachineSettings, [this](QWidget* parent, int) -> QWidget* {
        auto* dlg = new CSetDlg(*m_context, parent);
        dlg->setAttribute(Qt::WA_DeleteOnClose);
        connect(dlg, &CSetDlg::machineSettingsApplied, this, [this] {
            if (CVelkorv13View* v = View()) v->Levels().RefreshFromStore();
        });
        connect(dlg, &CSetDlg::restoreFactoryModeRequested, this, [this](int mode) {
            // After the click handler has returned: the restore runs the modal sync dialog.
            QTimer::singleShot(0, this, [this, mode] {
                if (CVelkorv13View* v = View()) v->OnCommand(cmd::kRestoreMode1 + mode);
            });
        });
        return dlg;
    });
    m_tools.Register(kToolAutoSub, [this](QWidget* parent, int) -> QWidget* {
        auto* dlg = new CAutoSubDlg(*m_context, parent);
        dlg->setAttribute(Qt::WA_DeleteOnClose);
        return dlg;
    });
    m_tools.Register(kToolRemote, [this](QWidget* parent, int) -> QWidget* {
        return new CRemoteDlg(*m_context, *m_device, parent);
    });
    m_tools.Register(kToolHomeTheater, [this](QWidget* parent, int) -> QWidget* {
        // The smart-plug window with its scene editor and plug keys pages.
        CDialogHomeTheater* w = CreateSmartPlugWindow(*m_context, *m_device, m_keyFiles, parent);
        if (CVelkorv13View* v = View())
            v->SetKeyLearnCancelled([w = QPointer(w)](int node, int key) {
                if (w) w->Logic().OnKeyLearnCancelled(node, key);
            });
        return w;
    });
    m_tools.Register(kToolNetwork, [this](QWidget* parent, int) -> QWidget* {
        auto* dlg = new CDialogIP(m_settings, *m_device, LanguageIndex(), parent);
        dlg->SetBeforeConnect([this] { m_deviceBusy = false; });
        connect(dlg, &CDialogIP::connected, this, [this] {
            // After the dialog's own click handler has returned.
            QTimer::singleShot(0, this, [this] {
                if (CVelkorv13View* v = View()) v->RunConnected(kNetworkConnectedNoticeMs);
            });
        });
        return dlg;
    });
}

void CVelkorv13App::OnDeviceEvent(const DeviceEvent& event) {
    if (CVelkorv13View* v = View()) v->OnDeviceEvent(event);
}

void CVelkorv13App::ShowInfo(const QString& text, int ms) {
    if (!m_frame) return;
    if (!m_info) {
        m_info = new CInfoDlg(LanguageIndex(), m_frame.get());
        m_info->setAttribute(Qt::WA_ShowWithoutActivating);
    }
    m_info->ShowText(text, ms);
    CentreOn(m_info, m_frame.get());
    m_info->show();
    m_info->raise();
}

void CVelkorv13App::RunSyncDialog(const QString& text) {
    if (m_synDlg) {
        m_synDlg->show();
        m_synDlg->raise();
        return;
    }
    if (!m_frame) return;
    QPointer<CSynDlg> dlg = new CSynDlg(LanguageIndex(), text, m_frame.get());
    m_synDlg = dlg;
    connect(dlg, &CSynDlg::timedOut, this, [this] {
        // The link is dropped before the box, so that nothing keeps syncing behind it.
        if (m_device->IsNetwork()) m_device->Tcp().NetDisconnect(false);
        QMessageBox::critical(m_frame.get(), QStringLiteral("错误"), SyncTimeoutText());
    });
    dlg->exec();
    delete dlg.data();
}

void CVelkorv13App::EndSyncDialog() {
    if (m_synDlg) m_synDlg->Finish();
}

void CVelkorv13App::RunWaitDialog(const WaitJob& job) {
    if (m_waitDlg) {
        m_waitDlg->RestartTimers();
        return;
    }
    if (!m_frame) return;
    QPointer<CWaitDlg> dlg =
        new CWaitDlg(job.text, job.kind, uint8_t(job.arg1), uint8_t(job.arg2), m_frame.get());
    m_waitDlg = dlg;
    connect(dlg, &CWaitDlg::cancelRequested, this, [this](int kind, uint8_t a1, uint8_t a2) {
        if (CVelkorv13View* v = View()) v->OnWaitCancel(kind, a1, a2);
    });
    connect(dlg, &CWaitDlg::timedOut, this,
            [this] { ShowInfo(WaitTimeoutText(), kWaitTimeoutInfoMs); });
    dlg->exec();
    delete dlg.data();
}

bool CVelkorv13App::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::KeyRelease && m_frame && !m_synDlg) {
        auto* key = static_cast<QKeyEvent*>(e);
        if (!key->isAutoRepeat() && key->modifiers() == Qt::NoModifier) {
            if (key->key() == Qt::Key_F7) {
                View()->OpenTool(kToolMachineSettings);
                return true;
            }
            if (key->key() == Qt::Key_F6 && m_device->IsConnected()) {
                View()->OpenTool(kToolAdvEq);
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, e);
}

} // namespace fenno
