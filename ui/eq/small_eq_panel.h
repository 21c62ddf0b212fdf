// CSmallEqPanel: the small read-only preview of a 7-band EQ on the music page.
#pragma once

#include "ui/eq/eq_paint.h"
#include "ui/eq/small_eq_geometry.h"

#include <QColor>
#include <QWidget>
#include <array>

namespace fenno {

// Draws the summed response of seven bands as a 56-point line. It takes no input: hovering only
// frames and greys it, clicks and the wheel pass to the page.
class CSmallEqPanel : public QWidget {
    Q_OBJECT
  public:
    explicit CSmallEqPanel(QWidget* parent = nullptr);

    void SetMargins(SmallEqMargins margins);
    void SetCurveColour(QColor colour);
    QColor CurveColour() const { return m_curveColour; }
    void SetBypassShown(bool shown);
    bool BypassShown() const { return m_bypassShown; }

    // Loads a band from its stored values: kind as given, gain clamped to +-15 dB, frequency to
    // 20..20000 Hz and Q to its kind's range (near-zero values are ignored). Recomputes it.
    void SetBand(int index, int kind, float hz, float gain, float q);
    // Clamped to 20..20000 Hz; 0 is ignored. The band is recomputed by RecomputeBand.
    void SetBandFrequency(int index, float hz);
    // Clamped to -15..+15 dB. The band is recomputed by RecomputeBand.
    void SetBandGain(int index, float db);
    void RecomputeBand(int index);

    // nullptr outside 0..6.
    const EqBand* Band(int index) const;
    // The 56 summed values drawn (each band's value rounded to tenths first).
    std::array<float, kSmallEqPoints> Curve() const;
    bool IsHovered() const { return m_hovered; }
    SmallEqGeometry Geometry() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    void SyncLayout();
    void PaintStatic(QPainter& p, const SmallEqGeometry& g) const;

    std::array<EqBand, kSmallEqBands> m_bands{};
    std::array<std::array<float, kSmallEqPoints>, kSmallEqBands> m_values{};
    SmallEqMargins m_margins;
    QSize m_layoutSize{-1, -1};
    QColor m_curveColour{QColor::fromRgba(eqpaint::kSumCurve)};
    bool m_bypassShown = false;
    bool m_hovered = false;
    mutable eqpaint::StaticLayer m_staticLayer;
};

} // namespace fenno
