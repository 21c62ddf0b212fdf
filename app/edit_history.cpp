/*
 * Turns settings changes into undo steps by watching input rather than the controls. An
 * application-wide event filter notes where each gesture starts, and every input event or
 * GUI-thread command send schedules a zero-delay Settle. Settle compares the live store with the
 * baseline and pushes any difference as a StoreStep. Undo and redo go through Apply, which sends
 * only the differing items and moves the baseline, so its own sends are not recorded again. After
 * a new link, Restart offers to resend what the device lost before clearing the stack.
 */
#include "app/edit_history.h"

#include "protocol/commands.h"
#include "protocol/device.h"
#include "protocol/sync_jobs.h"
#include "ui/controls/page_widgets.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QThread>
#include <QWidget>
#include <algorithm>
#include <set>

namespace fenno {
namespace {

// Every mergeable step reports this same id, so QUndoStack offers each new key or wheel step to
// the one before it.
constexpr int kMergeId = 0x4648; // every key or wheel step; mergeWith decides

// The items found in both differences.
StoreDifference Intersect(const StoreDifference& a, const StoreDifference& b) {
    // Output keeps the order of a; example: bands {1,3} and {3,5} give {3}, and each flag survives
    // only when both sides set it.
    StoreDifference out;
    for (const auto& band : a.bands)
        if (std::find(b.bands.begin(), b.bands.end(), band) != b.bands.end())
            out.bands.push_back(band);
    for (int ch : a.surroundLevels)
        if (std::find(b.surroundLevels.begin(), b.surroundLevels.end(), ch) !=
            b.surroundLevels.end())
            out.surroundLevels.push_back(ch);
    out.surroundLayout = a.surroundLayout && b.surroundLayout;
    out.surroundConfig = a.surroundConfig && b.surroundConfig;
    for (int r : a.paramRows)
        if (std::find(b.paramRows.begin(), b.paramRows.end(), r) != b.paramRows.end())
            out.paramRows.push_back(r);
    return out;
}

void Unite(StoreDifference& into, const StoreDifference& d) {
    // Items already in the list are skipped, so a band changed by many steps counts once; the
    // flags are or-ed.
    auto add = [](auto& list, const auto& items) {
        for (const auto& item : items)
            if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
    };
    add(into.bands, d.bands);
    add(into.surroundLevels, d.surroundLevels);
    add(into.paramRows, d.paramRows);
    into.surroundLayout = into.surroundLayout || d.surroundLayout;
    into.surroundConfig = into.surroundConfig || d.surroundConfig;
}

// The name a person would give the control: its own accessible name or its nearest named
// parent's, else its text.
QString ControlName(QWidget* w) {
    // The walk stops at the first window, returning its title, so a name never comes from another
    // window; a null widget gives an empty name.
    for (QWidget* p = w; p; p = p->parentWidget()) {
        if (!p->accessibleName().isEmpty()) return p->accessibleName();
        const QString text = p->property("text").toString();
        if (!text.isEmpty()) return QString(text).remove(QLatin1Char('&'));
        if (p->isWindow()) return p->windowTitle();
    }
    return {};
}

bool IsInputEvent(QEvent::Type t) {
    // Only these six types count; paint, focus or timer events neither start a gesture nor
    // schedule a settle.
    switch (t) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
        return true;
    default:
        return false;
    }
}

} // namespace

// One recorded change holding full copies of the store before and after; undo and redo apply a
// whole copy, and Apply sends only what differs from the live store.
class EditHistory::StoreStep : public QUndoCommand {
  public:
    StoreStep(EditHistory& history, const ParamStore& before, const ParamStore& after,
              const QString& name)
        : QUndoCommand(name), m_history(history), m_before(before), m_after(after) {}

    void undo() override {
        m_history.Apply(m_before);
        Show();
    }
    void redo() override {
        // Pushing a step finds it done already.
        if (std::exchange(m_done, false)) return;
        m_history.Apply(m_after);
        Show();
    }
    // Clicks and drags return -1 and so never merge.
    int id() const override { return m_mergeable ? kMergeId : -1; }
    bool mergeWith(const QUndoCommand* other) override {
        auto* next = dynamic_cast<const StoreStep*>(other);
        // A null control never merges, so a step whose control was destroyed stands alone.
        if (!next || !next->m_mergeable || next->m_control != m_control || !m_control) return false;
        // Example: steps at 1000 and 1700 ms merge (700 <= 800); the merged step now carries 1700,
        // so a step at 2600 (900 later) stands alone.
        if (next->m_madeAt - m_madeAt > kMergeMs) return false;
        // m_before is kept, so one undo returns to the state before the first merged step.
        m_after = next->m_after;
        m_madeAt = next->m_madeAt;
        return true;
    }

    StoreDifference Items() const { return DiffStores(m_before, m_after); }

    QPointer<QWidget> m_control;
    QPointer<QWidget> m_window;
    int m_page = -1;
    bool m_mergeable = false;
    qint64 m_madeAt = 0;

  private:
    void Show() {
        // The window pointer is null once that window is gone, and the hook gets null.
        if (m_history.m_hooks.showPlace) m_history.m_hooks.showPlace(m_page, m_window.data());
    }

    EditHistory& m_history;
    ParamStore m_before, m_after;
    bool m_done = true;
};

EditHistory::EditHistory(Device& dev, Hooks hooks, QObject* parent)
    : QObject(parent), m_dev(dev), m_hooks(std::move(hooks)) {
    m_stack.setUndoLimit(kUndoLimit);
    m_baseline = m_dev.Store();
    m_settle.setSingleShot(true);
    // A single-shot, zero-interval timer runs after the current event is handled, and many
    // schedules within one event-loop turn give a single Settle.
    m_settle.setInterval(0);
    connect(&m_settle, &QTimer::timeout, this, &EditHistory::Settle);
    m_sinceStep.start();
    // Sends from the GUI thread are edits; the read and write jobs send from their own.
    m_dev.Cmd().SetSendObserver([this] {
        if (QThread::currentThread() == thread()) ScheduleSettle();
    });
    // Filtering on the application sees input to every widget, dialogs and tool windows included.
    qApp->installEventFilter(this);
}

EditHistory::~EditHistory() {
    // The stack's own clearing on destruction must not reach windows already gone.
    m_stack.disconnect();
    qApp->removeEventFilter(this);
    // Cleared so later command sends do not call into a destroyed history.
    m_dev.Cmd().SetSendObserver({});
}

void EditHistory::ScheduleSettle() {
    // Apply's own sends must not become a new step.
    if (!m_applying) m_settle.start();
}

bool EditHistory::eventFilter(QObject* watched, QEvent* e) {
    // Events are never consumed here; the base filter's answer is always returned.
    if (!IsInputEvent(e->type()) || !watched->isWidgetType() || m_applying)
        return QObject::eventFilter(watched, e);
    auto* w = static_cast<QWidget*>(watched);
    const bool starts = e->type() == QEvent::MouseButtonPress ||
                        e->type() == QEvent::MouseButtonDblClick || e->type() == QEvent::KeyPress ||
                        e->type() == QEvent::Wheel;
    // A gesture is named after where it began; a dialog or menu it opens does not rename it,
    // except that a menu's chosen entry names the step.
    if (starts && !m_control) {
        m_control = w;
        m_controlName = ControlName(w);
        m_window = w->window();
        m_page = m_hooks.currentPage ? m_hooks.currentPage() : -1;
        // Mouse presses never merge; only key and wheel gestures may.
        m_mergeable = e->type() == QEvent::Wheel || e->type() == QEvent::KeyPress;
    }
    if (e->type() == QEvent::MouseButtonRelease) {
        // Releasing over a menu entry names the step after that entry, ampersands removed.
        if (auto* menu = qobject_cast<QMenu*>(w)) {
            if (QAction* a = menu->actionAt(static_cast<QMouseEvent*>(e)->position().toPoint()))
                m_controlName = a->text().remove(QLatin1Char('&'));
        }
    }
    ScheduleSettle();
    return QObject::eventFilter(watched, e);
}

void EditHistory::Settle() {
    if (m_applying) return;
    // While a button is held the drag is not finished; the release schedules another settle, so
    // the whole drag becomes one step.
    if (QGuiApplication::mouseButtons() != Qt::NoButton) return; // the release settles
    // A read or write job fills the stores from its own thread; what it leaves is no edit.
    if (m_dev.Jobs().Busy()) return;
    const ParamStore& live = m_dev.Store();
    const bool open = QApplication::activeModalWidget() || QApplication::activePopupWidget();
    // No difference: nothing is recorded, and the gesture ends unless a dialog or popup is still
    // open.
    if (DiffStores(m_baseline, live).Empty()) {
        if (!open) m_control = nullptr;
        return;
    }
    QString name = m_controlName;
    if (name.isEmpty()) name = PickText(m_hooks.language ? m_hooks.language() : 0, "编辑", "Edit");
    auto* step = new StoreStep(*this, m_baseline, live, name);
    step->m_control = m_control;
    step->m_window = m_window;
    step->m_page = m_page;
    // A gesture with no control cannot merge.
    step->m_mergeable = m_mergeable && m_control;
    step->m_madeAt = m_sinceStep.elapsed();
    // The baseline moves before the push; push's redo then returns at once.
    m_baseline = live;
    if (!open) m_control = nullptr;
    m_stack.push(step);
    emit stepRecorded();
}

void EditHistory::Undo() {
    // Recording a pending change first makes undo remove that change instead of an earlier step.
    Settle();
    m_stack.undo();
}

void EditHistory::Redo() {
    Settle();
    m_stack.redo();
}

int EditHistory::Apply(const ParamStore& target) {
    m_applying = true;
    // m_applying stays set during the sends, so neither the send observer nor the event filter
    // schedules a settle.
    const int sent = SendStoreDifferences(m_dev.Cmd(), m_dev.Store(), target);
    m_baseline = m_dev.Store();
    // A settle queued before or during the sends is dropped.
    m_settle.stop();
    m_applying = false;
    if (m_hooks.refresh) m_hooks.refresh();
    return sent;
}

StoreDifference EditHistory::TouchedItems() const {
    // Every command counts, undone ones above the index included.
    StoreDifference all;
    for (int i = 0; i < m_stack.count(); ++i)
        if (auto* step = dynamic_cast<const StoreStep*>(m_stack.command(i)))
            Unite(all, step->Items());
    return all;
}

void EditHistory::Restart() {
    m_settle.stop();
    // exchange consumes the flag, so only the first Restart after NoteNewLink offers a resend.
    if (std::exchange(m_newLink, false) && m_stack.count() > 0) {
        OfferLostChanges();
        // Only a resend leaves steps in the stack; a No or nothing lost clears it and falls
        // through to the reset.
        if (m_stack.count() > 0) return; // sent again: the steps stay valid
    }
    m_control = nullptr;
    m_baseline = m_dev.Store();
    // With no history there is nothing to announce.
    if (m_stack.count() == 0) return;
    m_stack.clear();
    const int lang = m_hooks.language ? m_hooks.language() : 0;
    if (m_hooks.statusMessage)
        m_hooks.statusMessage(PickText(lang, "设置已重新读取，撤销记录已清空",
                                       "Settings were read again; the undo history was cleared"));
}

void EditHistory::OfferLostChanges() {
    // What the user saw as done but the device does not hold, among what the steps changed.
    const StoreDifference lost = Intersect(DiffStores(m_baseline, m_dev.Store()), TouchedItems());
    if (lost.Empty()) {
        m_stack.clear();
        return;
    }
    QStringList names;
    // Only steps below the index, the ones in effect, are named.
    for (int i = 0; i < m_stack.index(); ++i) {
        auto* step = dynamic_cast<const StoreStep*>(m_stack.command(i));
        if (step && !Intersect(step->Items(), lost).Empty()) names << step->text();
    }
    names.removeDuplicates();
    const int lang = m_hooks.language ? m_hooks.language() : 0;
    const QString list = QStringLiteral("\n- ") + names.join(QStringLiteral("\n- "));
    const QString text =
        PickText(lang, "以下更改没有到达设备：", "These changes did not reach the amplifier:") +
        list + QStringLiteral("\n\n") + PickText(lang, "是否重新发送？", "Send them again?");
    // Without an ask hook the answer is No and the stack is cleared.
    const bool again =
        m_hooks.ask && m_hooks.ask(PickText(lang, "更改未送达", "Changes not sent"), text);
    if (!again) {
        m_stack.clear();
        return;
    }
    // Starting from the device's store keeps every item outside lost as read; only the lost items
    // take their baseline values before Apply sends them.
    ParamStore merged = m_dev.Store();
    CopyStoreItems(merged, m_baseline, lost);
    Apply(merged);
}

} // namespace fenno
