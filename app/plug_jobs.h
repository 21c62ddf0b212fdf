// PlugJobs: device jobs that need the user at a plug (add, remove, switch, learn or send a key).
// The start request goes out at once, the wait dialog opens after the job's delay, and the
// smart-plug window changes its text and colour and finishes it as Z-Wave events arrive.
#pragma once

#include "app/wait_dialog.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>

class QWidget;

namespace fenno {

class Device;
struct PageHooks;

class PlugJobs : public QObject {
    Q_OBJECT
  public:
    PlugJobs(Device& dev, QWidget* frame, std::function<void(const QString&, int)> showInfo);
    ~PlugJobs() override;

    void Run(const WaitJob& job);
    bool Pending() const { return m_timer.isActive(); }
    const WaitJob& PendingJob() const { return m_pending; }
    CWaitDlg* Dialog() const { return m_dlg.data(); }
    // A cancelled key learning job (kind 0x13, second argument 192..223) marks key
    // (second argument - 192) of the node as not learned; the smart-plug window does that.
    void SetKeyLearnCancelled(std::function<void(int node, int key)> hook) {
        m_keyLearnCancelled = std::move(hook);
    }
    // The wait dialog timed out, or the user aborted it: the job is cancelled at the device.
    void OnCancel(int kind, int arg1, int arg2);

    // The wait-dialog services pages and tool windows get through their context.
    void FillHooks(PageHooks& hooks);

  private:
    void OpenDialog();

    Device& m_dev;
    QWidget* m_frame;
    std::function<void(const QString&, int)> m_showInfo;
    QTimer m_timer; // 5
    WaitJob m_pending;
    QPointer<CWaitDlg> m_dlg;
    std::function<void(int node, int key)> m_keyLearnCancelled;
};

} // namespace fenno
