/*
 * Shared Qt drawing helpers for the EQ panels: a repeating band colour table, font builders,
 * one-pixel lines filled as rectangles, a cardinal-spline path builder and centred overlay text.
 * StaticLayer is a pixmap cache that reruns its painter callback only when the pixmap is null or
 * the size or pixel ratio has changed.
 */
#include "ui/eq/eq_paint.h"

#include <QPainter>
#include <QRect>
#include <array>

namespace fenno::eqpaint {
namespace {

constexpr std::array<QRgb, 23> kBandColours{
    0xFFFA64B4, 0xFFFF50FF, 0xFF5050FF, 0xFF50FF64, 0xFFFFFF64, 0xFFFF6464, 0xFFFFB414, 0xFFFF64B4,
    0xFFB464FF, 0xFF8CB4FF, 0xFF14B4FF, 0xFF50FFFF, 0xFF28FFA0, 0xFF145AFA, 0xFF50FFFF, 0xFFFFFF14,
    0xFF5064FF, 0xFF14FF50, 0xFF50FF28, 0xFFB4FF14, 0xFFFF50FF, 0xFF5078FA, 0xFFFAFAFA,
};

} // namespace

QColor BandColour(int index) {
    const int n = static_cast<int>(kBandColours.size());
    // The double modulo keeps negative indices in range: with 23 entries, index -1 gives (-1 + 23)
    // % 23 = 22, the last colour, and index 25 gives 2.
    return QColor::fromRgba(kBandColours[((index % n) + n) % n]);
}

QFont PointFont(const char* family, double points) {
    QFont f(QString::fromUtf8(family));
    f.setPointSizeF(points);
    f.setStyleHint(QFont::SansSerif);
    return f;
}

QFont PixelFont(const char* family, int pixels) {
    QFont f(QString::fromUtf8(family));
    f.setPixelSize(pixels);
    f.setStyleHint(QFont::SansSerif);
    return f;
}

void HLine(QPainter& p, int x1, int x2, int y, QColor colour) {
    // The endpoints are ordered first and both are included, so x1 = 5, x2 = 3 fills x 3..5, three
    // pixels wide.
    if (x2 < x1) std::swap(x1, x2);
    p.fillRect(QRect(x1, y, x2 - x1 + 1, 1), colour);
}

void VLine(QPainter& p, int x, int y1, int y2, QColor colour) {
    if (y2 < y1) std::swap(y1, y2);
    p.fillRect(QRect(x, y1, 1, y2 - y1 + 1), colour);
}

QPainterPath CardinalSpline(std::span<const QPointF> pts, double tension, bool closed) {
    QPainterPath path;
    const int n = static_cast<int>(pts.size());
    if (n == 0) return path;
    path.moveTo(pts[0]);
    if (n == 1) return path;
    // Tangent at point i from its neighbours; ends of an open curve use themselves.
    const auto at = [&](int i) -> const QPointF& {
        if (closed) return pts[((i % n) + n) % n];
        return pts[std::clamp(i, 0, n - 1)];
    };
    // Each segment p1→p2 becomes a cubic Bézier with control points p1 + (p2 - p0)·k and p2 - (p3
    // - p1)·k. At tension 0 both control points equal the endpoints, which gives straight lines.
    const double k = tension / 3.0;
    const int segments = closed ? n : n - 1;
    for (int i = 0; i < segments; ++i) {
        const QPointF& p0 = at(i - 1);
        const QPointF& p1 = at(i);
        const QPointF& p2 = at(i + 1);
        const QPointF& p3 = at(i + 2);
        path.cubicTo(p1 + (p2 - p0) * k, p2 - (p3 - p1) * k, p2);
    }
    if (closed) path.closeSubpath();
    return path;
}

void CentredOverlay(QPainter& p, const QRect& client, const QString& text, const QFont& font) {
    p.save();
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(client, Qt::AlignCenter, text);
    p.restore();
}

const QPixmap& StaticLayer::Get(QSize size, qreal dpr, const Painter& paint) {
    // The pixmap is reallocated at size × dpr device pixels and cleared to transparent before
    // painting. Invalidate forces this path by making the pixmap null.
    if (m_pixmap.isNull() || size != m_size || dpr != m_dpr) {
        m_size = size;
        m_dpr = dpr;
        m_pixmap = QPixmap(size * dpr);
        m_pixmap.setDevicePixelRatio(dpr);
        m_pixmap.fill(Qt::transparent);
        QPainter p(&m_pixmap);
        paint(p);
    }
    return m_pixmap;
}

} // namespace fenno::eqpaint
