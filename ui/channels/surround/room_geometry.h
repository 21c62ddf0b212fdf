// RoomGeometry: metres ↔ pixels of the surround room drawing, its grid lines and hit tests.
#pragma once

#include <QPoint>
#include <QRect>
#include <QString>
#include <span>
#include <vector>

namespace fenno {

// A position in the room in metres: origin at the centre, X to the right, Y to the front (up).
struct RoomPoint {
    double x = 0;
    double y = 0;
    bool operator==(const RoomPoint&) const = default;
};

// One grid line: its pixel coordinate (x for a vertical line, y for a horizontal one), the
// metres it stands for, whether it is a room edge, and its label.
struct RoomGridLine {
    int pixel;
    double metres;
    bool edge;
    QString label;
};

// The room is drawn inside a 30-pixel margin of the client rectangle; W metres span the inner
// width and L metres the inner height.
class RoomGeometry {
  public:
    static constexpr int kMargin = 30;
    // A press picks a point whose centre is nearer than this in both x and y.
    static constexpr int kPickRadius = 16;
    static constexpr int kMinRoom = 1;
    static constexpr int kMaxRoom = 10;

    RoomGeometry() = default;
    // Room sizes outside 1..10 (or non-finite) are brought inside first.
    RoomGeometry(QRect client, double widthM, double lengthM);

    // Too small to hold the margins: nothing maps and nothing can be picked.
    bool IsEmpty() const;
    double Width() const { return m_width; }
    double Length() const { return m_length; }
    // The area inside the margins, where the room is drawn.
    QRect Area() const;

    // Truncated to whole pixels, as the drawing places points.
    QPoint ToPixel(RoomPoint p) const;
    // The exact inverse of ToPixel before truncation, relative to the room centre.
    RoomPoint ToMetres(QPoint pixel) const;
    // A pointer kept inside the area while dragging.
    QPoint ClampToArea(QPoint pixel) const;

    // The first centre (in order) within the pick radius of `pixel`, else -1.
    static int Pick(std::span<const QPoint> centres, QPoint pixel);

    // Vertical lines (X) and horizontal lines (Y), centre first, then outwards, edges last.
    std::vector<RoomGridLine> XLines() const;
    std::vector<RoomGridLine> YLines() const;

  private:
    std::vector<RoomGridLine> Lines(double size, bool vertical) const;

    QRect m_client;
    double m_width = 4;
    double m_length = 4;
};

// A room dimension from the device, a mode file or a field, inside 1..10.
int ClampRoomSize(double metres);
// "%+-.1fm", with no negative zero.
QString FormatMetres(double metres);
// The label of a grid line at `metres` on a room axis of `size` metres.
QString GridLabel(double metres, double size, bool edge);

} // namespace fenno
