// CCompressorGroup: the compressor switch and its four sliders (threshold, ratio, attack,
// release) with captions and value texts, as the output and record pages show them.
#pragma once

#include "protocol/channel_logic.h"
#include "protocol/value_convert.h"

#include <QGroupBox>
#include <array>

class QCheckBox;
class QLabel;

namespace fenno {

class CXBmpSlider;
struct ParamStore;

// The caption table reaches the controls inside as if they were the page's own. The group sends
// nothing: the page decides which channels a move or the switch goes to.
class CCompressorGroup : public QGroupBox {
    Q_OBJECT
  public:
    static constexpr int kSwitchId = 1081;
    static constexpr std::array<int, 4> kSliderIds{1015, 1016, 1017, 1018};
    static constexpr std::array<int, 4> kCaptionIds{1005, 1007, 1006, 1002};
    static constexpr std::array<int, 4> kValueIds{1225, 1226, 1227, 1228};

    // Threshold, ratio, attack and release: ranges and where they stand before the first refresh.
    static constexpr std::array<SliderRange, 4> kSliderRanges{kThresholdSlider, kRatioSlider,
                                                              kAttackSlider, kReleaseSlider};
    static constexpr std::array<int, 4> kInitialPositions{0, 10, 1, 100};

    // `sliderMinWidth` and `switchAlignment` follow the page's layout.
    CCompressorGroup(int sliderMinWidth, Qt::Alignment switchAlignment, QWidget* parent);

    QCheckBox* Switch() const { return m_switch; }
    CXBmpSlider* Slider(int i) const { return m_sliders[size_t(i)]; }
    QLabel* Caption(int i) const { return m_captions[size_t(i)]; }
    QLabel* Value(int i) const { return m_values[size_t(i)]; }

    // Built-in captions; the page's caption table may replace them afterwards.
    void SetBuiltInTexts(int language);
    // Names for assistive tools follow the captions as finally shown.
    void NameSliders();
    // Shows compressor `channel` of the store; `switchOn` without a toggle signal.
    void ShowStore(const ParamStore& store, int channel, bool switchOn);
    // The value text of slider `which` at `pos`: dB, ratio or milliseconds.
    static QString ValueText(int which, int pos);
    // What to send for `channel` when slider `which` moved to `pos`.
    static CompressorValues ValuesFor(const ParamStore& store, int channel, int which, int pos);

  signals:
    // A user move of slider `which`; its value text already shows `pos`.
    void sliderMoved(int which, int pos);
    void switchToggled(bool on);

  private:
    QCheckBox* m_switch = nullptr;
    std::array<CXBmpSlider*, 4> m_sliders{};
    std::array<QLabel*, 4> m_captions{};
    std::array<QLabel*, 4> m_values{};
};

} // namespace fenno
