// CSetDlg: the machine settings dialog — start and maximum volumes, save mode, panel lock,
// power-on mode, HDMI mute and surround routing — edited on a working copy sent by Apply.
#pragma once

#include "protocol/device_state.h"
#include "ui/page/page.h"

#include <QDialog>
#include <array>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QWheelEvent;

namespace fenno {

class CXBmpSlider;
class PageContext;

using MachineSettingsRecord = std::array<uint8_t, kMachineSettingsSize>;

class CSetDlg : public QDialog, public CRefreshable {
    Q_OBJECT
  public:
    static constexpr int kTemplateId = 335;
    // Volume side: 0 microphone, 1 music.
    static constexpr int kMic = 0, kMusic = 1;

    CSetDlg(PageContext& context, QWidget* parent = nullptr);

    // The working copy starts again from the device's settings: on opening and every refresh.
    void RefreshFromStore() override;
    void ApplyLanguage(int language) override;

    const MachineSettingsRecord& WorkingCopy() const { return m_work; }

    CXBmpSlider* StartSlider(int side) const { return m_start[size_t(side)]; }
    CXBmpSlider* MaxSlider(int side) const { return m_max[size_t(side)]; }
    QCheckBox* EnableBox(int side) const { return m_enable[size_t(side)]; }
    QLabel* StartText(int side) const { return m_startText[size_t(side)]; }
    QLabel* MaxText(int side) const { return m_maxText[size_t(side)]; }
    QRadioButton* SaveModeRadio(int mode) const { return m_saveMode[size_t(mode)]; }
    QRadioButton* RouteRadio(int route) const { return m_route[size_t(route)]; }
    QCheckBox* PanelLockBox() const { return m_panelLock; }
    QCheckBox* HdmiMuteBox() const { return m_hdmiMute; }
    QGroupBox* HdmiGroup() const { return m_hdmiGroup; }
    QComboBox* PowerOnMode() const { return m_powerOn; }
    QPushButton* FactoryButton(int mode) const { return m_factory[size_t(mode)]; }
    QPushButton* ApplyButton() const { return m_apply; }
    QPushButton* CancelButton() const { return m_cancel; }
    QPushButton* AutoSubButton() const { return m_autoSub; }

  signals:
    // The settings went to the device: the ribbon re-reads its levels, which Apply has already
    // brought under the new maxima.
    void machineSettingsApplied();
    // M1..M4 pressed while connected: restore that stored mode (0..3) to its factory content.
    void restoreFactoryModeRequested(int mode);
    // The automatic SUB decay dialog is asked for.
    void autoSubRequested();

  protected:
    void wheelEvent(QWheelEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void ShowWorkingCopy();
    void ShowStart(int side);
    void ShowFactoryButtons();
    void OnStart(int side, int position);
    void OnMax(int side, int position);
    void OnEnable(int side, bool on);
    void OnRoute(int route);
    void OnApply();
    void OnFactory(int mode);
    QString InvalidText() const;

    PageContext& m_ctx;
    int m_language = 0;
    bool m_forwardingWheel = false;
    MachineSettingsRecord m_work{};

    std::array<QLabel*, 2> m_startLabel{}, m_maxLabel{}, m_startText{}, m_maxText{};
    std::array<CXBmpSlider*, 2> m_start{}, m_max{};
    std::array<QCheckBox*, 2> m_enable{};
    QGroupBox* m_volumeGroup;
    QGroupBox* m_saveGroup;
    QLabel* m_saveLabel;
    std::array<QRadioButton*, 2> m_saveMode{};
    QButtonGroup* m_saveButtons;
    QGroupBox* m_lockGroup;
    QCheckBox* m_panelLock;
    QGroupBox* m_powerGroup;
    QLabel* m_powerLabel;
    QComboBox* m_powerOn;
    QGroupBox* m_routeGroup;
    std::array<QRadioButton*, 3> m_route{};
    QButtonGroup* m_routeButtons;
    QGroupBox* m_hdmiGroup;
    QCheckBox* m_hdmiMute;
    QGroupBox* m_factoryGroup;
    std::array<QPushButton*, 4> m_factory{};
    QPushButton* m_apply;
    QPushButton* m_autoSub = nullptr;
    QPushButton* m_cancel;
};

} // namespace fenno
