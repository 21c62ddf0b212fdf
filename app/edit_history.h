// EditHistory: one undo stack over every change a person makes to the settings.
//
// A step is found, not announced: the history keeps the stores as they were after the last step
// and, once a gesture is over (no mouse button held, the event handled), compares. Whatever
// differs is one step, whichever page, tool window, menu or dialog made it. So no control needs
// to know about undo, and a drag is one step from press to release. Undo and redo send only the
// items that differ through the command setters, so the device, the stores and every open
// window follow, linked channels included.
#pragma once

#include "protocol/param_store.h"
#include "protocol/store_transfer.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUndoStack>
#include <functional>
#include <memory>

namespace fenno {

class Device;

class EditHistory : public QObject {
    Q_OBJECT
  public:
    // Key and wheel steps on the same control within this pause become one step.
    static constexpr int kMergeMs = 800;
    static constexpr int kUndoLimit = 200;

    struct Hooks {
        std::function<int()> language;
        // The page shown now (its template id), -1 when none.
        std::function<int()> currentPage;
        // Brings back the page or window a step was made in.
        std::function<void(int page, QWidget* window)> showPlace;
        // Every window re-reads the stores (they were changed under them).
        std::function<void()> refresh;
        std::function<void(const QString& text)> statusMessage;
        // A Yes/No question; true for Yes.
        std::function<bool(const QString& title, const QString& text)> ask;
    };

    EditHistory(Device& dev, Hooks hooks, QObject* parent = nullptr);
    ~EditHistory() override;

    QUndoStack& Stack() { return m_stack; }
    int Language() const { return m_hooks.language ? m_hooks.language() : 0; }
    // The stores as the last step left them.
    const ParamStore& Baseline() const { return m_baseline; }

    // Records a pending change as a step now (before an undo, a save or a switch).
    void Settle();
    void Undo();
    void Redo();

    // The stores were replaced (a read, a mode load, a file load): the history starts again,
    // and the status bar says so when there was one. After a new link, changes the device did
    // not receive are offered to be sent again first.
    void Restart();
    // The next Restart follows a new link.
    void NoteNewLink() { m_newLink = true; }
    // The new link's read was dealt with otherwise (an open file's question).
    void ForgetNewLink() { m_newLink = false; }

    // Moves the device and the stores to `target` without recording a step (undo, redo, the
    // A/B slots). Returns the number of items sent.
    int Apply(const ParamStore& target);
    // The item-level difference the steps of the stack made, together.
    StoreDifference TouchedItems() const;

    bool eventFilter(QObject* watched, QEvent* e) override;

  signals:
    void stepRecorded();

  private:
    class StoreStep;
    void ScheduleSettle();
    void OfferLostChanges();
    QString GestureName() const;

    Device& m_dev;
    Hooks m_hooks;
    QUndoStack m_stack;
    ParamStore m_baseline;
    QTimer m_settle;
    bool m_applying = false;
    bool m_newLink = false;

    // The gesture under way: where it started and whether it may merge with the last step.
    QPointer<QWidget> m_control;
    QString m_controlName;
    int m_page = -1;
    QPointer<QWidget> m_window;
    bool m_mergeable = false;
    QElapsedTimer m_sinceStep;
};

} // namespace fenno
