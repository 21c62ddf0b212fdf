// CompareSlots: the A and B settings of the Compare panel.
//
// The active slot is what the device and the stores hold; edits go there. Switching keeps the
// active slot's settings and sends the device only what differs from the other's. A switch is a
// step of the edit history, so undo never applies a step of one slot over the other.
#pragma once

#include "protocol/param_store.h"

#include <QObject>
#include <array>

namespace fenno {

class Device;
class EditHistory;

class CompareSlots : public QObject {
    Q_OBJECT
  public:
    CompareSlots(Device& dev, EditHistory& history, QObject* parent = nullptr);

    int Active() const { return m_active; }
    // Both slots hold the stores (after a read, a mode load or a file load); A is active.
    void Restart();
    // Makes `slot` active as a step of the history; nothing happens when it is active already.
    void Select(int slot);
    // Copies one slot over the other; copying over the active one sends the differences.
    void Copy(int from, int to);
    // The slot's settings as they are now (the active one is the stores).
    const ParamStore& Slot(int slot) const;
    // Items sent by the last switch.
    int LastSent() const { return m_lastSent; }

    // The switch itself, for the history's step: no step is recorded.
    void Activate(int slot);

  signals:
    void changed();

  private:
    Device& m_dev;
    EditHistory& m_history;
    std::array<ParamStore, 2> m_slots;
    int m_active = 0;
    int m_lastSent = 0;
};

} // namespace fenno
