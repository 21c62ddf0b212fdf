/*
 * Paints the delay time graph and turns left-button drags on its markers into delay values.
 * PaintGrid draws the background, row lines, channel names, the 0 and 100 ms borders and the time
 * labels into the cached layer m_grid. Each paintEvent puts that layer down first and then draws
 * one marker per row from m_ms and m_enabled. A press picks a row through the geometry's HitRow,
 * each move turns x into tenths with DragTenths and emits delayDragged, and a release drops the
 * row. A drag never writes m_ms itself: a marker moves only when SetRowValue is called.
 */
#include "ui/channels/delay/delay_panel.h"

#include "protocol/value_convert.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace fenno {
namespace {

// Marker colours, indexed by row.
constexpr std::array<QRgb, kDelayRows> kChannelColours{0xE3CF57, 0xB0E0E6, 0xFF9912, 0x4169E1,
                                                       0xEB8E55, 0x6A5ACD, 0x41E0D0, 0x7FFF00};
// Row-name colours, indexed by row and separate from the marker colours: row 1's name uses the
// same value as row 0's, although their markers differ.
constexpr std::array<QRgb, kDelayRows> kRowNameColours{0xE3CF57, 0xE3CF57, 0xB0E0E6, 0xFF9912,
                                                       0x4169E1, 0x4169E1, 0xEB8E55, 0xEB8E55};
const QColor kOuterLine(0x80, 0x80, 0x80);
const QColor kInnerLine(0x40, 0x40, 0x40);
// Tick labels every 20 ms from 0 to 100, each centred on XOfTime of its time.
constexpr std::array<int, 6> kTimeLabels{0, 20, 40, 60, 80, 100};

// The grid and the markers both use this font, so PaintGrid's metrics match the text it draws.
QFont GraphFont() {
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(12);
    return font;
}

// One decimal place: 12.34 gives "12.3ms", and the tick 20 gives "20.0ms".
QString MsText(double ms) {
    return QString::number(ms, 'f', 1) + QStringLiteral("ms");
}

// A pennant on a short pole: the pole is the marker's left edge, where its time is.
void DrawMarker(QPainter& p, QPointF topLeft, QColor colour) {
    // The triangle runs from the pole top out to (w, 0.3h) and back to (0, 0.6h), and the pole
    // then runs the full height h down from the top-left.
    const double w = kDelayMarkerWidth, h = kDelayMarkerHeight;
    QPainterPath flag(topLeft);
    flag.lineTo(topLeft + QPointF(w, h * 0.3));
    flag.lineTo(topLeft + QPointF(0, h * 0.6));
    flag.closeSubpath();
    p.setPen(QPen(Qt::white, 1));
    p.setBrush(colour);
    p.drawPath(flag);
    p.drawLine(topLeft, topLeft + QPointF(0, h));
}

} // namespace

CDelayPanel::CDelayPanel(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Every row starts at the bottom of the delay range. m_enabled is value-initialised to false,
    // so every row is drawn dimmed and cannot be picked until SetRowEnabled is called.
    m_ms.fill(TenthsToDelay(kDelayPageTenths.min));
}

void CDelayPanel::SetRowValue(int row, double ms) {
    // Rows outside 0..kDelayRows-1 are ignored.
    if (row < 0 || row >= kDelayRows) return;
    m_ms[size_t(row)] = ms;
    update();
}

void CDelayPanel::SetRowEnabled(int row, bool enabled) {
    if (row < 0 || row >= kDelayRows) return;
    m_enabled[size_t(row)] = enabled;
    // Disabling the held row drops the hold, so later mouse moves emit nothing for it.
    if (!enabled && m_dragged == row) m_dragged = -1;
    update();
}

void CDelayPanel::PaintGrid(QPainter& p) const {
    // The fill comes before the empty check, so a widget too small for a plot is still painted
    // fully, as WA_OpaquePaintEvent requires.
    p.fillRect(rect(), Qt::black);
    const DelayGraphGeometry g = Geometry();
    if (g.IsEmpty()) return;

    const QFont font = GraphFont();
    p.setFont(font);
    const QFontMetrics fm(font);
    // kDelayRows+1 lines bound the rows; the first and last use the lighter outer colour.
    for (int line = 0; line <= kDelayRows; ++line) {
        const bool outer = line == 0 || line == kDelayRows;
        p.setPen(QPen(outer ? kOuterLine : kInnerLine, 1));
        const double y = g.RowTop(line);
        p.drawLine(QPointF(0, y), QPointF(g.PlotRight(), y));
    }
    for (int row = 0; row < kDelayRows; ++row) {
        p.setPen(QColor(kRowNameColours[size_t(row)]));
        // Each name is right-aligned in the left margin, 5 px short of the plot.
        const QRectF box(0, g.RowTop(row), g.PlotLeft() - 5, g.RowHeight());
        p.drawText(box, Qt::AlignRight | Qt::AlignVCenter,
                   QStringLiteral("通道(CH)%1").arg(row + 1));
    }
    p.setPen(QPen(kOuterLine, 1));
    // The vertical borders sit at 0 ms and 100 ms.
    for (double ms : {0.0, 100.0})
        p.drawLine(QPointF(g.XOfTime(ms), g.PlotTop()), QPointF(g.XOfTime(ms), g.PlotBottom()));
    p.setPen(Qt::white);
    for (int ms : kTimeLabels) {
        const QString text = MsText(ms);
        // Each label box gets 2 px of slack, is centred on its tick and sits 5 px below the plot.
        const double w = fm.horizontalAdvance(text) + 2;
        p.drawText(QRectF(g.XOfTime(ms) - w / 2, g.PlotBottom() + 5, w, fm.height()),
                   Qt::AlignCenter, text);
    }
}

void CDelayPanel::DrawRow(QPainter& p, const DelayGraphGeometry& g, int row) {
    QColor colour(kChannelColours[size_t(row)]);
    // darker(250) brings a disabled row down to 40% brightness.
    if (!m_enabled[size_t(row)]) colour = colour.darker(250);
    const double ms = m_ms[size_t(row)];
    const double x = g.XOfTime(ms);
    const double cy = g.RowCentreY(row);

    QPen dashed(colour, 1, Qt::DashLine);
    p.setPen(dashed);
    // A dashed line runs at the row centre from the plot's left edge to the marker.
    p.drawLine(QPointF(g.PlotLeft(), cy), QPointF(x, cy));
    QColor drop = colour;
    // The drop line to the plot bottom is more opaque while its row is held (alpha 0x80 against
    // 0x40).
    drop.setAlpha(m_dragged == row ? 0x80 : 0x40);
    p.setPen(QPen(drop, 1));
    p.drawLine(QPointF(x, cy), QPointF(x, g.PlotBottom()));

    // The marker is centred vertically on the row, with its pole at the row's time.
    const QPointF top(x, cy - kDelayMarkerHeight / 2.0);
    DrawMarker(p, top, colour);
    p.setPen(colour);
    // The time is written just right of the pole, below the marker.
    p.drawText(QPointF(x + 2, top.y() + kDelayMarkerHeight + p.fontMetrics().ascent()), MsText(ms));
}

void CDelayPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The grid comes from m_grid for this size and pixel ratio, with PaintGrid as its painter.
    p.drawPixmap(0, 0,
                 m_grid.Get(size(), devicePixelRatioF(), [this](QPainter& g) { PaintGrid(g); }));
    const DelayGraphGeometry g = Geometry();
    if (g.IsEmpty()) return;
    // Antialiasing is turned on only after the grid is placed, so it affects the markers alone.
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(GraphFont());
    for (int row = 0; row < kDelayRows; ++row)
        DrawRow(p, g, row);
}

void CDelayPanel::mousePressEvent(QMouseEvent* event) {
    // Other buttons go to the base class.
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    const QPointF at = event->position();
    // Disabled rows take no part in the hit test, so they cannot hide an enabled one.
    std::array<double, kDelayRows> pickable = m_ms;
    for (int row = 0; row < kDelayRows; ++row)
        if (!m_enabled[size_t(row)]) pickable[size_t(row)] = std::nan("");
    const std::optional<int> row = Geometry().HitRow(at.x(), at.y(), pickable);
    if (row) {
        m_dragged = *row;
        update();
    }
    // The press is accepted even when no marker was hit.
    event->accept();
}

void CDelayPanel::mouseMoveEvent(QMouseEvent* event) {
    // Moves count only while a row is held and the left button is still down.
    if (m_dragged < 0 || !(event->buttons() & Qt::LeftButton)) return;
    // A graph squeezed below its margins maps nowhere: the marker stays put.
    const std::optional<int> tenths = Geometry().DragTenths(event->position().x());
    if (!tenths) return;
    emit delayDragged(m_dragged, *tenths);
}

void CDelayPanel::mouseReleaseEvent(QMouseEvent* event) {
    // The repaint brings the released row's drop line back to the lighter alpha.
    if (event->button() == Qt::LeftButton && m_dragged >= 0) {
        m_dragged = -1;
        update();
    }
}

} // namespace fenno
