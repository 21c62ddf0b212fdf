// CCompressPanelPlus: the compressor page's graph of the static transfer curve.
#pragma once

#include "ui/channels/compressor/compressor_curve_geometry.h"
#include "ui/eq/eq_paint.h"

#include <QPixmap>
#include <QWidget>

namespace fenno {

// Draws what it is given and nothing else: the page sets threshold, ratio and the enabled flag.
class CCompressPanelPlus : public QWidget {
    Q_OBJECT
  public:
    explicit CCompressPanelPlus(QWidget* parent = nullptr);

    void SetThreshold(double db);
    void SetInverseRatio(double inverse);
    void SetKnee(double db, double slope);
    // While disabled the graph carries the "OFF" overlay.
    void SetEnabledFlag(bool enabled);

    const CurveParams& Params() const { return m_params; }
    bool EnabledFlag() const { return m_enabled; }
    CompressorCurveGeometry Geometry() const { return {width(), height()}; }

    QSize sizeHint() const override { return {420, 260}; }
    QSize minimumSizeHint() const override { return {160, 120}; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    // The grid and its labels: they change only with the size.
    void PaintGrid(QPainter& p) const;

    CurveParams m_params;
    bool m_enabled = false;
    eqpaint::StaticLayer m_grid;
};

} // namespace fenno
