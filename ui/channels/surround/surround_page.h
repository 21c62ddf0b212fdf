// CSSVCDlg: the surround speaker layout page — room, listener and eight speakers, the distance
// level of each speaker, and each output channel's surround volume and locate switch.
#pragma once

#include "protocol/param_store.h"
#include "ui/channels/surround/room_geometry.h"
#include "ui/channels/surround/surround_logic.h"
#include "ui/page/page.h"

#include <QElapsedTimer>
#include <array>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QTimer;

namespace fenno {

class CGdipButton;
class COutputPageBar;
class CSSVolumePanel;
class CSpinButton;
class CXBmpSlider;
class PageContext;

class CSSVCDlg : public CViewPage {
    Q_OBJECT
  public:
    // Per output channel 0..7.
    static constexpr std::array<int, 8> kLocateIds{1231, 1232, 1233, 1234, 1235, 1236, 1240, 1241};
    static constexpr int kFirstRoleLabelId = 1123;
    static constexpr int kFirstVolumeSliderId = 1041;
    static constexpr int kFirstVolumeValueId = 1131;
    static constexpr int kWidthFieldId = 1038;
    static constexpr int kLengthFieldId = 1039;
    static constexpr int kWidthSpinId = 1242;
    static constexpr int kLengthSpinId = 1243;
    static constexpr int kModifyId = 1239;
    static constexpr int kListenerXFieldId = 1230;
    static constexpr int kListenerYFieldId = 1049;
    static constexpr int kListenerXSpinId = 1244;
    static constexpr int kListenerYSpinId = 1245;
    static constexpr int kCenterId = 1238;
    static constexpr int kFirstSourceFieldId = 1050; // X of source 1; Y is the next id
    static constexpr int kFirstSourceSpinId = 1246;
    static constexpr int kResetId = 1216;
    static constexpr int kPanelId = 1237;
    // While dragging, the device hears of the position at most this often.
    static constexpr int kDragSendIntervalMs = 50;

    explicit CSSVCDlg(PageContext& context, QWidget* parent = nullptr);
    ~CSSVCDlg() override;

    int TemplateId() const override { return kSurroundPage; }
    void RefreshFromStore() override;
    void ApplyLanguage(int language) override;

    CSSVolumePanel* Panel() const { return m_panel; }
    COutputPageBar* PageBar() const { return m_bar; }
    QCheckBox* LocateBox(int ch) const { return m_locate[size_t(ch)]; }
    QLabel* RoleLabel(int ch) const { return m_roleLabels[size_t(ch)]; }
    CXBmpSlider* VolumeSlider(int ch) const { return m_volumes[size_t(ch)]; }
    QLabel* VolumeValue(int ch) const { return m_volumeValues[size_t(ch)]; }
    // axis 0 width, 1 length.
    QLineEdit* RoomField(int axis) const { return m_roomFields[size_t(axis)]; }
    CSpinButton* RoomSpin(int axis) const { return m_roomSpins[size_t(axis)]; }
    // row 0 the listener, 1..8 the sources; axis 0 X, 1 Y.
    QLineEdit* PositionField(int row, int axis) const {
        return m_fields[size_t(row)][size_t(axis)];
    }
    CSpinButton* PositionSpin(int row, int axis) const {
        return m_spins[size_t(row)][size_t(axis)];
    }
    CGdipButton* ModifyButton() const { return m_modify; }
    CGdipButton* CenterButton() const { return m_center; }
    CGdipButton* ResetButton() const { return m_reset; }

  protected:
    void wheelEvent(QWheelEvent* event) override;

  private:
    QWidget* BuildVolumes();
    QWidget* BuildRoom();
    QWidget* BuildPositions();
    CGdipButton* MakeCommandButton(int id, QWidget* parent);
    void ApplyTexts();
    void RefreshRoomAndPoints();
    void ShowRoom(RoomSize room);
    void ShowPoint(int row, RoomPoint p, bool spinners);
    RoomSize RoomFromSpinners() const;

    void OnVolume(int ch, int pos);
    void OnLocate(int ch, bool on);
    void OnModify();
    void OnRoomSpin(int axis, int value);
    void ApplyRoom(bool setSpinners);
    void OnPositionSpin(int row, int axis, int value);
    void ApplyRow(int row, bool byEnter);
    void OnCenter();
    void OnReset();
    void OnDragMoved(int index, double x, double y);
    void OnDragFinished(int index, double x, double y);
    void SendPendingDrag();

    // Stores the layout's host values and sends the layout record.
    void CommitLayout(const SurroundLayout& layout);
    // Stores one point and sends the layout, then the levels it changes.
    void CommitPoint(int row, RoomPoint p);
    void SendLevel(int source);

    PageContext& m_context;
    int m_language = 0;
    bool m_forwardingWheel = false;

    COutputPageBar* m_bar = nullptr;
    QLabel* m_title = nullptr;
    QGroupBox* m_volumeGroup = nullptr;
    QGroupBox* m_roomGroup = nullptr;
    QGroupBox* m_positionGroup = nullptr;
    std::array<QCheckBox*, 8> m_locate{};
    std::array<QLabel*, 8> m_roleLabels{};
    std::array<CXBmpSlider*, 8> m_volumes{};
    std::array<QLabel*, 8> m_volumeValues{};
    std::array<QLineEdit*, 2> m_roomFields{};
    std::array<CSpinButton*, 2> m_roomSpins{};
    std::array<QLabel*, 2> m_roomCaptions{};
    QLabel* m_unitNote = nullptr;
    CGdipButton* m_modify = nullptr;
    QLabel* m_listenerCaption = nullptr;
    QLabel* m_sourcesCaption = nullptr;
    std::array<QLabel*, kSurroundSources> m_sourceCaptions{};
    std::array<std::array<QLineEdit*, 2>, kSurroundPoints> m_fields{};
    std::array<std::array<CSpinButton*, 2>, kSurroundPoints> m_spins{};
    CGdipButton* m_center = nullptr;
    CGdipButton* m_reset = nullptr;
    CSSVolumePanel* m_panel = nullptr;

    // The newest dragged position not yet sent, and when the last one went out.
    int m_pendingRow = -1;
    RoomPoint m_pendingPoint;
    QElapsedTimer m_lastDragSend;
    QTimer* m_dragTimer = nullptr;
};

} // namespace fenno
