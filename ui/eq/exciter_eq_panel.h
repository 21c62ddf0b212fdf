// CExciterEQPanel: the EQ graph of the microphone exciter: three host bands and a host title.
#pragma once

#include "ui/eq/eq_panel.h"

namespace fenno {

// A CEqPanel without an EqBlock: it shows exactly the three bands the host copies in, under a
// title the host sets (drawn last, over the bypass overlay). Copy and paste requests carry
// block -1. While locked it ignores every mouse press and only displays.
class CExciterEQPanel : public CEqPanel {
    Q_OBJECT
  public:
    static constexpr int kBands = 3;

    explicit CExciterEQPanel(QWidget* parent = nullptr);

    // Copies index, kind, frequency, gain, Q and follower links of up to three bands.
    void SetBands(std::span<const EqBand> bands);
    void SetTitle(const QString& title);
    void SetLocked(bool locked) { m_locked = locked; }
    bool IsLocked() const { return m_locked; }

  protected:
    QString Title() const override { return m_title; }
    int ShownBlock() const override { return -1; }
    bool AcceptsPresses() const override { return !m_locked; }

  private:
    QString m_title;
    bool m_locked = false;
};

} // namespace fenno
