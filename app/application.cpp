/*
 * Owns and wires the whole program: the Device and its event sink, the main window, the registry
 * of pages and tools, level controls, mode commands, plug jobs, the connection controller, the
 * edit history with its A/B compare slots, and the offline file document. Start claims the single
 * instance and starts the optional simulator. BuildShell then creates the parts in dependency
 * order and hands each one lambdas that call back into this object. Commands arrive in OnCommand
 * and device events in OnDeviceEvent; both end in UpdateUi, which a timer also runs.
 */
#include "app/application.h"

#include "app/about_dialog.h"
#include "app/app_icons.h"
#include "app/command_ids.h"
#include "app/compare_slots.h"
#include "app/connection_controller.h"
#include "app/edit_history.h"
#include "app/info_box.h"
#include "app/main_view.h"
#include "app/main_window.h"
#include "app/master_controls.h"
#include "app/mode_commands.h"
#include "app/network_dialog.h"
#include "app/notifier.h"
#include "app/offline_document.h"
#include "app/plug_jobs.h"
#include "app/single_instance.h"
#include "app/sync_dialog.h"
#include "app/ui_text.h"
#include "home/windows/keys/smart_plug_pages.h"
#include "home/windows/remote_learning_window.h"
#include "home/windows/smart_plug_window.h"
#include "link/hotplug_monitor.h"
#include "link/tcp_link.h"
#include "protocol/device.h"
#include "protocol/mode_file.h"
#include "protocol/model_rules.h"
#include "sim/sim_tcp_server.h"
#include "ui/channels/advanced_eq_window.h"
#include "ui/channels/compressor/compressor_page.h"
#include "ui/channels/delay/delay_page.h"
#include "ui/channels/music/music_page.h"
#include "ui/channels/output_page.h"
#include "ui/channels/record/record_page.h"
#include "ui/channels/surround/surround_page.h"
#include "ui/controls/page_widgets.h"
#include "ui/effects/echo_reverb_page.h"
#include "ui/report/settings_report.h"
#include "ui/tools/features/features_window.h"
#include "ui/tools/settings/auto_sub_dialog.h"
#include "ui/tools/settings/input_source_window.h"
#include "ui/tools/settings/machine_settings_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTimer>
#include <QUndoView>
#include <QVBoxLayout>

namespace fenno {
namespace {

constexpr char kModeFilter[] = "Mode Files (*.mode)";
constexpr char kLoopback[] = "127.0.0.1";
// Upper bound on how long teardown keeps delivering events while job threads finish.
constexpr int kJobEndWaitMs = 3000;
// Period of the idle timer that calls UpdateUi.
constexpr int kIdleUpdateMs = 200;
constexpr int kNoteMs = 1100;
constexpr int kResetInfoMs = 10000;
constexpr int kHistoryNoticeMs = 6000;

// Each chooser returns an empty string when cancelled, and every caller here takes that as no file
// chosen.
FileChooser DefaultFileChooser() {
    FileChooser f;
    f.open = [](QWidget* parent, const QString& title) {
        return QFileDialog::getOpenFileName(parent, title, QString(),
                                            QString::fromLatin1(kModeFilter));
    };
    // A dialog object is used instead of the static helper so that a default suffix can be set: a
    // name typed without a suffix gets ".mode".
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
    f.saveReport = [](QWidget* parent, const QString& title, const QString& name) {
        return QFileDialog::getSaveFileName(parent, title, name, QStringLiteral("PDF (*.pdf)"));
    };
    return f;
}

} // namespace

// The members are made in order: the Device gets the sink, the language is read from the saved
// setting, and the page context is built over the Device and its signals.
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
    // A language change is saved, passed to the pages' context and, once the registry exists,
    // passed to the registered windows.
    connect(m_lang.get(), &Language::indexChanged, this, [this](int index) {
        m_settings.SetLanguage(index);
        m_context->SetLanguage(index);
        if (m_windows) m_windows->SetLanguage(index);
    });
    // A monitor passed in by the caller is kept; a system monitor is made only when none was given
    // and system hotplug was requested.
    if (!m_options.hotplug && m_options.systemHotplug) m_options.hotplug = HotplugMonitor::Create();
    QApplication::setWindowIcon(ProgramIcon());
    // One family for both languages: the first CJK family present also carries the Latin text.
    QFont font = QApplication::font();
    // The current family stays last, as the fallback when none of the others is installed.
    font.setFamilies({QStringLiteral("Microsoft YaHei"), QStringLiteral("WenQuanYi Micro Hei"),
                      QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Source Han Sans SC"),
                      font.family()});
    QApplication::setFont(font);
}

CVelkorv13App::~CVelkorv13App() {
    // Filtering and the idle timer stop before any part goes, because eventFilter and UpdateUi use
    // the frame, registry and connection that are destroyed below.
    qApp->removeEventFilter(this);
    m_idleTimer.stop();
    // Links first (with the farewell when one is still up), then the windows, then the Device
    // joins whatever job thread is left; the simulator goes last.
    if (m_device->IsConnected()) m_device->Disconnect(true);
    m_connection.reset();
    m_plugs.reset();
    // The history watches the Device's sends and the windows' events: it goes before both.
    if (m_historyList) delete m_historyList.data();
    m_document.reset();
    m_compare.reset();
    m_history.reset();
    m_windows.reset();
    m_modes.reset();
    m_levels.reset();
    m_frame.reset();
    m_notifier.reset();
    // A job thread may be waiting inside Send for this thread; keep delivering until every job
    // has seen the link down and ended, so that joining them cannot block on each other.
    m_sink.Close();
    QElapsedTimer waited;
    waited.start();
    // After kJobEndWaitMs the Device is reset even if a job still reports busy.
    while (m_device->Jobs().Busy() && waited.elapsed() < kJobEndWaitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    m_device.reset();
    if (m_simServer) m_simServer->Stop();
}

CInfoDlg* CVelkorv13App::InfoBox() const {
    return m_info.data();
}
CSynDlg* CVelkorv13App::SyncDialog() const {
    // This is null before BuildShell; eventFilter uses it to skip shortcuts while a sync dialog is
    // up.
    return m_connection ? m_connection->SyncDialog() : nullptr;
}
CWaitDlg* CVelkorv13App::WaitDialog() const {
    return m_plugs ? m_plugs->Dialog() : nullptr;
}
CVelkorv13View* CVelkorv13App::View() const {
    return m_frame ? &m_frame->View() : nullptr;
}

bool CVelkorv13App::Start() {
    // HandedOver returns false without a message. Any other outcome except First shows the reason
    // and also returns false. The first instance raises its window whenever activateRequested
    // arrives.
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

    // The simulator must start before BuildShell, which reads its port into the connection
    // options; if it failed to start, that port is 0.
    if (m_options.demo) StartDemo();
    BuildShell();
    // Installed after BuildShell, because the filter opens tools through the registry made there.
    qApp->installEventFilter(this);

    m_frame->setWindowTitle(QString::fromUtf8(kMainTitle));
    m_frame->show();

    // A file from the command line is opened for editing at once, with or without a device;
    // the first link asks whether the file or the device wins.
    if (!m_options.file.isEmpty()) {
        QString error;
        // A path that exists opens as the offline document, and any read error is shown in a
        // warning.
        if (!QFileInfo::exists(m_options.file))
            m_modes->OpenDocument(m_options.file); // says that it does not exist
        else if (!m_document->Open(m_options.file, &error))
            QMessageBox::warning(m_frame.get(), QString::fromUtf8(kMainTitle), error);
    }
    return true;
}

// The main window, the registry and the parts that talk to the device, each given what it
// needs and nothing more.
void CVelkorv13App::BuildShell() {
    // The frame reaches back only through these lambdas. They capture this and look up m_modes,
    // m_levels and m_windows when called, so those members must exist before the frame first uses
    // them.
    FrameHooks frame;
    frame.language = [this] { return LanguageIndex(); };
    frame.command = [this](int id) { OnCommand(id); };
    frame.categoryChanged = [this] { OnCategoryChanged(); };
    frame.openDocument = [this](const QString& path) { m_modes->OpenDocument(path); };
    frame.levelsLanguage = [this](int lang) { m_levels->ApplyLanguage(lang); };
    frame.wheel = [this](QPoint pos, int step) { return m_levels->Wheel(pos, step); };
    frame.closeTools = [this] { return m_windows->CloseShownTools(); };
    frame.documentClosing = [this] { return DocumentClosing(); };
    frame.closing = [this] {
        m_device->Disconnect(true);
        m_notifier->Remove();
    };
    m_frame = std::make_unique<CMainFrame>(m_settings, *m_device, m_files, std::move(frame));
    // The notifier is parented to the frame, so the frame is made first.
    m_notifier = std::make_unique<CNotifier>(m_frame.get());

    m_windows = std::make_unique<WindowRegistry>(m_frame->View(), m_frame.get());
    m_windows->SetLanguage(LanguageIndex());
    m_windows->SetCaptionHook([this](QWidget* window, int id) { m_lang->applyTo(window, id); });
    m_windows->SetInfoHook([this](const QString& text, int ms) { ShowInfo(text, ms); });
    connect(m_windows.get(), &WindowRegistry::pageChanged, this, [this] { UpdateUi(); });

    MasterControls::Hooks levels;
    levels.language = [this] { return LanguageIndex(); };
    levels.showInfo = [this](const QString& text, int ms) { ShowInfo(text, ms); };
    levels.pitchChanged = [this] { m_connection->RestartPitchRefresh(); };
    m_levels = std::make_unique<MasterControls>(m_frame->Ribbon(), *m_device, std::move(levels));
    m_modes = std::make_unique<ModeCommands>(*this);
    m_plugs = std::make_unique<PlugJobs>(*m_device, m_frame.get(),
                                         [this](const QString& t, int ms) { ShowInfo(t, ms); });
    // The plug jobs fill their slots in the page hooks before any page is registered or opened.
    m_plugs->FillHooks(m_context->Hooks());

    ConnectOptions connect;
    connect.connectTo = m_options.connectTo;
    // Zero when no simulator runs, including when it failed to start.
    connect.demoPort = m_simServer ? m_simServer->Port() : 0;
    connect.hotplug = m_options.hotplug.get();
    connect.firstAttemptMs = m_options.firstAttemptMs;
    ConnectionController::Hooks link;
    link.language = [this] { return LanguageIndex(); };
    link.showInfo = [this](const QString& text, int ms) { ShowInfo(text, ms); };
    link.refreshAll = [this] {
        // A read, a mode load or a file load: what was is gone from the history and the slots,
        // unless an open file's settings were kept.
        if (m_document->WaitsForLinkRead()) {
            m_history->ForgetNewLink();
            // AfterLinkRead returning false means the file's settings gave way, so the history
            // restarts as it does after any other read.
            if (!m_document->AfterLinkRead()) m_history->Restart();
        } else {
            m_history->Restart();
        }
        m_compare->Restart();
        RefreshAll();
        UpdateDocumentText();
    };
    link.linkUp = [this] {
        m_history->NoteNewLink();
        m_document->NoteLinkUp();
    };
    link.updateUi = [this] { UpdateUi(); };
    link.refreshPitch = [this] { m_levels->RefreshPitch(); };
    link.levelsChanged = [this] { emit m_signals.levelsChanged(); };
    m_connection =
        std::make_unique<ConnectionController>(*m_device, m_settings, *m_windows, *m_notifier,
                                               m_frame.get(), std::move(connect), std::move(link));
    QObject::connect(m_connection.get(), &ConnectionController::connectFailed, this,
                     [this](const QString& host, int error) {
                         // The failed host and error are shown in the network tool; if OpenTool
                         // does not yield a CDialogIP, the cast gives null and nothing is shown.
                         if (auto* dlg = qobject_cast<CDialogIP*>(OpenTool(kToolNetwork)))
                             dlg->ShowFailedAttempt(host, error);
                     });

    // The view starts from factory content and the link flags of the settings; every control
    // shows the stores before any link.
    m_device->ResetToFactory();
    // The saved link flags are applied here, whereas MachineReset later puts the defaults into the
    // context without saving them.
    m_context->SetLinks(m_settings.QtOption());
    BuildHistory();
    // Made before RegisterWindows, because the music page factory copies this pointer when it is
    // registered and would not see a later assignment.
    m_musicMemory = std::make_shared<MusicPageMemory>();
    RegisterWindows();
    m_idleTimer.setInterval(kIdleUpdateMs);
    QObject::connect(&m_idleTimer, &QTimer::timeout, this, [this] { UpdateUi(); });
    m_idleTimer.start();
    // Pages are registered by now, so the first one can open; the connection starts last, because
    // its hooks call into the history, levels and windows made above.
    m_windows->OpenPage(kMusicPage);
    m_levels->RefreshFromStore();
    m_connection->Start();
}

void CVelkorv13App::BuildHistory() {
    EditHistory::Hooks hooks;
    hooks.language = [this] { return LanguageIndex(); };
    // -1 stands for no page shown.
    hooks.currentPage = [this] {
        CViewPage* page = m_windows->CurrentPage();
        return page ? page->TemplateId() : -1;
    };
    // A place inside a separate tool window is brought forward; a place on a page opens that page
    // only when another one is shown, so the current page is not rebuilt.
    hooks.showPlace = [this](int page, QWidget* window) {
        if (window && window != m_frame.get()) {
            window->show();
            window->raise();
        } else if (page >= 0) {
            CViewPage* shown = m_windows->CurrentPage();
            if (!shown || shown->TemplateId() != page) OpenPage(page);
        }
    };
    hooks.refresh = [this] { RefreshViews(); };
    hooks.statusMessage = [this](const QString& text) {
        m_frame->statusBar()->showMessage(text, kHistoryNoticeMs);
    };
    hooks.ask = [this](const QString& title, const QString& text) {
        return QMessageBox::question(m_frame.get(), title, text,
                                     QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    };
    m_history = std::make_unique<EditHistory>(*m_device, std::move(hooks));
    // The compare slots work through the history, so they are made after it, and the frame's A/B
    // indicator follows each change.
    m_compare = std::make_unique<CompareSlots>(*m_device, *m_history);
    connect(m_compare.get(), &CompareSlots::changed, this,
            [this] { m_frame->SetCompareSlot(m_compare->Active()); });
    QUndoStack& stack = m_history->Stack();
    connect(&stack, &QUndoStack::indexChanged, this, [this] { UpdateUndoTexts(); });
    connect(&stack, &QUndoStack::cleanChanged, this, [this] { UpdateUndoTexts(); });
    connect(&m_signals, &DeviceSignals::languageChanged, this, [this] { UpdateUndoTexts(); });
    UpdateUndoTexts();

    OfflineDocument::Hooks doc;
    doc.language = [this] { return LanguageIndex(); };
    doc.parent = [this] { return static_cast<QWidget*>(m_frame.get()); };
    doc.refresh = [this] { RefreshAll(); };
    doc.askLinkChoice = [this](const QString& name) {
        return OfflineDocument::AskWithBox(m_frame.get(), LanguageIndex(), name);
    };
    doc.startWrite = [this] {
        // After the read's own handling has finished, as loading a file does.
        QTimer::singleShot(0, this, [this] {
            // If the link dropped before this deferred call runs, nothing is written.
            if (!m_device->IsConnected()) return;
            // As loading a file does: a file named after a mode becomes that mode once written.
            const auto pending = PendingModeFromName(m_document->Path().toStdString());
            // -1 is passed when the file name names no mode.
            m_connection->SetPendingMode(pending ? *pending : -1);
            m_device->Jobs().StartWriteJob();
            RunSyncDialog({});
        });
    };
    m_document = std::make_unique<OfflineDocument>(*m_device, *m_history, std::move(doc));
    connect(m_document.get(), &OfflineDocument::changed, this, [this] { UpdateDocumentText(); });
    connect(&m_signals, &DeviceSignals::languageChanged, this, [this] { UpdateDocumentText(); });
}

void CVelkorv13App::ExportReport() {
    const int lang = LanguageIndex();
    // The history is settled first, as it is before saving or closing.
    m_history->Settle();
    // For example, an open "living.mode" suggests "living.pdf"; with no file open, the suggestion
    // is "fenno-report.pdf".
    const QString suggested =
        (m_document->IsOpen() ? QFileInfo(m_document->FileName()).completeBaseName()
                              : QStringLiteral("fenno-report")) +
        QStringLiteral(".pdf");
    const QString path =
        m_files.saveReport(m_frame.get(), PickText(lang, "导出报告", "Export report"), suggested);
    if (path.isEmpty()) return;
    ReportSource source;
    std::optional<DeviceInfo> identity;
    std::optional<MachineSettingsBytes> settings;
    // A connected device wins over an open file; with neither, the source keeps its defaults.
    if (m_device->IsConnected()) {
        source.kind = ReportSource::DeviceMode;
        source.mode = m_device->State().currentMode;
        identity = m_device->State().Info();
        // The lock covers only the copy of the sent machine settings and is released at the end of
        // this branch, before the report is written.
        std::lock_guard lock(m_device->State().mutex);
        settings = m_device->State().machineSettingsSent;
    } else if (m_document->IsOpen()) {
        source.fileName = m_document->FileName();
    }
    const ReportInput input{
        m_device->Store(), identity, source, settings, QDateTime::currentDateTime(), lang};
    const ReportResult result = WriteSettingsReport(input, path);
    if (!result.ok)
        QMessageBox::warning(m_frame.get(), PickText(lang, "导出报告", "Export report"),
                             result.error);
    else
        ShowInfo(PickText(lang, "报告已导出", "Report exported"), kNoteMs);
}

void CVelkorv13App::UpdateDocumentText() {
    const int lang = LanguageIndex();
    const QString title = QString::fromUtf8(kMainTitle);
    if (!m_document->IsOpen()) {
        m_frame->SetDocumentText({}, title);
        return;
    }
    // For example, a changed "a.mode" with no device shows "a.mode* — no device connected" and
    // gives the window the title "a.mode* — " followed by the main title.
    QString name = m_document->FileName();
    if (m_document->Dirty()) name += QLatin1Char('*');
    QString text = name;
    if (!m_device->IsConnected()) text += PickText(lang, " — 未连接设备", " — no device connected");
    m_frame->SetDocumentText(text, name + QStringLiteral(" — ") + title);
}

void CVelkorv13App::SaveDocument(bool askWhere) {
    const int lang = LanguageIndex();
    QString path = m_document->Path();
    // Save As, or Save with no path yet, asks for a file; cancelling leaves the document and the
    // recent list as they were.
    if (askWhere || path.isEmpty()) {
        path =
            m_files.save(m_frame.get(), PickText(lang, "另存为", "Save As"),
                         m_document->IsOpen() ? m_document->FileName() : QStringLiteral("preset"));
        if (path.isEmpty()) return;
    }
    QString error;
    if (!m_document->SaveAs(path, &error)) {
        QMessageBox::warning(m_frame.get(), QStringLiteral("Can't write to file"), error);
        return;
    }
    // Only a successful save enters the recent list.
    m_settings.AddRecentFile(path);
    UpdateDocumentText();
}

// Returns nullopt when no document is open, true when closing may go on (clean, saved, or changes
// declined), and false to stop it (cancelled or the save failed).
std::optional<bool> CVelkorv13App::DocumentClosing() {
    if (!m_document->IsOpen()) return std::nullopt;
    // Settling first lets edits still in progress count towards Dirty.
    m_history->Settle();
    if (!m_document->Dirty()) return true;
    const int lang = LanguageIndex();
    const auto answer = QMessageBox::question(
        m_frame.get(), PickText(lang, "保存?", "Save?"),
        PickText(lang, "是否保存对 %1 的更改?", "Save the changes to %1?")
            .arg(m_document->FileName()),
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
    // Escape is treated as Cancel.
    if (answer == QMessageBox::Cancel || answer == QMessageBox::Escape) return false;
    if (answer == QMessageBox::No) return true;
    QString error;
    if (m_document->Save(&error)) return true;
    QMessageBox::warning(m_frame.get(), QStringLiteral("Can't write to file"), error);
    return false;
}

void CVelkorv13App::UpdateUndoTexts() {
    const int lang = LanguageIndex();
    const QUndoStack& s = m_history->Stack();
    // For example, a step named "Gain" gives "Undo Gain"; with no step name, only the verb is
    // shown.
    auto named = [](const QString& verb, const QString& step) {
        return step.isEmpty() ? verb : verb + QLatin1Char(' ') + step;
    };
    m_frame->SetUndoTexts(named(PickText(lang, "撤销", "Undo"), s.undoText()), s.canUndo(),
                          named(PickText(lang, "重做", "Redo"), s.redoText()), s.canRedo());
}

void CVelkorv13App::ShowHistoryList() {
    const int lang = LanguageIndex();
    // The dialog is built once and deletes itself on close. After that m_historyList is null and
    // the next call builds a new one. Only the title follows later language changes.
    if (!m_historyList) {
        auto* dlg = new QDialog(m_frame.get());
        dlg->setAttribute(Qt::WA_DeleteOnClose);
        auto* view = new QUndoView(&m_history->Stack(), dlg);
        view->setEmptyLabel(PickText(lang, "<开始>", "<start>"));
        view->setAccessibleName(PickText(lang, "历史记录", "History"));
        auto* layout = new QVBoxLayout(dlg);
        layout->addWidget(view);
        dlg->resize(320, 420);
        m_historyList = dlg;
    }
    m_historyList->setWindowTitle(PickText(lang, "历史记录", "History"));
    m_historyList->show();
    m_historyList->raise();
}

bool CVelkorv13App::CloseMainWindow() {
    return m_frame && m_frame->close();
}

int CVelkorv13App::ConnectDemo() {
    return m_connection->ConnectDemo();
}

int CVelkorv13App::ConnectAtStart() {
    return m_connection->ConnectAtStart();
}

void CVelkorv13App::Activate() {
    if (!m_frame) return;
    // Clears only the minimized bit, so a maximized window stays maximized.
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
    // The simulator listens only on loopback, and port 0 lets the system choose a free port, which
    // BuildShell then reads with Port().
    config.bind = kLoopback;
    config.port = 0;
    m_simServer = std::make_unique<SimTcpServer>(*m_simDevice, config);
    // On failure the message comes from strerror of the returned code, and both simulator parts
    // are dropped so the program runs without them.
    if (int err = m_simServer->Start(); err != 0) {
        QMessageBox::warning(
            nullptr, QString::fromUtf8(kMainTitle),
            QStringLiteral("Simulator: %1").arg(QString::fromLocal8Bit(strerror(err))));
        m_simServer.reset();
        m_simDevice.reset();
    }
}

PageHooks CVelkorv13App::MakePageHooks() {
    PageHooks h;
    h.showInfo = [this](const QString& text, int ms) { ShowInfo(text, ms); };
    h.openPage = [this](int id, int arg) {
        // After the asking page's handler has returned: the page may be the one replaced. The
        // argument travels with the request, so the new page gets it when it is made.
        QTimer::singleShot(0, this, [this, id, arg] { OpenPage(id, arg); });
    };
    h.openTool = [this](int id, int arg) -> QWidget* { return OpenTool(id, arg); };
    h.ask = [this](const QString& title, const QString& text) {
        return QMessageBox::question(m_frame.get(), title, text,
                                     QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    };
    h.applyCaptions = [this](QWidget* window, int templateId) {
        m_lang->applyTo(window, templateId);
    };
    h.chooseFile = [this](bool save, const QString& title, const QString& filters,
                          QString* selected) {
        return save ? QFileDialog::getSaveFileName(m_frame.get(), title, {}, filters, selected)
                    : QFileDialog::getOpenFileName(m_frame.get(), title, {}, filters, selected);
    };
    h.runSyncDialog = [this](const QString& text) { RunSyncDialog(text); };
    h.endSyncDialog = [this] { EndSyncDialog(); };
    // SetQtOption has already synced; this sync refreshes the status, and the hook reports whether
    // the store was written without error.
    h.saveLinkFlags = [this](const LinkFlags& flags) {
        m_settings.SetQtOption(flags);
        m_settings.Store().sync();
        return m_settings.Store().status() == QSettings::NoError;
    };
    return h;
}

// ---- the window registry: every page and tool window of the program ----

void CVelkorv13App::RegisterWindows() {
    WindowRegistry& w = *m_windows;
    PageContext& c = *m_context;
    // Adds a page entry: its id, Chinese and English captions, and a factory called with the
    // parent and the argument given when it is opened.
    auto page = [&w](int id, const char* zh, const char* en, auto make) {
        w.Add({id, WindowKind::Page, zh, en, make});
    };
    page(kMusicPage, "音乐话筒", "Music and microphone",
         [&c, memory = m_musicMemory](QWidget* p, int) -> QWidget* {
             return new CDialogMusic(c, p, memory);
         });
    page(kEfxPage, "混响回声", "Echo and reverb", [&c](QWidget* p, int unit) -> QWidget* {
        // With no argument the page opens on kEchoA.
        return new CDialogEfx(c, p, unit == kNoWindowArg ? kEchoA : unit);
    });
    page(kOutputPage, "输出调节", "Output",
         [&c](QWidget* p, int) -> QWidget* { return new CDialogOutput(c, p); });
    page(kRecordPage, "录音输出", "Record",
         [&c](QWidget* p, int) -> QWidget* { return new CDialogRec(c, p); });
    page(kSurroundPage, "声场定位", "Location",
         [&c](QWidget* p, int) -> QWidget* { return new CSSVCDlg(c, p); });
    page(kCompressorPage, "输出压限", "Comp",
         [&c, chosen = std::make_shared<int>(0)](QWidget* p, int) -> QWidget* {
             return new CCompDlg(c, p, chosen);
         });
    page(kDelayPage, "延时", "Delay",
         [&c](QWidget* p, int) -> QWidget* { return new CDelayDlg(c, p); });

    // Tool windows. Those showing device values are re-read after every synchronisation; the
    // ones made for one link go when a new device arrives on USB.
    auto tool = [&w](int id, const char* zh, const char* en, auto make) -> WindowEntry& {
        return w.Add({id, WindowKind::Tool, zh, en, make});
    };
    // Marks a tool to be re-read in RefreshViews and closed when a new link arrives.
    auto deviceValues = [](WindowEntry& e) {
        e.showsDeviceValues = true;
        e.closedOnNewLink = true;
    };
    deviceValues(tool(kToolAdvEq, "高级均衡", "Advanced EQ",
                      [&c](QWidget* p, int) -> QWidget* { return new CAdvEQDlg(c, p); }));
    deviceValues(tool(kToolFeatures, "特色功能", "Features",
                      [&c](QWidget* p, int) -> QWidget* { return new CloudnessDlg(c, p); }));
    // The input source windows are laid out by model when made; closing one destroys it, so
    // the next opening follows the model connected then.
    deviceValues(tool(kToolInputSource, "音源设置", "Music source setting",
                      [&c](QWidget* p, int variant) -> QWidget* {
                          return new CDialogMusicInput(
                              c, variant == kNoWindowArg ? kToolInputSource : variant, p);
                      }));
    deviceValues(
        tool(kToolInputSourceSet, "音源设置", "Input Source",
             [&c](QWidget* p, int) -> QWidget* { return new CDialogMusicInputSet(c, p); }));
    deviceValues(tool(
        kToolMachineSettings, "机器设置", "Machine Set", [this, &c](QWidget* p, int) -> QWidget* {
            auto* dlg = new CSetDlg(c, p);
            connect(dlg, &CSetDlg::machineSettingsApplied, this,
                    [this] { m_levels->RefreshFromStore(); });
            connect(dlg, &CSetDlg::restoreFactoryModeRequested, this, [this](int mode) {
                // After the click handler has returned: the restore runs
                // the modal sync dialog.
                QTimer::singleShot(0, this, [this, mode] { OnCommand(cmd::kRestoreMode1 + mode); });
            });
            connect(dlg, &CSetDlg::autoSubRequested, this, [this] { OpenTool(kToolAutoSub); });
            return dlg;
        }));
    deviceValues(tool(kToolAutoSub, "自动超低音量衰减", "Auto SUB vol decay",
                      [&c](QWidget* p, int) -> QWidget* { return new CAutoSubDlg(c, p); }));
    WindowEntry& remote = tool(kToolRemote, "遥控学习", "Remote control",
                               [&c](QWidget* p, int) -> QWidget* { return new CRemoteDlg(c, p); });
    remote.pausesStatusPoll = true;
    remote.closedOnNewLink = true;
    WindowEntry& plugs =
        tool(kToolHomeTheater, "智能插座", "Smart plug", [this, &c](QWidget* p, int) -> QWidget* {
            // With its scene editor and plug keys pages.
            CDialogHomeTheater* win = CreateSmartPlugWindow(c, m_keyFiles, p);
            // The window is held through a QPointer, so a cancel reported after it is destroyed is
            // dropped.
            m_plugs->SetKeyLearnCancelled([win = QPointer(win)](int node, int key) {
                if (win) win->Logic().OnKeyLearnCancelled(node, key);
            });
            return win;
        });
    plugs.pausesStatusPoll = true;
    plugs.closedOnNewLink = true;
    tool(kToolNetwork, "连接IP", "Connect IP", [this](QWidget* p, int) -> QWidget* {
        auto* dlg = new CDialogIP(m_settings, *m_device, LanguageIndex(), p);
        dlg->SetBeforeConnect([this] { m_connection->ClearDeviceBusy(); });
        connect(dlg, &CDialogIP::connected, this, [this] {
            // After the dialog's own click handler has returned.
            QTimer::singleShot(0, this, [this] {
                m_connection->RunConnected(ConnectionController::kNetworkConnectedNoticeMs);
            });
        });
        return dlg;
    }).closedOnNewLink = true;
}

CViewPage* CVelkorv13App::OpenPage(int id, int arg) {
    return m_windows->OpenPage(id, arg);
}

QWidget* CVelkorv13App::OpenTool(int id, int arg) {
    return m_windows->OpenTool(id, arg);
}

int CVelkorv13App::InputSourceTemplate() const {
    return InputPageTemplate(m_device->State().Info());
}

// ---- commands ----

void CVelkorv13App::OnCommand(int id) {
    // Save As always goes to the document; Save does so only while a file is open, and otherwise
    // falls through to the level and mode handlers.
    if (id == cmd::kFileSaveAs || (id == cmd::kFileSave && m_document->IsOpen())) {
        SaveDocument(id == cmd::kFileSaveAs);
        return;
    }
    // A command taken by the level or mode handlers only refreshes the UI.
    if (m_levels->OnCommand(id) || m_modes->OnCommand(id)) {
        UpdateUi();
        return;
    }
    const int lang = LanguageIndex();
    CViewPage* page = m_windows->CurrentPage();
    switch (id) {
    case cmd::kLanguage:
        ToggleLanguage();
        break;
    case cmd::kMachineReset:
        MachineReset();
        break;
    case cmd::kConnectIp:
        OpenTool(kToolNetwork);
        break;
    case cmd::kFeatures:
        OpenTool(kToolFeatures);
        break;
    case cmd::kInputSource: {
        const int t = InputSourceTemplate();
        // A model whose template is kToolInputSourceSet gets that tool; any other template opens
        // kToolInputSource laid out by that template.
        OpenTool(t == kToolInputSourceSet ? kToolInputSourceSet : kToolInputSource, t);
        break;
    }
    case cmd::kRemoteControl:
        if (m_device->IsConnected()) OpenTool(kToolRemote);
        break;
    case cmd::kHomeTheater:
        // Without a device a notice is shown, but the smart plug window still opens.
        if (!m_device->IsConnected())
            ShowInfo(PickText(lang, "请先连接机器", "Please connect device"), kNoteMs);
        OpenTool(kToolHomeTheater);
        break;
    case cmd::kAutoSub:
        OpenTool(kToolAutoSub);
        break;
    case cmd::kEqBypass:
        if (page && page->SupportsEqBypass()) page->ToggleEqBypass();
        break;
    case cmd::kEqReset:
        if (page && page->SupportsEq() &&
            QMessageBox::question(
                m_frame.get(), QStringLiteral("提示"),
                PickText(lang, "您确定重置当前均衡吗?", "Are you sure reset the EQ?"),
                QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes)
            page->ResetEq();
        break;
    case cmd::kAbout:
        ShowAbout();
        break;
    case cmd::kUndo:
        m_history->Undo();
        break;
    case cmd::kRedo:
        m_history->Redo();
        break;
    case cmd::kHistory:
        ShowHistoryList();
        break;
    case cmd::kExportReport:
        ExportReport();
        break;
    // Each compare slot has two command ids, and both select it.
    case cmd::kCompareA[0]:
    case cmd::kCompareA[1]:
        m_compare->Select(0);
        break;
    case cmd::kCompareB[0]:
    case cmd::kCompareB[1]:
        m_compare->Select(1);
        break;
    case cmd::kCopyAToB:
        m_compare->Copy(0, 1);
        break;
    case cmd::kCopyBToA:
        m_compare->Copy(1, 0);
        break;
    case cmd::kExit:
        m_frame->close();
        break;
    default:
        break; // split buttons and labels carry commands that do nothing
    }
    UpdateUi();
}

void CVelkorv13App::OnCategoryChanged() {
    if (m_levels->OutputActive()) {
        // A new output page, like the one already shown, shows the channel last shown.
        CViewPage* page = m_windows->CurrentPage();
        // OpenPage may give null or a different page, so the template is checked again before the
        // channel is set.
        if (!page || page->TemplateId() != kOutputPage) page = OpenPage(kOutputPage);
        if (page && page->TemplateId() == kOutputPage) page->ShowOutputChannel(OutputChannel());
    } else if (m_levels->MasterCategoryActive()) {
        // The Input category always starts on microphone channel A.
        m_musicMemory->subPage = 0;
        if (auto* music = qobject_cast<CDialogMusic*>(m_windows->CurrentPage()))
            music->SetSubPage(0);
        else
            OpenPage(kMusicPage);
    }
    m_levels->RefreshFromStore();
}

void CVelkorv13App::ShowAbout() {
    std::optional<IdentityText> identity;
    if (m_device->IsConnected()) {
        UpdateUi();
        // The identity is built only while connected; without it the About box hides the device
        // lines.
        identity = MakeIdentityText(m_device->State().Info(), m_connection->Codecs());
    }
    // The About box's Peak box writes straight into the connection's level-polling flag.
    CAboutDlg about(identity, &m_connection->LevelPolling(), m_frame.get());
    about.exec();
}

void CVelkorv13App::MachineReset() {
    if (!m_device->IsConnected()) return;
    const int lang = LanguageIndex();
    if (QMessageBox::question(m_frame.get(), QStringLiteral("提示"),
                              PickText(lang, "您确定要将机器复位吗? \n机器复位后请手动重启机器.",
                                       "Are you sure reset machine? "),
                              QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    // The link flags in the context go back to the defaults, while the saved settings keep theirs.
    m_device->Cmd().ResetMachine();
    m_context->SetLinks(kDefaultLinkFlags);
    ShowInfo(PickText(lang, "请手动重启……", "Please restart……"), kResetInfoMs);
}

// ---- state and language ----

void CVelkorv13App::RefreshAll() {
    // Listeners learn that the stores were replaced before the views re-read them.
    emit m_signals.storesReplaced();
    RefreshViews();
}

void CVelkorv13App::RefreshViews() {
    m_levels->RefreshFromStore();
    if (CViewPage* page = m_windows->CurrentPage()) page->RefreshFromStore();
    // Only tools marked showsDeviceValues that are also CRefreshable are re-read.
    for (QWidget* w : m_windows->Tools([](const WindowEntry& e) { return e.showsDeviceValues; }))
        if (auto* r = dynamic_cast<CRefreshable*>(w)) r->RefreshFromStore();
    UpdateUi();
}

void CVelkorv13App::UpdateUi() {
    // Nothing is updated until both the frame and the registry exist.
    if (!m_frame || !m_windows) return;
    m_connection->NoteStatus();
    m_frame->UpdateStatus();
    if (m_document) UpdateDocumentText();
    m_levels->UpdateMuteBoxes();
    CViewPage* page = m_windows->CurrentPage();
    const bool eq = page && page->SupportsEq();
    // Bypass needs EQ support as well as bypass support.
    const bool bypass = eq && page->SupportsEqBypass();
    m_frame->EqBypassBox()->setEnabled(bypass);
    m_frame->EqResetButton()->setEnabled(eq);
    // The box's signals are blocked, so setting the check here is not taken as a user toggle.
    const QSignalBlocker quiet(m_frame->EqBypassBox());
    m_frame->EqBypassBox()->setChecked(bypass && page->EqBypass());
}

RecaptionHooks CVelkorv13App::Recaption() {
    RecaptionHooks hooks;
    hooks.ribbon = [this] { m_frame->ApplyLanguage(LanguageIndex()); };
    hooks.window = [this](LanguageTarget target) {
        const int lang = LanguageIndex();
        // A target other than the current page maps to a tool template. A tool that is not open is
        // skipped; an open one gets its captions and, if it is refreshable, its own language
        // update.
        if (target != LanguageTarget::CurrentPage) {
            const int id = TemplateOf(target);
            QWidget* w = m_windows->FindTool(id);
            if (!w) return;
            m_lang->applyTo(w, id);
            if (auto* r = dynamic_cast<CRefreshable*>(w)) r->ApplyLanguage(lang);
        } else if (CViewPage* page = m_windows->CurrentPage()) {
            m_lang->applyTo(page, page->TemplateId());
            page->ApplyLanguage(lang);
        }
    };
    return hooks;
}

void CVelkorv13App::ToggleLanguage() {
    m_lang->toggle(Recaption());
    // The signal lets the undo texts, the document text and other listeners follow the new
    // language.
    emit m_signals.languageChanged(LanguageIndex());
    UpdateUi();
}

void CVelkorv13App::ApplyLanguageToApplication() {
    m_lang->applyToApplication(Recaption());
    emit m_signals.languageChanged(LanguageIndex());
    UpdateUi();
}

// ---- device events and dialogs ----

void CVelkorv13App::OnDeviceEvent(const DeviceEvent& e) {
    // Events that arrive before BuildShell has made the connection are dropped.
    if (!m_connection) return;
    switch (e.id) {
    // Remote keys and Z-Wave events are passed on as signals; every other event goes to the
    // connection controller.
    case kEvRemoteKey:
        emit m_signals.remoteKeyLearned(e.w);
        break;
    case kEvZWaveEvent:
        emit m_signals.zwaveEvent(e.w, e.l);
        break;
    case kEvZWaveProgress:
        emit m_signals.zwaveProgress(e.w, e.l);
        break;
    default:
        m_connection->OnDeviceEvent(e);
        break;
    }
    UpdateUi();
}

void CVelkorv13App::ShowInfo(const QString& text, int ms) {
    if (!m_frame) return;
    if (!m_info) {
        // Made lazily with the language current at that moment; it shows without taking focus from
        // the active window.
        m_info = new CInfoDlg(LanguageIndex(), m_frame.get());
        m_info->setAttribute(Qt::WA_ShowWithoutActivating);
    }
    m_info->ShowText(text, ms);
    // Re-centred on every call, so it follows the main window.
    CentreOn(m_info, m_frame.get());
    m_info->show();
    m_info->raise();
}

void CVelkorv13App::RunSyncDialog(const QString& text) {
    m_connection->RunSyncDialog(text);
}

void CVelkorv13App::EndSyncDialog() {
    if (m_connection) m_connection->EndSyncDialog();
}

bool CVelkorv13App::eventFilter(QObject* watched, QEvent* e) {
    // Shortcuts are checked on key release, and not while a sync dialog is up.
    if (e->type() == QEvent::KeyRelease && m_frame && !SyncDialog()) {
        auto* key = static_cast<QKeyEvent*>(e);
        // Auto-repeats and any modifier are ignored. F7 opens machine settings at any time; F6
        // opens advanced EQ only while a device is connected.
        if (!key->isAutoRepeat() && key->modifiers() == Qt::NoModifier) {
            if (key->key() == Qt::Key_F7) {
                OpenTool(kToolMachineSettings);
                // Returning true consumes the key, so no other widget sees it.
                return true;
            }
            if (key->key() == Qt::Key_F6 && m_device->IsConnected()) {
                OpenTool(kToolAdvEq);
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, e);
}

} // namespace fenno
