// CDialogEfx: the echo and reverb editor — one effect unit's sliders, its reflection graph and
// the EQ that colours it.
#pragma once

#include "protocol/param_address.h"
#include "ui/page/page.h"

#include <array>

class QLabel;
class QPushButton;

namespace fenno {

class CEchoGraphicPanel;
class CEqEditorGroup;
class CRevbGraphicPanel;
class CXBmpSlider;
class PageContext;

// The effect units the page edits.
enum EffectUnit : int { kReverbA = 0, kReverbB = 1, kEchoA = 2, kEchoB = 3 };
inline constexpr int kEffectUnitCount = 4;

inline constexpr bool IsEchoUnit(int unit) {
    return unit == kEchoA || unit == kEchoB;
}
// EqBlock of a unit: reverb A/B 4/5, echo A/B 2/3.
inline constexpr int EffectEqBlock(int unit) {
    return unit == kReverbA ? 4 : unit == kReverbB ? 5 : unit == kEchoA ? 2 : 3;
}

// Every slider move goes straight to the device through the context's setters; positions are
// read from the host values in RefreshFromStore only.
class CDialogEfx : public CViewPage {
    Q_OBJECT
  public:
    // The six slider rows: level, predelay, time, decay ratio, right predelay, right delay.
    enum Row : int { kLevel, kPredelay, kTime, kDecay, kRightPredelay, kRightDelay };
    static constexpr int kRowCount = 6;
    static constexpr int kReverbRows = 3;
    static constexpr std::array<int, kRowCount> kSliderIds{1041, 1042, 1043, 1044, 1045, 1046};
    static constexpr std::array<int, kRowCount> kCaptionIds{1123, 1124, 1125, 1126, 1132, 1134};
    static constexpr std::array<int, kRowCount> kValueIds{1127, 1128, 1129, 1130, 1131, 1133};
    static constexpr int kTitleId = 1258;
    static constexpr int kReverbGraphId = 1047;
    static constexpr int kEchoGraphId = 1285;
    static constexpr int kMusicButtonId = 1068;
    static constexpr int kEqFrameId = 1040;
    // Title pictures by unit: Chinese, English.
    static constexpr std::array<std::array<int, 2>, kEffectUnitCount> kTitleImages{
        {{367, 407}, {393, 408}, {362, 403}, {391, 404}}};

    CDialogEfx(PageContext& context, QWidget* parent = nullptr, int unit = kEchoA);
    ~CDialogEfx() override;

    int TemplateId() const override { return kEfxPage; }
    void RefreshFromStore() override;
    void ApplyLanguage(int language) override;
    bool SupportsEq() const override { return true; }
    bool EqBypass() const override;
    void ToggleEqBypass() override;
    void ResetEq() override;

    // Shows unit 0..3 (reverb A, reverb B, echo A, echo B); other values are ignored.
    void SelectEffectUnit(int unit);
    // Opened with a unit (the music page's effect boxes).
    void OpenWith(int unit) override { SelectEffectUnit(unit); }
    int Unit() const { return m_unit; }

    CXBmpSlider* Slider(int row) const { return m_sliders[size_t(row)]; }
    QLabel* Caption(int row) const { return m_captions[size_t(row)]; }
    QLabel* Value(int row) const { return m_values[size_t(row)]; }
    QLabel* Title() const { return m_title; }
    QPushButton* MusicButton() const { return m_musicButton; }
    CEchoGraphicPanel* EchoGraph() const { return m_echoGraph; }
    CRevbGraphicPanel* ReverbGraph() const { return m_reverbGraph; }
    CEqEditorGroup* EqGroup() const { return m_eq; }

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

  private:
    void ShowUnit();
    void ApplyTexts();
    void UpdateValueText(int row);
    void UpdateGraph();
    double Host(ParamAddress a) const;
    ParamAddress BypassAddress() const;
    int EchoNumber() const { return m_unit - kEchoA; }
    // The stored right-channel percentages, held to the ranges of their operations.
    int StoredRightPredelay() const;
    int StoredRightDelay() const;

    void OnSlider(int row, int pos);

    PageContext& m_context;
    int m_unit = kEchoA;
    int m_language = 0;
    bool m_forwardingWheel = false;

    QLabel* m_title = nullptr;
    QPushButton* m_musicButton = nullptr;
    std::array<CXBmpSlider*, kRowCount> m_sliders{};
    std::array<QLabel*, kRowCount> m_captions{};
    std::array<QLabel*, kRowCount> m_values{};
    CEchoGraphicPanel* m_echoGraph = nullptr;
    CRevbGraphicPanel* m_reverbGraph = nullptr;
    CEqEditorGroup* m_eq = nullptr;
};

} // namespace fenno
