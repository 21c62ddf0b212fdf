// CViewPage and CRefreshable: what the shell asks of the page in the main view and of tool windows.
// Pages get device events as signals of DeviceSignals (ui/page/page_context.h).
#pragma once

#include "ui/page/window_ids.h"

#include <QWidget>
#include <cstdint>

namespace fenno {

// Pages and tool windows that show device values re-read them here; nothing they show is theirs.
class CRefreshable {
  public:
    virtual ~CRefreshable() = default;
    virtual void RefreshFromStore() = 0;
    virtual void ApplyLanguage(int language) = 0;
    // What the opener asked for (a unit, a channel); called when the window is made and each
    // time it is opened again with an argument. kNoWindowArg never arrives here.
    virtual void OpenWith(int /*arg*/) {}
};

// One editor page in the view's page area.
class CViewPage : public QWidget, public CRefreshable {
    Q_OBJECT
  public:
    using QWidget::QWidget;
    virtual int TemplateId() const = 0;

    // The status bar's EQ commands are offered only by pages that edit an EQ.
    virtual bool SupportsEq() const { return false; }
    virtual bool EqBypass() const { return false; }
    // A page whose EQ has no bypass row in the device offers the reset but not the bypass.
    virtual bool SupportsEqBypass() const { return SupportsEq(); }
    virtual void ToggleEqBypass() {}
    // Selected band to none, block back to its defaults, graph and list redrawn.
    virtual void ResetEq() {}
    // The output page shows this channel (0..7) when the Output category is chosen again.
    virtual void ShowOutputChannel(int /*channel*/) {}
};

} // namespace fenno
