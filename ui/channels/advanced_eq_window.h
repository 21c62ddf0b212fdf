// CAdvEQDlg: the advanced EQ tool window — a second 8-band EQ per output channel, edited on the
// current channel and every channel linked with it.
#pragma once

#include "ui/page/page.h"

#include <QDialog>
#include <vector>

class QCheckBox;
class QPushButton;

namespace fenno {

class CEqEditorGroup;
class COutputPageBar;
class PageContext;

class CAdvEQDlg : public QDialog, public CRefreshable {
    Q_OBJECT
  public:
    static constexpr int kTemplateId = 542;
    static constexpr int kBypassId = 1284;
    static constexpr int kResetId = 1216;

    CAdvEQDlg(PageContext& context, QWidget* parent = nullptr);

    // Opening, re-showing, a channel button and a full read all come here: the channel's
    // block from the store, the bypass box from its host value.
    void RefreshFromStore() override;
    void ApplyLanguage(int language) override;

    void SetChannel(int channel);
    int Channel() const { return m_channel; }

    CEqEditorGroup* Group() const { return m_group; }
    COutputPageBar* Channels() const { return m_channels; }
    QCheckBox* BypassBox() const { return m_bypass; }
    QPushButton* ResetButton() const { return m_reset; }

  private:
    // The current channel and the output channels linked with it, at the moment of the edit.
    std::vector<int> LinkedChannels() const;
    void OnBypassToggled(bool on);
    void OnReset();

    PageContext& m_ctx;
    int m_channel = 0;
    int m_language = 0;
    COutputPageBar* m_channels;
    QCheckBox* m_bypass;
    QPushButton* m_reset;
    CEqEditorGroup* m_group;
};

} // namespace fenno
