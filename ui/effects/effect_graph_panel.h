// CEchoGraphicPanel and CRevbGraphicPanel: the reflection graphs of the echo and reverb editor,
// on a shared frame (CEffectGraphPanel) that caches its grid and axis labels.
#pragma once

#include "ui/effects/effect_graph_geometry.h"
#include "ui/eq/eq_paint.h"

#include <QWidget>
#include <vector>

namespace fenno {

// Read-only: the host sets the values, the panel draws bars for them. Values are held to their
// slider ranges whatever the host passes.
class CEffectGraphPanel : public QWidget {
    Q_OBJECT
  public:
    EffectGraphGeometry Geometry() const;
    // The bars the panel paints at its current size.
    virtual std::vector<GraphBar> Bars() const = 0;

    QSize sizeHint() const override { return {420, 200}; }
    QSize minimumSizeHint() const override { return {240, 120}; }

  protected:
    CEffectGraphPanel(int spanMs, QWidget* parent);
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Bars changed: repaint and tell assistive tools.
    void ValuesChanged();

  private:
    void PaintFrame(QPainter& p, const EffectGraphGeometry& g) const;

    int m_span;
    mutable eqpaint::StaticLayer m_frame;
};

class CEchoGraphicPanel : public CEffectGraphPanel {
    Q_OBJECT
  public:
    explicit CEchoGraphicPanel(QWidget* parent = nullptr);
    void SetValues(const EchoGraphValues& values);
    const EchoGraphValues& Values() const { return m_values; }
    std::vector<GraphBar> Bars() const override;

  private:
    EchoGraphValues m_values;
};

class CRevbGraphicPanel : public CEffectGraphPanel {
    Q_OBJECT
  public:
    explicit CRevbGraphicPanel(QWidget* parent = nullptr);
    void SetValues(const ReverbGraphValues& values);
    const ReverbGraphValues& Values() const { return m_values; }
    std::vector<GraphBar> Bars() const override;

  private:
    ReverbGraphValues m_values;
};

} // namespace fenno
