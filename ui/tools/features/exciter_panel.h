// CExciterPanel: the graph of the harmonics the microphone exciter adds to the voice.
#pragma once

#include "ui/eq/eq_paint.h"
#include "ui/tools/features/exciter_graph_geometry.h"

#include <QWidget>

namespace fenno {

// Read-only: the host sets the values and the on flag, the panel draws the fundamental and its
// harmonics. Values are held to 0..100 whatever the host passes.
class CExciterPanel : public QWidget {
    Q_OBJECT
  public:
    explicit CExciterPanel(QWidget* parent = nullptr);

    void SetValues(const ExciterGraphValues& values);
    const ExciterGraphValues& Values() const { return m_values; }
    void SetOn(bool on);
    bool IsOn() const { return m_on; }
    // 0 Chinese, 1 English: the name and description for assistive tools.
    void SetLanguage(int language);

    ExciterGraphGeometry Geometry() const { return {width(), height()}; }
    // The bumps the panel paints at its current size.
    std::vector<ExciterCurve> Curves() const { return Geometry().Curves(m_values); }

    QSize sizeHint() const override { return {420, 220}; }
    QSize minimumSizeHint() const override { return {300, 150}; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void PaintGrid(QPainter& p, const ExciterGraphGeometry& g) const;
    void UpdateTexts();

    ExciterGraphValues m_values;
    bool m_on = true;
    int m_language = 0;
    mutable eqpaint::StaticLayer m_grid;
};

} // namespace fenno
