// Drawing pieces shared by the EQ graph panels: colours, fonts, crisp grid lines, splines,
// the overlay text and the cached static layer.
#pragma once

#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QPixmap>
#include <QPointF>
#include <QSize>
#include <QString>
#include <functional>
#include <span>

class QPainter;
class QRect;

namespace fenno::eqpaint {

inline constexpr QRgb kBackground = 0xFF141414;
inline constexpr QRgb kGridLine = 0xFF404040;
inline constexpr QRgb kAxisText = 0xFF808080;
inline constexpr QRgb kTitleText = 0xFFFFFF00;
inline constexpr QRgb kSumCurve = 0xFF00C8FF;
inline constexpr QRgb kMeasurementCurve = 0xFF9A9A9A;
inline constexpr QRgb kTargetCurve = 0xFFE0E0E0;
inline constexpr QRgb kPredictedCurve = 0xFFFF9A2E;

// Colour of band `index`; the table repeats past its end.
QColor BandColour(int index);

// Fonts by family and size; families that are not installed fall back to a similar face.
QFont PointFont(const char* family, double points);
QFont PixelFont(const char* family, int pixels);

// One-pixel lines as filled rectangles on whole logical pixels, so they stay sharp at any
// device pixel ratio instead of blurring over two rows.
void HLine(QPainter& p, int x1, int x2, int y, QColor colour);
void VLine(QPainter& p, int x, int y1, int y2, QColor colour);

// Smooth path through the points (a cardinal spline: tension 0 gives straight segments).
QPainterPath CardinalSpline(std::span<const QPointF> pts, double tension, bool closed);

// Large text centred in the client area (the bypass overlays).
void CentredOverlay(QPainter& p, const QRect& client, const QString& text, const QFont& font);

// The part of a panel that changes only with its size: painted once into a pixmap at the
// screen's pixel ratio and reused until the size or ratio changes.
class StaticLayer {
  public:
    using Painter = std::function<void(QPainter&)>;
    const QPixmap& Get(QSize size, qreal dpr, const Painter& paint);
    void Invalidate() { m_pixmap = QPixmap(); }

  private:
    QPixmap m_pixmap;
    QSize m_size;
    qreal m_dpr = 0;
};

} // namespace fenno::eqpaint
