// ZWaveEventLogic: what the smart-plug window does with each Z-Wave event and job progress
// report, without widgets; the window and the tests give it a host to act on.
#pragma once

#include "home/key_file_xml.h"
#include "protocol/zwave_frame.h"
#include "ui/page/page_context.h"

#include <QRgb>
#include <QString>

namespace fenno {

// Colours of the wait dialog's text.
inline constexpr QRgb kWaitConfirmColour = 0xFF8200FF; // RGB(130,0,255)
inline constexpr QRgb kWaitGoodColour = 0xFFFF00D2;    // RGB(255,0,210)
inline constexpr QRgb kWaitBadColour = 0xFFFF0000;     // RGB(255,0,0)

inline constexpr int kInfoMs = 1100;
inline constexpr int kCloseAfterMs = 1000;

// Channel 0x04 values an infrared plug reports about a key request.
enum PlugKeyReport : int {
    kReportReady = 2,
    kReportLearned = 3,
    kReportVerifyError = 4,
    kReportNoKey = 5,
    kReportSent = 6,
    kReportSendFailed = 7,
};

inline constexpr int kLearnKeyBase = 192; // 192 + k learns slot k
inline constexpr int kSendKeyBase = 128;  // 128 + k sends slot k

// A node a window may address as a plug: 2..232 (node 1 is the controller).
constexpr bool IsPlugNode(int node) {
    return node >= 2 && node <= 232;
}
constexpr bool IsKeySlot(int k) {
    return k >= 0 && k < kKeySlotCount;
}

// Everything the event handling changes, so that a test can record it.
class ZWaveEventHost {
  public:
    virtual ~ZWaveEventHost() = default;
    virtual WaitState Wait() const = 0;
    virtual void CancelPendingWait() = 0;
    virtual void ReplacePendingWaitText(const QString& text) = 0;
    virtual void SetWaitText(const QString& text) = 0;
    virtual void SetWaitColour(QRgb colour) = 0;
    virtual void FinishWait(int ms) = 0;
    virtual void ShowInfo(const QString& text, int ms) = 0;
    // ZWaveRemoveStop, and the add-node request 4A 01 30.
    virtual void RemoveStop() = 0;
    virtual void SendAddRequest() = 0;
    virtual void WritePlugRecord(int node) = 0;
    virtual void DeleteKeyFile(int node) = 0;
    virtual void SetKeyStatus(int node, int slot, int status) = 0;
    virtual void RebuildKeyList() = 0;
    virtual void RefreshAllPages() = 0;
    virtual void EndSyncDialog() = 0;
    virtual void ShowSyncFailed(const QString& text) = 0;
};

class ZWaveEventLogic {
  public:
    explicit ZWaveEventLogic(ZWaveEventHost& host) : m_host(host) {}

    void SetLanguage(int language) { m_language = language; }
    // Set when the plug editor starts an add, cleared when the plug list starts a removal.
    void SetAddPending(bool on) { m_addPending = on; }
    bool AddPending() const { return m_addPending; }

    // A key request to node went out: plug reports of that node are its results until the job
    // ends (answered, failed, cancelled, or its wait dialog closed).
    void StartKeyJob(int node, int slot, bool learn);
    bool KeyJobActive() const { return m_keyJob.active; }

    // WM_ZWAVE_EVENT and WM_ZWAVE_PROGRESS.
    void OnEvent(intptr_t channel, intptr_t lparam);
    void OnProgress(intptr_t kind, intptr_t value, bool synced, const QString& model);
    // The wait dialog of a learn request was cancelled or timed out.
    void OnKeyLearnCancelled(int node, int slot);

  private:
    struct KeyJob {
        bool active = false;
        bool learn = false;
        int node = 0;
        int slot = 0;
    };

    QString Pick(const char* zh, const char* en) const;
    // The dialog is on screen and has not finished yet.
    bool Live() const;
    // Text and colour into the live dialog, or the text into the pending one.
    void Say(const QString& text, QRgb colour, bool withColour);
    // Red text and close after a second; with no dialog yet, the text as information.
    void Fail(const QString& text);
    void AddEvent(int status, int node);
    void RemoveEvent(int status, int node);
    void SendDataEvent(int status, int callback);
    // False when the report is an ordinary state report.
    bool KeyReport(int value, int node);

    ZWaveEventHost& m_host;
    int m_language = 0;
    bool m_addPending = false;
    KeyJob m_keyJob;
};

// The message after a Z-Wave read or reset that left the module unsynchronised.
QString SyncFailedText(int language, const QString& model);

} // namespace fenno
