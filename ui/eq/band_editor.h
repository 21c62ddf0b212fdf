// CBandEditor and CCrossoverSelector: the editor of the selected EQ band, and the crossover
// family drop-down the output page shows beside it.
#pragma once

#include "eq/eq_band.h"

#include <QGroupBox>
#include <QWidget>
#include <array>

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace fenno {

class CXBmpSlider;

// Band number, five type buttons and three vertical sliders with their value fields. Like the
// band list it never writes a band: moving a slider or pressing Enter in a field reports the
// three values, a type button reports the type, and the host answers with Show.
class CBandEditor : public QGroupBox {
    Q_OBJECT
  public:
    static constexpr int kGroupId = 1199;
    static constexpr int kFreqGroupId = 1200;
    static constexpr int kGainGroupId = 1201;
    static constexpr int kQGroupId = 1202;
    static constexpr int kBandNumberId = 1203;
    static constexpr int kFirstTypeButtonId = 1204; // PEQ; LP, HP, LS, HS follow
    static constexpr int kGainSliderId = 1209;
    static constexpr int kFreqSliderId = 1210;
    static constexpr int kQSliderId = 1211;
    static constexpr int kGainFieldId = 1212;
    static constexpr int kFreqFieldId = 1213;
    static constexpr int kQFieldId = 1214;

    explicit CBandEditor(QWidget* parent = nullptr);

    // Shows band `bandIndex` without reporting anything. The type shown is `listKind` (0..5;
    // OFF checks no button), by default the simple type of the band's own kind.
    void Show(int bandIndex, const EqBand& band);
    void Show(int bandIndex, const EqBand& band, int listKind);
    int BandIndex() const { return m_bandIndex; }
    int ShownKind() const { return m_kind; }

    // Reads the three fields and reports them, as Enter in a field does.
    void Apply();

    // Captions and accessible names; 0 Chinese, 1 English.
    void ApplyLanguage(int language);
    int Language() const { return m_language; }

    CXBmpSlider* GainSlider() const { return m_gainSlider; }
    CXBmpSlider* FreqSlider() const { return m_freqSlider; }
    CXBmpSlider* QSlider() const { return m_qSlider; }
    QLineEdit* GainField() const { return m_gainField; }
    QLineEdit* FreqField() const { return m_freqField; }
    QLineEdit* QField() const { return m_qField; }
    QLabel* BandNumber() const { return m_bandNumber; }
    // kind 1..5; nullptr otherwise.
    QPushButton* TypeButton(int kind) const;

  signals:
    // Gain within ±15 dB, frequency within 20..20000 Hz, Q within 0..30 (0: leave the Q).
    void Applied(double gain, double freq, double q);
    // A type button was pressed (1..5), also the one already shown.
    void TypeChosen(int kind);

  private:
    CXBmpSlider* MakeSlider(int id, QWidget* parent);
    void OnSliderMoved(int id, int pos);
    void OnTypeToggled(int kind, bool checked);
    void OnTypeClicked(int kind);
    bool GainEnabled() const;

    int m_language = 0;
    int m_bandIndex = -1;
    int m_kind = 1;
    bool m_pressedWasChecked = false;

    QLabel* m_bandNumber = nullptr;
    QButtonGroup* m_typeGroup = nullptr;
    std::array<QPushButton*, 5> m_typeButtons{};
    QGroupBox* m_freqGroup = nullptr;
    QGroupBox* m_gainGroup = nullptr;
    QGroupBox* m_qGroup = nullptr;
    CXBmpSlider* m_gainSlider = nullptr;
    CXBmpSlider* m_freqSlider = nullptr;
    CXBmpSlider* m_qSlider = nullptr;
    QLineEdit* m_gainField = nullptr;
    QLineEdit* m_freqField = nullptr;
    QLineEdit* m_qField = nullptr;
};

// "Type" label and the eleven crossover families, shown only for an output channel's
// crossover band.
class CCrossoverSelector : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kLabelId = 1215;
    static constexpr int kComboId = 1134;
    static constexpr int kFamilyCount = 11;

    explicit CCrossoverSelector(QWidget* parent = nullptr);

    // Shows the selector with `family` (CrossoverCode 0..10; others show 0) chosen, without
    // reporting it. Hidden with hide().
    void ShowFamily(int family);
    int Family() const;

    void ApplyLanguage(int language);

    QComboBox* Combo() const { return m_combo; }
    QLabel* Label() const { return m_label; }

  signals:
    // The user chose a family (CrossoverCode 0..10).
    void FamilyChosen(int code);

  private:
    QLabel* m_label = nullptr;
    QComboBox* m_combo = nullptr;
};

} // namespace fenno
