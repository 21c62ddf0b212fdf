// CDelayDlg: the delay page of the output section — all eight output channels' delay switch,
// mode, split frequency and time, with the draggable time graph.
#pragma once

#include "ui/page/page.h"

#include <array>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QRadioButton;
class QToolButton;

namespace fenno {

class CDelayPanel;
class COutputPageBar;
class CXBmpSlider;
class PageContext;

// Each row sends what the output page's delay group sends for its channel; the row shows what
// the stores hold, read in RefreshFromStore only.
class CDelayDlg : public CViewPage {
    Q_OBJECT
  public:
    static constexpr std::array<int, 8> kSwitchIds{1293, 1294, 1295, 1296, 1297, 1298, 1299, 1300};
    static constexpr std::array<int, 8> kHighFreqIds{1190, 1192, 1194, 1196,
                                                     1198, 1200, 1202, 1204};
    static constexpr std::array<int, 8> kChannelModeIds{1191, 1193, 1195, 1197,
                                                        1199, 1201, 1203, 1205};
    static constexpr std::array<int, 8> kLabelIds{1123, 1124, 1125, 1126, 1131, 1135, 1132, 1136};
    static constexpr std::array<int, 8> kSplitIds{1014, 1015, 1016, 1017, 1018, 1019, 1022, 1023};
    static constexpr std::array<int, 8> kSplitValueIds{1008, 1009, 1010, 1011,
                                                       1012, 1013, 1020, 1021};
    static constexpr std::array<int, 8> kDelayBoxIds{1038, 1039, 1040, 1041,
                                                     1042, 1043, 1044, 1045};
    static constexpr std::array<int, 8> kSpinIds{1242, 1243, 1244, 1245, 1246, 1247, 1248, 1249};
    static constexpr int kGraphId = 1250;

    explicit CDelayDlg(PageContext& context, QWidget* parent = nullptr);
    ~CDelayDlg() override;

    int TemplateId() const override { return kDelayPage; }
    void RefreshFromStore() override;
    void ApplyLanguage(int language) override;

    QCheckBox* Switch(int row) const { return m_switches[size_t(row)]; }
    QRadioButton* ModeRadio(int row, int mode) const {
        return mode == 0 ? m_highFreq[size_t(row)] : m_channelMode[size_t(row)];
    }
    QLabel* RowLabel(int row) const { return m_labels[size_t(row)]; }
    CXBmpSlider* Split(int row) const { return m_splits[size_t(row)]; }
    QLabel* SplitValue(int row) const { return m_splitValues[size_t(row)]; }
    QLineEdit* DelayBox(int row) const { return m_boxes[size_t(row)]; }
    // Step buttons of a row's delay: 0 down, 1 up.
    QToolButton* SpinButton(int row, int up) const { return m_spins[size_t(row)][size_t(up)]; }
    QWidget* Spin(int row) const { return m_spinBoxes[size_t(row)]; }
    CDelayPanel* Graph() const { return m_graph; }
    COutputPageBar* PageBar() const { return m_bar; }

  protected:
    void wheelEvent(QWheelEvent* event) override;

  private:
    void BuildRow(int row, QGridLayout* grid);
    void ApplyTexts();
    void RefreshRow(int row);
    void UpdateEnabling(int row);
    int StoredTenths(int row) const;

    void OnSwitch(int row, bool checked);
    void OnMode(int row, int mode);
    void OnSplit(int row, int pos);
    void OnDelayTenths(int row, int tenths);
    void OnDelayTyped(int row);

    PageContext& m_context;
    int m_language = 0;
    bool m_forwardingWheel = false;

    COutputPageBar* m_bar = nullptr;
    QWidget* m_rows = nullptr;
    std::array<QCheckBox*, 8> m_switches{};
    std::array<QButtonGroup*, 8> m_modeGroups{};
    std::array<QRadioButton*, 8> m_highFreq{};
    std::array<QRadioButton*, 8> m_channelMode{};
    std::array<QLabel*, 8> m_labels{};
    std::array<CXBmpSlider*, 8> m_splits{};
    std::array<QLabel*, 8> m_splitValues{};
    std::array<QLineEdit*, 8> m_boxes{};
    std::array<QWidget*, 8> m_spinBoxes{};
    std::array<std::array<QToolButton*, 2>, 8> m_spins{};
    CDelayPanel* m_graph = nullptr;
};

} // namespace fenno
