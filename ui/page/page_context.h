// PageContext: the narrow view of the program an editor page or tool window works through.
//
// A page reads the stores, sends through the command setters, asks for the device state and the
// language, and calls back for the few shell services it needs. It never sees the application
// object, so a page test builds a Device (and a simulator) and a context, and nothing else.
#pragma once

#include "protocol/channel_logic.h"
#include "ui/page/window_ids.h"

#include <QObject>
#include <QRgb>
#include <QString>
#include <functional>

class QWidget;

namespace fenno {

class Commands;
class Device;
class HomeControl;
struct DeviceState;
struct ParamStore;

// Device events for windows, as Qt signals. The main view emits them; a page test emits them
// itself. Status answers arrive in bursts, so levelsChanged fires at most once per poll.
class DeviceSignals : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;

  signals:
    void remoteKeyLearned(intptr_t key);
    void zwaveEvent(intptr_t w, intptr_t l);
    void zwaveProgress(intptr_t w, intptr_t l);
    void levelsChanged();
    // A full read, a mode load or a file load replaced the stores.
    void storesReplaced();
    void languageChanged(int language);
};

// What a window can know of the plug-job wait dialog: a job waiting for its dialog to open
// (pending), the dialog on screen (running), and whether that dialog already finished and is
// only waiting out its closing time (finishing). kind and the two arguments are the job's.
struct WaitState {
    bool pending = false;
    bool running = false;
    bool finishing = false;
    int kind = 0;
    int arg1 = 0;
    int arg2 = 0;
};

// The shell services a page may ask for. Unset hooks do nothing (or answer "no").
struct PageHooks {
    std::function<void(const QString& text, int ms)> showInfo;
    // Open a page or tool window by id; the window receives arg (CRefreshable::OpenWith).
    std::function<void(int id, int arg)> openPage;
    std::function<QWidget*(int id, int arg)> openTool;
    // A Yes/No question owned by the main window; true for Yes.
    std::function<bool(const QString& title, const QString& text)> ask;
    // Captions of a template from the active language table.
    std::function<void(QWidget* window, int templateId)> applyCaptions;
    // Persist the link flags ("QtOption"); false when the store could not be written.
    std::function<bool(const LinkFlags&)> saveLinkFlags;
    // The output channel the Output category reopens on (application-wide).
    std::function<void(int channel)> outputChannelChanged;
    // A file to open (save false) or save: the path, empty when cancelled. `filters` are
    // QFileDialog filters separated by ";;"; the chosen one is written to *selectedFilter.
    std::function<QString(bool save, const QString& title, const QString& filters,
                          QString* selectedFilter)>
        chooseFile;

    // The wait dialog of plug jobs. runWaitJob sends the job's start request and opens the
    // dialog after delayMs; the others act on the pending job or the running dialog.
    std::function<void(const QString& text, int kind, int delayMs, int arg1, int arg2)> runWaitJob;
    std::function<WaitState()> waitState;
    std::function<void()> cancelPendingWait;
    std::function<void(const QString& text)> replacePendingWaitText;
    std::function<void(const QString& text)> setWaitText;
    std::function<void(QRgb colour)> setWaitColour;
    // 0 closes at once; otherwise the bar is filled and the dialog closes after ms.
    std::function<void(int ms)> finishWait;
    // The modal synchronisation dialog (Z-Wave read and reset jobs), and its end.
    std::function<void(const QString& text)> runSyncDialog;
    std::function<void()> endSyncDialog;
};

class PageContext {
  public:
    PageContext(Device& dev, const DeviceSignals& events, PageHooks hooks = {});

    const ParamStore& Store() const;
    Commands& Cmd();
    const DeviceState& State() const;
    // The Z-Wave module, the plug memory and the remote key table.
    HomeControl& Home();
    bool IsConnected() const;

    int Language() const { return m_language; }
    void SetLanguage(int language) { m_language = language; }
    const DeviceSignals& Events() const { return m_events; }

    // The three link flags, application-wide.
    const LinkFlags& Links() const { return m_links; }
    void SetLinks(const LinkFlags& flags);
    // The output channel shown by the output section (0..7).
    int OutputChannel() const { return m_outputChannel; }
    void SetOutputChannel(int channel);
    // The process-wide EQ clipboard: the block of the last "Copy EQ", -1 before any.
    int CopiedEqBlock() const { return m_copiedEqBlock; }
    void SetCopiedEqBlock(int block) { m_copiedEqBlock = block; }

    void ShowInfo(const QString& text, int ms) const;
    void OpenPage(int id, int arg = kNoWindowArg) const;
    QWidget* OpenTool(int id, int arg = kNoWindowArg) const;
    bool Ask(const QString& title, const QString& text) const;
    // Empty when no hook is set or the choice was cancelled.
    QString ChooseFile(bool save, const QString& title, const QString& filters,
                       QString* selectedFilter = nullptr) const;
    void ApplyCaptions(QWidget* window, int templateId) const;

    PageHooks& Hooks() { return m_hooks; }

  private:
    Device& m_dev;
    const DeviceSignals& m_events;
    PageHooks m_hooks;
    int m_language = 0;
    LinkFlags m_links = kDefaultLinkFlags;
    int m_outputChannel = 0;
    int m_copiedEqBlock = -1;
};

} // namespace fenno
