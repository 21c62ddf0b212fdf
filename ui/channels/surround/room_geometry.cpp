/*
 * Converts room positions in metres to pixels of a client rectangle and back, and builds the
 * labelled grid lines of the room drawing. A RoomGeometry keeps the client rectangle and a width
 * and length cut to whole metres 1..10. ToPixel and ToMetres scale the area inside a kMargin
 * border so that the room centre lands in its middle and positive Y points up. Lines works
 * outwards from the centre, and Pick and ClampToArea serve hit tests and dragging.
 */
#include "ui/channels/surround/room_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace fenno {

// Truncates towards zero before clamping: 3.9 gives 3, 0.5 gives 1 and 12.5 gives 10. NaN and both
// infinities give the minimum.
int ClampRoomSize(double metres) {
    if (!std::isfinite(metres)) return RoomGeometry::kMinRoom;
    const double t = std::trunc(metres);
    return int(std::clamp(t, double(RoomGeometry::kMinRoom), double(RoomGeometry::kMaxRoom)));
}

QString FormatMetres(double metres) {
    if (!std::isfinite(metres)) metres = 0;
    char text[32];
    // The sign is always shown with one decimal, so 2 gives "+2.0m".
    std::snprintf(text, sizeof text, "%+-.1fm", metres);
    QString s = QString::fromLatin1(text);
    // A small negative such as -0.04 rounds to "-0.0m" and is shown as positive zero instead.
    if (s == QLatin1String("-0.0m")) s = QStringLiteral("+0.0m");
    return s;
}

QString GridLabel(double metres, double size, bool edge) {
    // The centre line reads "0". Inner lines get a sign and whole metres, and edges get a sign and
    // a decimal only when half the axis is fractional.
    if (metres == 0 && !edge) return QStringLiteral("0");
    char text[32];
    const char sign = metres < 0 ? '-' : '+';
    const double m = std::fabs(metres);
    if (edge) {
        const double half = size / 2;
        // Size 5 puts its edges at ±2.5 with labels "+2.5m" and "-2.5m". Size 4 gives "+2m" and
        // "-2m".
        const bool whole = half == std::floor(half);
        std::snprintf(text, sizeof text, whole ? "%c%.0fm" : "%c%.1fm", sign, m);
    } else {
        std::snprintf(text, sizeof text, "%c%dm", sign, int(std::lround(m)));
    }
    return QString::fromLatin1(text);
}

RoomGeometry::RoomGeometry(QRect client, double widthM, double lengthM)
    : m_client(client), m_width(ClampRoomSize(widthM)), m_length(ClampRoomSize(lengthM)) {}

bool RoomGeometry::IsEmpty() const {
    return m_client.width() <= 2 * kMargin || m_client.height() <= 2 * kMargin;
}

QRect RoomGeometry::Area() const {
    return m_client.adjusted(kMargin, kMargin, -kMargin, -kMargin);
}

QPoint RoomGeometry::ToPixel(RoomPoint p) const {
    if (IsEmpty()) return m_client.center();
    const double w = m_client.width() - 2 * kMargin, h = m_client.height() - 2 * kMargin;
    // For a client at x 0, 460 pixels wide, and a 4 m room, the inner width is 400, so x = 30 +
    // 100·(2 + p.x). Then p.x = 0 gives 230 and p.x = 2 gives 430. Y is flipped, so +L/2 lands on
    // the top margin.
    const double x = m_client.left() + kMargin + w / m_width * (m_width / 2 + p.x);
    const double y = m_client.top() + kMargin + h / m_length * (m_length / 2 - p.y);
    // Positions beyond a shrunken room still land somewhere sane on screen.
    auto px = [](double v) { return int(std::clamp(std::trunc(v), -1e6, 1e6)); };
    return {px(x), px(y)};
}

RoomPoint RoomGeometry::ToMetres(QPoint pixel) const {
    if (IsEmpty()) return {};
    const double w = m_client.width() - 2 * kMargin, h = m_client.height() - 2 * kMargin;
    const double cx = m_client.left() + kMargin + w / 2, cy = m_client.top() + kMargin + h / 2;
    // Continuing the example, pixel 430 gives (430 − 230)·4/400 = 2 m.
    return {(pixel.x() - cx) * m_width / w, (cy - pixel.y()) * m_length / h};
}

QPoint RoomGeometry::ClampToArea(QPoint pixel) const {
    const QRect a = Area();
    // The upper bounds sit one pixel past Area's right and bottom, which is where ToPixel puts the
    // +W/2 and −L/2 edges.
    return {std::clamp(pixel.x(), a.left(), m_client.right() - kMargin + 1),
            std::clamp(pixel.y(), a.top(), m_client.bottom() - kMargin + 1)};
}

int RoomGeometry::Pick(std::span<const QPoint> centres, QPoint pixel) {
    // The test is a square with a strict bound, so an offset of 16 in either axis misses. Where
    // centres overlap, the lower index wins.
    for (size_t i = 0; i < centres.size(); ++i) {
        if (std::abs(centres[i].x() - pixel.x()) < kPickRadius &&
            std::abs(centres[i].y() - pixel.y()) < kPickRadius)
            return int(i);
    }
    return -1;
}

std::vector<RoomGridLine> RoomGeometry::Lines(double size, bool vertical) const {
    std::vector<RoomGridLine> out;
    if (IsEmpty()) return out;
    auto pixelOf = [&](double m) {
        const QPoint p = vertical ? ToPixel({m, 0}) : ToPixel({0, m});
        return vertical ? p.x() : p.y();
    };
    const double half = size / 2;
    out.push_back({pixelOf(0), 0, false, GridLabel(0, size, false)});
    // Inner lines stop short of the edges. Size 5 (half 2.5) adds ±1 and ±2, size 4 adds only ±1
    // and size 1 adds none, so no inner line doubles an edge.
    for (int m = 1; m < half; ++m)
        for (double v : {double(m), -double(m)})
            out.push_back({pixelOf(v), v, false, GridLabel(v, size, false)});
    for (double v : {half, -half})
        out.push_back({pixelOf(v), v, true, GridLabel(v, size, true)});
    return out;
}

std::vector<RoomGridLine> RoomGeometry::XLines() const {
    return Lines(m_width, true);
}

std::vector<RoomGridLine> RoomGeometry::YLines() const {
    return Lines(m_length, false);
}

} // namespace fenno
