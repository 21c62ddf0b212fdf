// CAutoEqDialog: the automatic EQ of one block, previewed on its own graph before anything is
// sent. Apply hands the fitted bands to the host, which sends them to the block's link set.
#pragma once

#include "measure/auto_eq.h"

#include <QDialog>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace fenno {

class CEqPanel;
struct ParamStore;

class CAutoEqDialog : public QDialog {
    Q_OBJECT
  public:
    // `measurement` as loaded (not smoothed); `house` is offered as a target when not empty.
    CAutoEqDialog(int block, const ParamStore& store, Curve measurement, AutoEqOptions options,
                  int language, QWidget* parent = nullptr);
    ~CAutoEqDialog() override;

    // The options as the controls set them now.
    AutoEqOptions Options() const;
    // Fits with the current options and shows the result on the dialog's graph; sends nothing.
    void Preview();
    // The last preview, if any.
    const std::optional<AutoEqResult>& Result() const { return m_result; }

    QSpinBox* LowHz() const { return m_low; }
    QSpinBox* HighHz() const { return m_high; }
    QSpinBox* Bands() const { return m_bands; }
    QDoubleSpinBox* MaxBoost() const { return m_boost; }
    QComboBox* TargetKind() const { return m_target; }
    QDoubleSpinBox* Tilt() const { return m_tilt; }
    QCheckBox* Shelves() const { return m_shelves; }
    QPushButton* PreviewButton() const { return m_preview; }
    QPushButton* ApplyButton() const { return m_apply; }
    CEqPanel* Graph() const { return m_graph; }
    QLabel* Summary() const { return m_summary; }

  signals:
    // Apply: every free band of the block (fitted ones, then flat ones), with the options used.
    void Applied(const std::vector<BandSetting>& bands, const AutoEqOptions& options);

  private:
    void OnApply();
    void ApplyTexts();
    void ShowOnGraph();
    void Invalidate();

    int m_block;
    const ParamStore& m_store;
    Curve m_measurement;
    Curve m_house;
    int m_language;
    std::optional<AutoEqResult> m_result;

    QSpinBox* m_low;
    QSpinBox* m_high;
    QSpinBox* m_bands;
    QDoubleSpinBox* m_boost;
    QComboBox* m_target;
    QDoubleSpinBox* m_tilt;
    QCheckBox* m_shelves;
    QPushButton* m_preview;
    QPushButton* m_apply;
    QPushButton* m_cancel;
    QLabel* m_summary;
    CEqPanel* m_graph;
    std::vector<class QLabel*> m_captions;
};

} // namespace fenno
