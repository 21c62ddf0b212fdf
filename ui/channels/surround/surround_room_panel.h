// CSSVolumePanel: the room drawing of the surround page — grid, listener and eight speakers,
// with the listener and speakers dragged by the mouse.
#pragma once

#include "ui/channels/surround/room_geometry.h"
#include "ui/channels/surround/surround_logic.h"

#include <QPixmap>
#include <QWidget>
#include <array>

namespace fenno {

class CSSVolumePanel : public QWidget {
    Q_OBJECT
  public:
    explicit CSSVolumePanel(QWidget* parent = nullptr);

    // Whole metres; clamped to 1..10 before any mapping.
    void setRoomSize(double width, double length);
    // index 0 is the listener, 1..8 the sources.
    void setPoint(int index, RoomPoint metres);
    RoomPoint point(int index) const;
    QPoint pixelCentre(int index) const;
    RoomGeometry roomGeometry() const;
    bool isDragging() const { return m_dragIndex >= 0; }

  signals:
    // Left button down on a point; then every move while dragging; then the release.
    void pointPicked(int index, double x, double y);
    void pointMoved(int index, double x, double y);
    void dragFinished(int index, double x, double y);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    QSize sizeHint() const override { return {360, 300}; }
    QSize minimumSizeHint() const override { return {200, 180}; }

  private:
    void PlacePoints();
    void PaintBackground(QPainter& p) const;
    void PaintPoints(QPainter& p) const;

    double m_width = 4;
    double m_length = 4;
    std::array<RoomPoint, kSurroundPoints> m_points{};
    std::array<QPoint, kSurroundPoints> m_pixels{};
    int m_dragIndex = -1;
    QPixmap m_background;
    QSize m_backgroundSize;
    double m_backgroundRoom[2] = {0, 0};
};

} // namespace fenno
