// CCompDlg: the compressor page of the output section — one output channel's compressor switch,
// threshold, ratio, attack and release, with the transfer curve.
#pragma once

#include "ui/page/page.h"

#include <QString>
#include <array>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;

namespace fenno {

class CCompressPanelPlus;
class COutputPageBar;
class CXBmpSlider;
class PageContext;

// Edits go to the shown channel's link set at once; what the page shows is read from the stores
// in RefreshFromStore only, so moving one slider never sends another slider's stale position.
class CCompDlg : public CViewPage {
    Q_OBJECT
  public:
    static constexpr int kChannelCaptionId = 1220;
    static constexpr int kChannelListId = 1134;
    static constexpr int kSwitchId = 1045;
    static constexpr int kGraphId = 1125;
    // Threshold, ratio, attack, release.
    static constexpr std::array<int, 4> kSliderIds{1014, 1015, 1016, 1017};
    static constexpr std::array<int, 4> kCaptionIds{1005, 1007, 1006, 1002};
    static constexpr std::array<int, 4> kValueIds{1038, 1039, 1040, 1041};
    // Where the lower segment of the curve bends.
    static constexpr double kKneeDb = -90.0;
    static constexpr double kKneeSlope = 1.0;

    // chosen: the target channel kept between pages (the shell keeps it for the session).
    explicit CCompDlg(PageContext& context, QWidget* parent = nullptr,
                      std::shared_ptr<int> chosen = {});
    ~CCompDlg() override;

    int TemplateId() const override { return kCompressorPage; }
    void RefreshFromStore() override;
    void ApplyLanguage(int language) override;

    // Shows channel ch (0..7), application-wide too, and reloads its values.
    void SetChannel(int ch);
    int Channel() const { return m_channel; }

    QComboBox* ChannelList() const { return m_channelList; }
    QCheckBox* Switch() const { return m_switch; }
    CXBmpSlider* Slider(int i) const { return m_sliders[size_t(i)]; }
    QLabel* Value(int i) const { return m_values[size_t(i)]; }
    QLabel* Caption(int i) const { return m_captions[size_t(i)]; }
    CCompressPanelPlus* Graph() const { return m_graph; }
    COutputPageBar* PageBar() const { return m_bar; }

  protected:
    void wheelEvent(QWheelEvent* event) override;

  private:
    void ApplyTexts();
    void FillChannelList();
    void ShowPosition(int which, int pos);

    void OnSwitch(bool checked);
    void OnSlider(int which, int pos);

    PageContext& m_context;
    int m_channel = 0;
    std::shared_ptr<int> m_chosen;
    int m_language = 0;
    bool m_forwardingWheel = false;

    COutputPageBar* m_bar = nullptr;
    QLabel* m_channelCaption = nullptr;
    QComboBox* m_channelList = nullptr;
    QCheckBox* m_switch = nullptr;
    std::array<QLabel*, 4> m_captions{};
    std::array<CXBmpSlider*, 4> m_sliders{};
    std::array<QLabel*, 4> m_values{};
    CCompressPanelPlus* m_graph = nullptr;
};

} // namespace fenno
