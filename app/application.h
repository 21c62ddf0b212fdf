// CVelkorv13App: the top of the program. It owns what lives as long as the process (settings,
// language, the Device, the built-in simulator) and wires the shell's parts together: the main
// window, the window registry, the connection controller and the plug jobs.
#pragma once

#include "app/app_settings.h"
#include "app/file_chooser.h"
#include "app/lang/language.h"
#include "app/lang/shell_texts.h"
#include "app/qt_event_sink.h"
#include "app/wait_dialog.h"
#include "app/window_registry.h"
#include "home/key_files.h"
#include "link/hid_backend.h"
#include "link/hotplug_monitor.h"
#include "sim/sim_device.h"
#include "sim/sim_tcp_server.h"
#include "ui/page/page_context.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace fenno {

class CInfoDlg;
class CMainFrame;
class CNotifier;
class CSynDlg;
class CVelkorv13View;
class ConnectionController;
class Device;
class MasterControls;
class ModeCommands;
class PlugJobs;
class SingleInstance;
class CViewPage;
class CompareSlots;
class EditHistory;
class OfflineDocument;
struct MusicPageMemory;
struct RecaptionHooks;

using texts::kMainTitle;
inline constexpr char kAppUserModelId[] = "Brenvik.Fenno.1.0";
// The desktop entry and AppStream id.
inline constexpr char kDesktopId[] = "org.fenno.Fenno";

struct AppOptions {
    QString file;                  // a mode file from the command line
    std::optional<SimConfig> demo; // run the built-in simulator and connect to it over TCP
    SimServerConfig demoServer;    // its network side (faults); always loopback, a free port
    std::unique_ptr<SimHomeControl> demoHome; // its Z-Wave module; null: one without plugs
    QString connectTo; // HOST[:PORT]: connect over TCP at start instead of trying USB
    bool singleInstance = true;
    QString instanceName = QString::fromLatin1(kAppKey);
    std::unique_ptr<HidBackend> hid; // null: the system's hidraw devices
    // Arrival and removal notices; null: udev when it is reachable.
    std::unique_ptr<HotplugSource> hotplug;
    bool systemHotplug = true; // without a given source, watch udev when it is reachable
    int firstAttemptMs = 250;
};

class CVelkorv13App : public QObject {
    Q_OBJECT
  public:
    explicit CVelkorv13App(AppOptions options);
    ~CVelkorv13App() override;

    // Start-up up to the shown main window. False when the program must end at once (another
    // copy runs, or the instance lock failed); the message, if any, was shown.
    bool Start();
    // Closes the frame as the Exit command would; false when the user kept it open.
    bool CloseMainWindow();
    // The demo's connect to its own simulator: the network dialog's steps, without saving the
    // simulator's passing port as the user's address.
    int ConnectDemo();
    // The --connect address at start: the network dialog's steps; on failure the dialog opens
    // with its error text. Returns what NetConnect returned (1 on success).
    int ConnectAtStart();

    AppSettings& Settings() { return m_settings; }
    Device& Dev() { return *m_device; }
    CMainFrame* Frame() const { return m_frame.get(); }
    CVelkorv13View* View() const;
    WindowRegistry& Windows() { return *m_windows; }
    ConnectionController& Connection() { return *m_connection; }
    PlugJobs& Plugs() { return *m_plugs; }
    MasterControls& Levels() { return *m_levels; }
    ModeCommands& Modes() { return *m_modes; }
    CNotifier& Notifier() { return *m_notifier; }
    EditHistory& History() { return *m_history; }
    CompareSlots& Compare() { return *m_compare; }
    OfflineDocument& Document() { return *m_document; }
    SimDevice* DemoDevice() const { return m_simDevice.get(); }
    SimTcpServer* DemoServer() const { return m_simServer.get(); }
    SingleInstance* Instance() const { return m_instance.get(); }
    HotplugSource* Hotplug() const { return m_options.hotplug.get(); }
    const AppOptions& Options() const { return m_options; }

    int LanguageIndex() const { return m_lang->index(); }
    fenno::Language& Lang() { return *m_lang; }

    // What pages and tool windows see of the program, and the device events they listen to.
    PageContext& Context() { return *m_context; }
    DeviceSignals& Signals() { return m_signals; }
    const LinkFlags& Links() const { return m_context->Links(); }
    int OutputChannel() const { return m_context->OutputChannel(); }
    void SetOutputChannel(int ch) { m_context->SetOutputChannel(ch); }

    // Commands of the ribbon, the status bar, the application menu and the keyboard.
    void OnCommand(int id);
    // Category change → page switch, then the ribbon refresh.
    void OnCategoryChanged();
    // Pages and tool windows by id; the window receives arg (see WindowRegistry).
    CViewPage* OpenPage(int id, int arg = kNoWindowArg);
    QWidget* OpenTool(int id, int arg = kNoWindowArg);
    // The Input Source window kind by model and board code: 543, or 512 and its variants.
    int InputSourceTemplate() const;
    // Status panes, mute boxes, mode menu marks and the EQ controls follow the state.
    void UpdateUi();
    // The stores were replaced: the ribbon, the page and every window showing device values
    // re-read them.
    void RefreshAll();
    // The same without the stores-replaced signal: an undo or a slot switch changed values only.
    void RefreshViews();
    // Language toggle (32805) and its re-captioning of the whole program.
    void ToggleLanguage();
    void ApplyLanguageToApplication();

    // Shows the information box with text for ms, replacing a shown one's text and time.
    void ShowInfo(const QString& text, int ms);
    CInfoDlg* InfoBox() const;
    // The synchronising dialog of the connection controller.
    void RunSyncDialog(const QString& text);
    CSynDlg* SyncDialog() const;
    void EndSyncDialog();
    CWaitDlg* WaitDialog() const;

    FileChooser& Files() { return m_files; }

  signals:
    // Emitted when another copy asked this one to come forward (after the window was raised).
    void activated();

  protected:
    // F6 and F7 are looked at on release, before any window sees them.
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    void OnDeviceEvent(const DeviceEvent& event);
    void BuildShell();
    void RegisterWindows();
    PageHooks MakePageHooks();
    RecaptionHooks Recaption();
    void StartDemo();
    void Activate();
    void MachineReset();
    void ShowAbout();
    void BuildHistory();
    void UpdateUndoTexts();
    void ShowHistoryList();
    void UpdateDocumentText();
    void ExportReport();
    void SaveDocument(bool askWhere);
    std::optional<bool> DocumentClosing();

    AppOptions m_options;
    AppSettings m_settings;
    std::unique_ptr<fenno::Language> m_lang;

    QPointer<CInfoDlg> m_info;
    FileChooser m_files;
    KeyFiles m_keyFiles; // the plugs' key files under the documents folder

    std::unique_ptr<SingleInstance> m_instance;
    QtEventSink m_sink;
    std::unique_ptr<SimDevice> m_simDevice;
    std::unique_ptr<SimTcpServer> m_simServer;
    std::unique_ptr<Device> m_device;
    DeviceSignals m_signals;
    std::unique_ptr<PageContext> m_context;
    std::unique_ptr<CMainFrame> m_frame;
    std::unique_ptr<CNotifier> m_notifier;
    std::unique_ptr<WindowRegistry> m_windows;
    std::unique_ptr<MasterControls> m_levels;
    std::unique_ptr<ModeCommands> m_modes;
    std::unique_ptr<PlugJobs> m_plugs;
    std::unique_ptr<ConnectionController> m_connection;
    std::unique_ptr<EditHistory> m_history;
    std::unique_ptr<CompareSlots> m_compare;
    std::unique_ptr<OfflineDocument> m_document;
    QPointer<QWidget> m_historyList;
    QTimer m_idleTimer; // stands in for the idle-time command updates
    // The music page's sub-page survives the page (the echo and reverb page goes back to it).
    std::shared_ptr<MusicPageMemory> m_musicMemory;
};

} // namespace fenno
