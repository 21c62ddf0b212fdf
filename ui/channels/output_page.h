// CDialogOutput: the output and crossover page — one current output channel's levels, delay,
// compressor and EQ, plus mute, phase and speaker role of all eight channels.
#pragma once

#include "protocol/channel_logic.h"
#include "protocol/param_address.h"
#include "ui/channels/compressor_group.h"
#include "ui/page/page.h"

#include <array>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QRadioButton;

namespace fenno {

class CEqEditorGroup;
class COutputPageBar;
class CXBmpSlider;
class PageContext;

// Every edit goes straight to the device through the context's setters; the page reads what it
// shows from the stores in RefreshFromStore and nowhere else.
class CDialogOutput : public CViewPage {
    Q_OBJECT
  public:
    // Control ids of the page's own controls.
    static constexpr std::array<int, 4> kLevelSliderIds{1041, 1042, 1043, 1044};
    static constexpr std::array<int, 4> kLevelCaptionIds{1123, 1124, 1125, 1126};
    static constexpr std::array<int, 4> kLevelValueIds{1127, 1128, 1129, 1130};
    // Mute ids skip 1046, so index them by channel 0..7 rather than computing them from the first
    // id. 1041–1045 and 1123–1130 also serve as ids on the record page, so these ids are unique
    // only within one page.
    static constexpr std::array<int, 8> kMuteIds{1045, 1047, 1048, 1049, 1050, 1051, 1052, 1053};
    static constexpr std::array<int, 8> kPhaseIds{1054, 1055, 1056, 1057, 1058, 1059, 1060, 1061};
    static constexpr std::array<int, 8> kRoleIds{1217, 1218, 1219, 1220, 1221, 1222, 1223, 1224};
    // Three link boxes, addressed as pair 0..2 by LinkBox and OnLink.
    static constexpr std::array<int, 3> kLinkIds{1062, 1064, 1068};
    static constexpr int kDelaySwitchId = 1293;
    static constexpr int kHighFreqDelayId = 1190;
    static constexpr int kChannelDelayId = 1191;
    static constexpr int kSplitSliderId = 1014;
    static constexpr int kSplitValueId = 1008;
    static constexpr int kDelaySliderId = 1019;
    static constexpr int kDelayValueId = 1038;
    static constexpr int kInfoMsPerChannel = 1000;

    explicit CDialogOutput(PageContext& context, QWidget* parent = nullptr);
    ~CDialogOutput() override;

    int TemplateId() const override { return kOutputPage; }
    void RefreshFromStore() override;
    void ApplyLanguage(int language) override;
    bool SupportsEq() const override { return true; }
    bool EqBypass() const override;
    void ToggleEqBypass() override;
    void ResetEq() override;
    // The view's channel request takes the same path as SetChannel, so it also changes the current
    // channel application-wide.
    void ShowOutputChannel(int channel) override { SetChannel(channel); }

    // Makes channel ch (0..7) current, application-wide too, and reloads the page.
    void SetChannel(int ch);
    int Channel() const { return m_channel; }

    // These accessors index fixed arrays without a check. i must be 0..3 for levels, ch 0..7 for
    // mute, phase and role, pair 0..2 for links, and mode 0..1 for the delay radios.
    CXBmpSlider* LevelSlider(int i) const { return m_levels[i]; }
    QLabel* LevelValue(int i) const { return m_levelValues[i]; }
    QCheckBox* MuteBox(int ch) const { return m_mutes[ch]; }
    QCheckBox* PhaseBox(int ch) const { return m_phases[ch]; }
    QComboBox* RoleSelector(int ch) const { return m_roles[ch]; }
    QCheckBox* LinkBox(int pair) const { return m_links[pair]; }
    QCheckBox* DelaySwitch() const { return m_delaySwitch; }
    QRadioButton* DelayModeRadio(int mode) const { return m_delayModes[mode]; }
    CXBmpSlider* SplitSlider() const { return m_split; }
    QLabel* SplitValue() const { return m_splitValue; }
    CXBmpSlider* DelaySlider() const { return m_delay; }
    QLabel* DelayValue() const { return m_delayValue; }
    // These reach through m_compGroup, so they can be used only after the page has created the
    // group.
    QCheckBox* CompressorSwitch() const { return m_compGroup->Switch(); }
    CXBmpSlider* CompressorSlider(int i) const { return m_compGroup->Slider(i); }
    QLabel* CompressorValue(int i) const { return m_compGroup->Value(i); }
    CEqEditorGroup* EqGroup() const { return m_eq; }
    COutputPageBar* PageBar() const { return m_bar; }
    QLabel* Title() const { return m_title; }

  protected:
    void wheelEvent(QWheelEvent* event) override;

  private:
    QWidget* BuildLevels();
    QWidget* BuildChannels();
    QWidget* BuildDelay();
    CXBmpSlider* MakeSlider(int id, int min, int max, QWidget* parent);

    void ApplyTexts();
    void ReloadEq();
    void RefreshDelay();
    void UpdateDelayEnabling();
    std::vector<int> LinkedChannels() const;
    // Reads one stored value by its module and index address.
    double Host(ParamAddress a) const;

    void OnLevel(int which, int pos);
    void OnMute(int ch, bool checked);
    void OnPhase(int ch, bool checked);
    void OnRole(int ch, int index);
    void OnLink(int pair, bool checked);
    void OnDelaySwitch(bool checked);
    void OnDelayMode(int mode);
    void OnSplit(int pos);
    void OnDelayTime(int pos);
    void OnCompressorSwitch(bool checked);
    void OnCompressor(int which, int pos);

    // Held by reference, so the context must outlive the page.
    PageContext& m_context;
    // The current output channel, 0..7 as SetChannel takes it. It starts at channel 0.
    int m_channel = 0;
    int m_language = 0;
    // Passed to the wheel forwarder in the same way as the record page's flag of the same name.
    bool m_forwardingWheel = false;

    COutputPageBar* m_bar = nullptr;
    QLabel* m_title = nullptr;
    QGroupBox* m_levelGroup = nullptr;
    QGroupBox* m_channelGroup = nullptr;
    QGroupBox* m_delayGroup = nullptr;
    CCompressorGroup* m_compGroup = nullptr;
    // Every widget pointer is null until the page builds its controls. Slot i in these arrays
    // corresponds to entry i of the matching id array above.
    std::array<CXBmpSlider*, 4> m_levels{};
    std::array<QLabel*, 4> m_levelCaptions{};
    std::array<QLabel*, 4> m_levelValues{};
    std::array<QLabel*, 8> m_channelHeads{};
    std::array<QCheckBox*, 8> m_mutes{};
    std::array<QCheckBox*, 8> m_phases{};
    std::array<QComboBox*, 8> m_roles{};
    // One box per link pair, the same three pairs LinkBox addresses.
    std::array<QCheckBox*, 3> m_links{};
    QCheckBox* m_delaySwitch = nullptr;
    QButtonGroup* m_delayModeGroup = nullptr;
    // Exactly two delay-mode radios, grouped together by m_delayModeGroup.
    std::array<QRadioButton*, 2> m_delayModes{};
    CXBmpSlider* m_split = nullptr;
    QLabel* m_splitValue = nullptr;
    CXBmpSlider* m_delay = nullptr;
    QLabel* m_delayValue = nullptr;
    QLabel* m_splitCaption = nullptr;
    QLabel* m_delayCaption = nullptr;
    // EQ editor for the current channel, which ReloadEq and ResetEq act on.
    CEqEditorGroup* m_eq = nullptr;
};

} // namespace fenno
