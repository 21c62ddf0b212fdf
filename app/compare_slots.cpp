/*
 * Keeps the Compare panel's two slots: the active one is always read from the device's stores, the
 * other is a saved copy. Select records a SwitchStep on the edit history; that step's redo and
 * undo call Activate, which saves the stores into the slot being left and applies the other
 * through the history.
 */
#include "app/compare_slots.h"

#include "app/edit_history.h"
#include "protocol/device.h"
#include "protocol/store_transfer.h"
#include "ui/controls/page_widgets.h"

#include <QUndoCommand>

namespace fenno {
namespace {

class SwitchStep : public QUndoCommand {
  public:
    // The caption names both slots by letter, so from 0 and to 1 gives "Compare A → B".
    SwitchStep(CompareSlots& compare, int from, int to, int language)
        : QUndoCommand(PickText(language, "对比 %1 → %2", "Compare %1 → %2")
                           .arg(QChar(u'A' + from))
                           .arg(QChar(u'A' + to))),
          m_slots(compare), m_from(from), m_to(to) {}
    void undo() override { m_slots.Activate(m_from); }
    void redo() override { m_slots.Activate(m_to); }

  private:
    CompareSlots& m_slots;
    int m_from, m_to;
};

} // namespace

CompareSlots::CompareSlots(Device& dev, EditHistory& history, QObject* parent)
    : QObject(parent), m_dev(dev), m_history(history) {
    Restart();
}

void CompareSlots::Restart() {
    m_slots[0] = m_slots[1] = m_dev.Store();
    m_active = 0;
    emit changed();
}

// The active slot's array entry goes stale as edits arrive, so the stores answer for it; slot & 1
// folds any index to 0 or 1, e.g. 3 reads B.
const ParamStore& CompareSlots::Slot(int slot) const {
    return slot == m_active ? m_dev.Store() : m_slots[size_t(slot & 1)];
}

void CompareSlots::Select(int slot) {
    slot &= 1;
    // Reselecting the active slot records no step and only repaints.
    if (slot == m_active) {
        emit changed(); // a checkable button unchecked by a click is checked again
        return;
    }
    m_history.Settle();
    m_history.Stack().push(new SwitchStep(*this, m_active, slot, m_history.Language()));
}

void CompareSlots::Activate(int slot) {
    slot &= 1;
    if (slot != m_active) {
        m_slots[size_t(m_active)] = m_dev.Store();
        m_active = slot;
        // Apply's return value is kept as the count that LastSent reports.
        m_lastSent = m_history.Apply(m_slots[size_t(slot)]);
    }
    emit changed();
}

void CompareSlots::Copy(int from, int to) {
    from &= 1;
    to &= 1;
    if (from == to) return;
    m_history.Settle();
    const ParamStore source = Slot(from);
    if (to == m_active) {
        // Recorded as an ordinary edit, named after the menu entry that asked for it.
        SendStoreDifferences(m_dev.Cmd(), m_dev.Store(), source);
        m_history.Settle();
        m_history.Apply(m_dev.Store()); // only to let every window re-read
    } else {
        // Copying onto the inactive slot sends nothing to the device and records no history step.
        m_slots[size_t(to)] = source;
    }
    emit changed();
}

} // namespace fenno
