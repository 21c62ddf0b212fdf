// CDelayPanel: the delay page's time graph — one row per output channel with a marker that can
// be dragged along the time axis.
#pragma once

#include "ui/channels/delay/delay_graph_geometry.h"
#include "ui/eq/eq_paint.h"

#include <QPixmap>
#include <QWidget>
#include <array>

namespace fenno {

// Shows the times the page gives it and reports drags; it sends nothing itself.
class CDelayPanel : public QWidget {
    Q_OBJECT
  public:
    explicit CDelayPanel(QWidget* parent = nullptr);

    // The row's time in ms, shown as the page passes it (already inside the delay range).
    void SetRowValue(int row, double ms);
    double RowValue(int row) const { return m_ms[size_t(row)]; }
    // A disabled row is drawn dimmed and its marker does not move.
    void SetRowEnabled(int row, bool enabled);
    bool RowEnabled(int row) const { return m_enabled[size_t(row)]; }
    // -1 when no marker is held.
    int DraggedRow() const { return m_dragged; }

    DelayGraphGeometry Geometry() const { return {width(), height()}; }

    QSize sizeHint() const override { return {600, 240}; }
    QSize minimumSizeHint() const override { return {200, 120}; }

  signals:
    // A drag moved row's marker to this delay (tenths of a ms, inside the delay range).
    void delayDragged(int row, int tenths);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    // The grid and its labels: they change only with the size.
    void PaintGrid(QPainter& p) const;
    void DrawRow(QPainter& p, const DelayGraphGeometry& g, int row);

    std::array<double, kDelayRows> m_ms{};
    std::array<bool, kDelayRows> m_enabled{};
    int m_dragged = -1;
    eqpaint::StaticLayer m_grid;
};

} // namespace fenno
