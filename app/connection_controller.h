// ConnectionController: everything about the link as the user sees it — the first attempt at
// start, --demo and --connect, the connected routine with its synchronising dialog, USB arrival
// and removal, the end of a synchronisation (version check, interrupted reads), busy and time-out
// notices, and the status poll and pitch refresh timers.
#pragma once

#include "app/qt_event_sink.h"
#include "app/sync_dialog.h"
#include "protocol/device_info.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <functional>

class QSocketNotifier;
class QWidget;

namespace fenno {

class AppSettings;
class CNotifier;
class CSynDlg;
class Device;
class HotplugSource;
class WindowRegistry;

struct ConnectOptions {
    QString connectTo;     // HOST[:PORT]: TCP at start instead of USB
    uint16_t demoPort = 0; // the built-in simulator's port; 0 without --demo
    HotplugSource* hotplug = nullptr;
    int firstAttemptMs = 250;
};

class ConnectionController : public QObject {
    Q_OBJECT
  public:
    static constexpr int kStatusPollMs = 500;    // timer 3
    static constexpr int kPitchRefreshMs = 2000; // timer 4
    static constexpr int kNetworkConnectedNoticeMs = 5000;
    static constexpr int kUsbConnectedNoticeMs = 4000;

    // What the rest of the shell does for the link.
    struct Hooks {
        std::function<int()> language;
        std::function<void(const QString& text, int ms)> showInfo;
        std::function<void()> refreshAll; // the stores were replaced: every window re-reads
        std::function<void()> linkUp;     // a new link, before its first read
        std::function<void()> updateUi;
        std::function<void()> refreshPitch;
        std::function<void()> levelsChanged;
    };

    ConnectionController(Device& dev, AppSettings& settings, WindowRegistry& windows,
                         CNotifier& notifier, QWidget* frame, ConnectOptions options, Hooks hooks);
    ~ConnectionController() override;

    // Timer 1: the first attempt after start.
    void Start();

    // The connected routine: notice, read job, modal CSynDlg, then timers 3 and 4.
    void RunConnected(int displayMs);
    // The demo's connect to its own simulator: the network dialog's steps, without saving the
    // simulator's passing port as the user's address.
    int ConnectDemo();
    // The --connect address at start: the network dialog's steps; on failure the dialog opens
    // with its error text. Returns what NetConnect returned (1 on success).
    int ConnectAtStart();
    void OnUsbArrival();
    void OnUsbRemoval(const QString& path);
    // Sync done, time-out, busy and device errors; other events are not the link's.
    void OnDeviceEvent(const DeviceEvent& event);

    // Runs CSynDlg modally; when one runs already, only shows it again and returns at once.
    void RunSyncDialog(const QString& text);
    CSynDlg* SyncDialog() const { return m_synDlg.data(); }
    // Stops timer 110 and closes the running synchronisation dialog.
    void EndSyncDialog();

    bool StatusPollRunning() const { return m_statusTimer.isActive(); }
    bool PitchRefreshRunning() const { return m_pitchTimer.isActive(); }
    void RestartPitchRefresh() { m_pitchTimer.start(kPitchRefreshMs); }
    // The About box's "Peak" switch.
    bool& LevelPolling() { return m_levelPolling; }
    bool DeviceBusy() const { return m_deviceBusy; }
    void ClearDeviceBusy() { m_deviceBusy = false; }
    // A mode number from a loaded file's name: stored into the device after the write job.
    int PendingMode() const { return m_pendingMode; }
    void SetPendingMode(int mode) { m_pendingMode = mode; }
    // Converter boards from the last status answer that carried them (the About box shows them).
    const CodecBoards& Codecs() const { return m_codecs; }
    void NoteStatus();

  signals:
    // Asks for the network dialog (a failed --connect opens it with its error text).
    void connectFailed(const QString& host, int error);

  private:
    void FirstAttempt();
    void StatusPoll();
    void OnSyncDone(const DeviceEvent& event);
    void StopLinkTimers();
    void OnHotplugReadable();
    int Lang() const { return m_hooks.language ? m_hooks.language() : 0; }
    void Info(const QString& text, int ms) const;
    void UpdateUi() const;

    Device& m_dev;
    AppSettings& m_settings;
    WindowRegistry& m_windows;
    CNotifier& m_notifier;
    QWidget* m_frame;
    ConnectOptions m_options;
    Hooks m_hooks;

    QTimer m_firstTimer;  // 1
    QTimer m_statusTimer; // 3
    QTimer m_pitchTimer;  // 4
    QPointer<CSynDlg> m_synDlg;
    QSocketNotifier* m_hotplugNotifier = nullptr;
    bool m_levelPolling = true;
    bool m_deviceBusy = false;
    bool m_errorBoxAllowed = true;
    // The user was already told why this link's read failed.
    bool m_linkFailureTold = false;
    // The connected routine's read has not been accepted yet (running, or it failed).
    bool m_readUnfinished = false;
    int m_pendingMode = -1;
    CodecBoards m_codecs;
};

} // namespace fenno
