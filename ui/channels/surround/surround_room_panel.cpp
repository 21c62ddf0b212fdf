/*
 * Draws the surround room as a cached grid pixmap, paints the listener and the speakers over it,
 * and lets the left mouse drag any of those points. Each point is held twice: in metres in
 * m_points and as a pixel centre in m_pixels. The pixel centres are recomputed through
 * roomGeometry() whenever the size, the room or a point changes. A drag runs press, moves, release
 * and emits pointPicked, then pointMoved for each move, then dragFinished; only the moves change a
 * point. The background pixmap is rebuilt only when the widget size, pixel ratio or room size
 * changes.
 */
#include "ui/channels/surround/surround_room_panel.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace fenno {
namespace {

const QColor kRoomFill(250, 253, 255);
const QColor kInnerLine(64, 64, 64);
const QColor kEdgeLine(128, 128, 128);
const QColor kLabel(73, 90, 151);
constexpr int kSpeakerSize = 22;
constexpr int kListenerSize = 24;
constexpr int kLabelGutter = 16;

// One colour per source label, in source order.
const std::array<QColor, kSurroundSources> kSourceColours{
    QColor(200, 40, 40),  QColor(150, 90, 0),  QColor(200, 40, 40), QColor(0, 110, 160),
    QColor(110, 60, 150), QColor(0, 110, 160), QColor(30, 130, 60), QColor(30, 130, 60)};

} // namespace

CSSVolumePanel::CSSVolumePanel(QWidget* parent) : QWidget(parent) {
    // Declaring the widget opaque holds because every paint starts by copying a background pixmap
    // that fills the whole rect with the window colour.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(false);
    // This gives the default points pixel centres for the first rect; resizeEvent places them
    // again once the layout sizes the widget.
    PlacePoints();
}

// The geometry is built fresh on each call from the current rect and room size, so no caller keeps
// a mapping that a resize has made stale.
RoomGeometry CSSVolumePanel::roomGeometry() const {
    // Extra room on the left for Y labels such as "+2.5m" that the 30-pixel margin cannot hold.
    return RoomGeometry(rect().adjusted(kLabelGutter, 0, 0, 0), m_width, m_length);
}

// Only the pixel centres are recomputed; the stored metre positions are left as they were, even
// when the room gets smaller.
void CSSVolumePanel::setRoomSize(double width, double length) {
    m_width = ClampRoomSize(width);
    m_length = ClampRoomSize(length);
    PlacePoints();
    update();
}

void CSSVolumePanel::setPoint(int index, RoomPoint metres) {
    // An out-of-range index is ignored; a valid one is mapped to pixels at once, so a paint or
    // Pick before the next resize sees the new place.
    if (index < 0 || index >= kSurroundPoints) return;
    m_points[size_t(index)] = metres;
    m_pixels[size_t(index)] = roomGeometry().ToPixel(metres);
    update();
}

RoomPoint CSSVolumePanel::point(int index) const {
    // An out-of-range index yields a default point rather than failing, as pixelCentre does below.
    return index >= 0 && index < kSurroundPoints ? m_points[size_t(index)] : RoomPoint{};
}

QPoint CSSVolumePanel::pixelCentre(int index) const {
    return index >= 0 && index < kSurroundPoints ? m_pixels[size_t(index)] : QPoint{};
}

void CSSVolumePanel::PlacePoints() {
    const RoomGeometry g = roomGeometry();
    for (int i = 0; i < kSurroundPoints; ++i)
        m_pixels[size_t(i)] = g.ToPixel(m_points[size_t(i)]);
}

void CSSVolumePanel::resizeEvent(QResizeEvent* event) {
    PlacePoints();
    QWidget::resizeEvent(event);
}

// ---- drawing ----

void CSSVolumePanel::paintEvent(QPaintEvent*) {
    const qreal dpr = devicePixelRatioF();
    // Points are not part of the cache key, so a drag repaints only the overlay on top of the
    // reused grid.
    if (m_background.isNull() || m_backgroundSize != size() ||
        m_background.devicePixelRatio() != dpr || m_backgroundRoom[0] != m_width ||
        m_backgroundRoom[1] != m_length) {
        // The pixmap is allocated in device pixels and tagged with the ratio so it draws at
        // logical size; for example, 360x300 at ratio 1.5 allocates 540x450.
        m_background = QPixmap(size() * dpr);
        m_background.setDevicePixelRatio(dpr);
        QPainter bp(&m_background);
        PaintBackground(bp);
        m_backgroundSize = size();
        m_backgroundRoom[0] = m_width;
        m_backgroundRoom[1] = m_length;
    }
    QPainter p(this);
    p.drawPixmap(0, 0, m_background);
    // Antialiasing is switched on only after the pixmap copy, for the rounded speaker boxes and
    // the head.
    p.setRenderHint(QPainter::Antialiasing);
    PaintPoints(p);
}

void CSSVolumePanel::PaintBackground(QPainter& p) const {
    p.fillRect(rect(), palette().color(QPalette::Window));
    const RoomGeometry g = roomGeometry();
    // With an empty geometry only the window colour is painted: no room fill, grid or labels.
    if (g.IsEmpty()) return;
    const QRect area = g.Area();
    p.fillRect(area, kRoomFill);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    p.setFont(font);
    const QFontMetrics fm(font);
    for (const RoomGridLine& line : g.XLines()) {
        // Edge lines get the lighter edge colour and inner lines the darker one; each label is
        // drawn in the label colour.
        p.setPen(QPen(line.edge ? kEdgeLine : kInnerLine, 1));
        p.drawLine(line.pixel, area.top(), line.pixel, area.top() + area.height());
        p.setPen(kLabel);
        // Centred under the area, 3 pixels below it.
        const int w = fm.horizontalAdvance(line.label);
        p.drawText(QPoint(line.pixel - w / 2, area.top() + area.height() + 3 + fm.ascent()),
                   line.label);
    }
    for (const RoomGridLine& line : g.YLines()) {
        p.setPen(QPen(line.edge ? kEdgeLine : kInnerLine, 1));
        p.drawLine(area.left(), line.pixel, area.left() + area.width(), line.pixel);
        p.setPen(kLabel);
        // Right-aligned 5 pixels left of the area.
        const int w = fm.horizontalAdvance(line.label);
        // Adding half the ascent to the line's y places the baseline so the text sits about
        // centred on the grid line.
        p.drawText(QPoint(area.left() - 5 - w, line.pixel + fm.ascent() / 2 - 1), line.label);
    }
}

void CSSVolumePanel::PaintPoints(QPainter& p) const {
    // The listener: a head with two ears.
    const QPoint c0 = m_pixels[0];
    const QRectF head(c0.x() - kListenerSize / 2.0, c0.y() - kListenerSize / 2.0, kListenerSize,
                      kListenerSize);
    p.setPen(QPen(QColor(40, 60, 100), 1.5));
    p.setBrush(QColor(255, 214, 160));
    // The head is inset 3 pixels, so the two 5-pixel ears, flush with the box edges, stick out on
    // either side.
    p.drawEllipse(head.adjusted(3, 3, -3, -3));
    p.setBrush(QColor(40, 60, 100));
    p.drawEllipse(QRectF(head.left(), c0.y() - 4, 5, 8));
    p.drawEllipse(QRectF(head.right() - 5, c0.y() - 4, 5, 8));

    QFont number(QStringLiteral("Arial"));
    number.setPixelSize(12);
    number.setBold(true);
    QFont label(QStringLiteral("Arial"));
    label.setPixelSize(11);
    for (int s = 1; s <= kSurroundSources; ++s) {
        const QPoint c = m_pixels[size_t(s)];
        const QRectF box(c.x() - kSpeakerSize / 2.0, c.y() - kSpeakerSize / 2.0, kSpeakerSize,
                         kSpeakerSize);
        p.setPen(QPen(QColor(60, 60, 60), 1));
        p.setBrush(QColor(235, 235, 240));
        p.drawRoundedRect(box, 4, 4);
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(box.adjusted(4, 4, -4, -4));
        p.setFont(number);
        p.setPen(Qt::red);
        // The drawn number is the source index s; its colour and panel label come from the tables
        // at s - 1.
        p.drawText(box, Qt::AlignCenter, QString::number(s));
        p.setFont(label);
        p.setPen(kSourceColours[size_t(s - 1)]);
        const QString text = QString::fromUtf8(kSurroundSourceTable[size_t(s - 1)].panelLabel);
        const QFontMetrics fm(label);
        const int w = fm.horizontalAdvance(text);
        // The label is centred horizontally under the box, 2 pixels below it.
        p.drawText(QPointF(c.x() - w / 2.0, box.bottom() + 2 + fm.ascent()), text);
    }
}

// ---- mouse ----

void CSSVolumePanel::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // Pick chooses the point under the cursor. With no point there, or an empty room, no drag
    // starts, so the moves and the release that follow are ignored.
    const int index = RoomGeometry::Pick(m_pixels, event->position().toPoint());
    if (index < 0 || roomGeometry().IsEmpty()) return;
    m_dragIndex = index;
    const RoomPoint p = m_points[size_t(index)];
    // The press moves nothing: pointPicked reports the point's current metres.
    emit pointPicked(index, p.x, p.y);
}

void CSSVolumePanel::mouseMoveEvent(QMouseEvent* event) {
    // Moves made while only another button is held are ignored.
    if (m_dragIndex < 0 || !(event->buttons() & Qt::LeftButton)) return;
    const RoomGeometry g = roomGeometry();
    // The cursor goes through ClampToArea before conversion. That clamped pixel, not one remapped
    // from the metres, becomes the point's centre.
    const QPoint at = g.ClampToArea(event->position().toPoint());
    const RoomPoint metres = g.ToMetres(at);
    m_points[size_t(m_dragIndex)] = metres;
    m_pixels[size_t(m_dragIndex)] = at;
    update();
    emit pointMoved(m_dragIndex, metres.x, metres.y);
}

void CSSVolumePanel::mouseReleaseEvent(QMouseEvent* event) {
    // Releasing another button, or releasing when no drag is under way, is ignored.
    if (event->button() != Qt::LeftButton || m_dragIndex < 0) return;
    const int index = m_dragIndex;
    // The index is cleared before emitting, so isDragging() is already false in any slot that
    // handles dragFinished.
    m_dragIndex = -1;
    const RoomPoint p = m_points[size_t(index)];
    emit dragFinished(index, p.x, p.y);
}

} // namespace fenno
