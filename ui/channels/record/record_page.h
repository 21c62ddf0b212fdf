// CDialogRec: the record output page — the record mix levels, its compressor and the record EQ.
#pragma once

#include "ui/channels/compressor_group.h"
#include "ui/page/page.h"

#include <array>

class QCheckBox;
class QGroupBox;
class QLabel;

namespace fenno {

class CEqEditorGroup;
class COutputPageBar;
class CXBmpSlider;
class PageContext;

// One fixed channel (module 13, compressor channel 8, EQ block 15). Every edit goes straight to
// the device; RefreshFromStore is the only place the page reads device values.
//
// The record EQ is kept on the PC only: the device has no coefficient rows for it, and the rows
// its block names (module 13 from index 0) hold the record levels and compressor, so sending a
// band there would overwrite the record mix.
class CDialogRec : public CViewPage {
    Q_OBJECT
  public:
    // Direct, reverb, echo, music, then the record level.
    static constexpr std::array<int, 5> kLevelSliderIds{1041, 1042, 1043, 1044, 1045};
    static constexpr std::array<int, 5> kLevelCaptionIds{1123, 1124, 1125, 1126, 1132};
    static constexpr std::array<int, 5> kLevelValueIds{1127, 1128, 1129, 1130, 1131};
    static constexpr int kRecordBands = 5;

    explicit CDialogRec(PageContext& context, QWidget* parent = nullptr);
    ~CDialogRec() override;

    int TemplateId() const override { return kRecordPage; }
    void RefreshFromStore() override;
    void ApplyLanguage(int language) override;
    // Module 13 has no bypass row: the status bar offers the EQ reset only.
    bool SupportsEq() const override { return true; }
    bool SupportsEqBypass() const override { return false; }
    void ResetEq() override;

    CXBmpSlider* LevelSlider(int i) const { return m_levels[i]; }
    QLabel* LevelValue(int i) const { return m_levelValues[i]; }
    QCheckBox* CompressorSwitch() const { return m_compGroup->Switch(); }
    CXBmpSlider* CompressorSlider(int i) const { return m_compGroup->Slider(i); }
    QLabel* CompressorValue(int i) const { return m_compGroup->Value(i); }
    CEqEditorGroup* EqGroup() const { return m_eq; }
    COutputPageBar* PageBar() const { return m_bar; }
    QLabel* EqNote() const { return m_eqNote; }

  protected:
    void wheelEvent(QWheelEvent* event) override;

  private:
    QWidget* BuildLevels();
    CXBmpSlider* MakeSlider(int id, int min, int max, QWidget* parent);
    void ApplyTexts();
    double Host(int module, int index) const;

    void OnLevel(int which, int pos);
    void OnCompressorSwitch(bool checked);
    void OnCompressor(int which, int pos);
    void KeepBand(int band);
    void ShowKeptBands();
    void PasteOnto(int source);

    PageContext& m_context;
    int m_language = 0;
    bool m_forwardingWheel = false;

    COutputPageBar* m_bar = nullptr;
    QLabel* m_title = nullptr;
    QGroupBox* m_levelGroup = nullptr;
    CCompressorGroup* m_compGroup = nullptr;
    QGroupBox* m_eqGroupBox = nullptr;
    std::array<CXBmpSlider*, 5> m_levels{};
    std::array<QLabel*, 5> m_levelCaptions{};
    std::array<QLabel*, 5> m_levelValues{};
    CEqEditorGroup* m_eq = nullptr;
    QLabel* m_eqNote = nullptr;
};

} // namespace fenno
