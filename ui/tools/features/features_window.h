// CloudnessDlg: the features tool window — music max bass, automatic SUB decay, automatic music
// input level and the microphone exciter with its two graphs.
#pragma once

#include "ui/page/page.h"

#include <QDialog>
#include <array>

class QCheckBox;
class QGridLayout;
class QGroupBox;
class QLabel;

namespace fenno {

class CExciterEQPanel;
class CExciterPanel;
class CXBmpSlider;
class PageContext;

// Every control sends its parameter the moment it changes; RefreshFromStore is the only place
// the window reads device values. Closing the window destroys it.
class CloudnessDlg : public QDialog, public CRefreshable {
    Q_OBJECT
  public:
    static constexpr int kTemplateId = 515;

    // Exciter rows: module 14, index = row. The level row is hidden: loaded, never sent.
    enum ExciterRow : int {
        kLowFreq,
        kLowGain,
        kMidFreq,
        kMidGain,
        kHighFreq,
        kHighGain,
        kHarmonicGain,
        kHarmony,
        kMix,
        kExciterLevel
    };
    static constexpr int kExciterRows = 10;
    static constexpr std::array<int, kExciterRows> kExciterSliderIds{1043, 1049, 1055, 1056, 1057,
                                                                     1058, 1059, 1060, 1061, 1062};
    static constexpr std::array<int, kExciterRows> kExciterValueIds{1006, 1010, 1012, 1019, 1240,
                                                                    1022, 1023, 1024, 1025, 1026};
    static constexpr std::array<int, kExciterRows> kExciterCaptionIds{1237, 1132, 1138, 1139, 1140,
                                                                      1141, 1142, 1143, 1144, 1145};
    static constexpr int kEqOnId = 1041;
    static constexpr int kExciterOnId = 1040;

    // The other groups' slider rows. The ratio row is hidden.
    enum FeatureRow : int {
        kBassFreq,
        kBassDelay,
        kBassGain,
        kSubLevel,
        kThreshold,
        kRatio,
        kAttack,
        kRelease
    };
    static constexpr int kFeatureRows = 8;
    static constexpr std::array<int, kFeatureRows> kFeatureSliderIds{1046, 1047, 1048, 1050,
                                                                     1051, 1052, 1053, 1054};
    static constexpr std::array<int, kFeatureRows> kFeatureValueIds{1008, 1004, 1009, 1011,
                                                                    1014, 1015, 1016, 1017};
    static constexpr std::array<int, kFeatureRows> kFeatureCaptionIds{1002, 1003, 1131, 1133,
                                                                      1134, 1135, 1136, 1137};
    static constexpr int kSubOnId = 1042;
    static constexpr int kAutoLevelId = 1044;
    static constexpr int kExplanationId = 1021;

    enum Group : int { kMaxBassGroup, kAutoSubGroup, kAutoLevelGroup, kExciterGroup };
    static constexpr int kGroupCount = 4;

    explicit CloudnessDlg(PageContext& context, QWidget* parent = nullptr);
    ~CloudnessDlg() override;

    // Opening, bringing back and a replaced store all come here: ranges first, then every
    // position, switch, text and graph from the store.
    void RefreshFromStore() override;
    void ApplyLanguage(int language) override;

    CXBmpSlider* ExciterSlider(int row) const { return m_exSliders[size_t(row)]; }
    QLabel* ExciterValue(int row) const { return m_exValues[size_t(row)]; }
    QLabel* ExciterCaption(int row) const { return m_exCaptions[size_t(row)]; }
    CXBmpSlider* FeatureSlider(int row) const { return m_sliders[size_t(row)]; }
    QLabel* FeatureValue(int row) const { return m_values[size_t(row)]; }
    QLabel* FeatureCaption(int row) const { return m_captions[size_t(row)]; }
    QCheckBox* EqOnBox() const { return m_eqOn; }
    QCheckBox* ExciterOnBox() const { return m_exciterOn; }
    QCheckBox* SubOnBox() const { return m_subOn; }
    QCheckBox* AutoLevelBox() const { return m_autoLevel; }
    QLabel* Explanation() const { return m_explanation; }
    QGroupBox* GroupBox(int group) const { return m_groups[size_t(group)]; }
    CExciterEQPanel* ExciterEq() const { return m_exciterEq; }
    CExciterPanel* HarmonicsGraph() const { return m_harmonics; }

  protected:
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QGroupBox* BuildMaxBass();
    QGroupBox* BuildAutoSub();
    QGroupBox* BuildAutoLevel();
    QGroupBox* BuildExciter();
    CXBmpSlider* AddRow(QGroupBox* box, QGridLayout* grid, int row, int sliderId, int captionId,
                        int valueId, QLabel*& caption, QLabel*& value);
    void ApplyTexts();
    void SetRanges();
    void UpdateExciterText(int row);
    void UpdateFeatureText(int row);
    // The exciter EQ graph from the six band sliders, the harmonics graph from the three
    // harmonic sliders: positions, already inside their ranges.
    void UpdateExciterEq();
    void UpdateHarmonics();
    void NameExciterEq();
    // Hands a wheel turn to the focused slider of this window; false when there is none.
    bool ForwardWheel(QWheelEvent* event, QWidget* receiver);

    void OnExciterSlider(int row, int pos);
    void OnFeatureSlider(int row, int pos);
    void OnEqOn(bool on);
    void OnExciterOn(bool on);
    void OnSubOn(bool on);
    void OnAutoLevel(bool on);

    PageContext& m_context;
    int m_language = 0;
    bool m_forwardingWheel = false;

    std::array<QGroupBox*, kGroupCount> m_groups{};
    std::array<CXBmpSlider*, kExciterRows> m_exSliders{};
    std::array<QLabel*, kExciterRows> m_exCaptions{};
    std::array<QLabel*, kExciterRows> m_exValues{};
    std::array<CXBmpSlider*, kFeatureRows> m_sliders{};
    std::array<QLabel*, kFeatureRows> m_captions{};
    std::array<QLabel*, kFeatureRows> m_values{};
    QCheckBox* m_eqOn = nullptr;
    QCheckBox* m_exciterOn = nullptr;
    QCheckBox* m_subOn = nullptr;
    QCheckBox* m_autoLevel = nullptr;
    QLabel* m_explanation = nullptr;
    CExciterEQPanel* m_exciterEq = nullptr;
    CExciterPanel* m_harmonics = nullptr;
};

} // namespace fenno
