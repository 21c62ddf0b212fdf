/*
 * Paints the compressor page's transfer-curve graph from the parameters and enabled flag that the
 * page hands it. The setters only store a value and schedule a repaint. Each paint copies a cached
 * grid pixmap, then draws the shaded band, the curve, a dot on the third curve point and, while
 * disabled, an "OFF" overlay. The size-dependent geometry of CompressorCurveGeometry turns decibel
 * values into pixels for both layers.
 */
#include "ui/channels/compressor/compress_panel.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace fenno {
namespace {

const QColor kGrid(0x00, 0x6E, 0x00);
const QColor kLabel(0xFF, 0xFF, 0x00);
const QColor kCurve(0x00, 0xCF, 0xFF);
const QColor kDot(0xFF, 0x0A, 0x0A, 0xC8);
const QColor kBand(0x78, 0x78, 0x78, 0x41);
const QColor kOff(0x00, 0x96, 0xFF);

QString DbLabel(int db) {
    // Positive values get a plus sign: 6 gives "+6dB", while 0 gives "0dB" and -6 gives "-6dB".
    return db > 0 ? QStringLiteral("+%1dB").arg(db) : QStringLiteral("%1dB").arg(db);
}

} // namespace

CCompressPanelPlus::CCompressPanelPlus(QWidget* parent) : QWidget(parent) {
    // The opaque-paint attribute holds only because every paint starts with the cached grid, which
    // fills the whole rectangle with black.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void CCompressPanelPlus::SetThreshold(double db) {
    m_params.threshold = db;
    update();
}

void CCompressPanelPlus::SetInverseRatio(double inverse) {
    m_params.inverseRatio = inverse;
    update();
}

void CCompressPanelPlus::SetKnee(double db, double slope) {
    m_params.knee = db;
    m_params.kneeSlope = slope;
    update();
}

void CCompressPanelPlus::SetEnabledFlag(bool enabled) {
    // An unchanged flag returns early, so repeated calls do not repaint.
    if (m_enabled == enabled) return;
    m_enabled = enabled;
    update();
}

// The grid and its labels change only with the size, so they are drawn once per size.
void CCompressPanelPlus::PaintGrid(QPainter& p) const {
    p.fillRect(rect(), Qt::black);
    const CompressorCurveGeometry g = Geometry();
    // When the widget is too small for a plot, only the black fill is drawn and cached.
    if (g.IsEmpty()) return;

    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(12);
    p.setFont(font);
    const QFontMetrics fm(font);
    p.setPen(QPen(kGrid, 1));
    for (int db : CompressorCurveGeometry::kOutputGrid) {
        const double y = g.YOfOutput(db);
        p.drawLine(QPointF(g.PlotLeft(), y), QPointF(g.PlotRight(), y));
    }
    for (int db : CompressorCurveGeometry::kInputGrid) {
        const double x = g.XOfInput(db);
        p.drawLine(QPointF(x, g.PlotTop()), QPointF(x, g.PlotBottom()));
    }
    p.setPen(kLabel);
    for (int db : CompressorCurveGeometry::kOutputGrid) {
        const double y = g.YOfOutput(db);
        // Output labels are right-aligned in the left margin, ending 2 px before the plot, and
        // centred vertically on their grid line.
        const QRectF box(0, y - fm.height() / 2.0, g.PlotLeft() - 2, fm.height());
        p.drawText(box, Qt::AlignRight | Qt::AlignVCenter, DbLabel(db));
    }
    for (int db : CompressorCurveGeometry::kInputGrid) {
        const double x = g.XOfInput(db);
        const QString text = QStringLiteral("%1dB").arg(db);
        const double w = fm.horizontalAdvance(text);
        // Input labels are centred under their grid line, in a strip 23 px above the bottom edge.
        p.drawText(QRectF(x - w / 2, height() - 23, w + 1, fm.height()), Qt::AlignCenter, text);
    }
}

void CCompressPanelPlus::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawPixmap(0, 0,
                 m_grid.Get(size(), devicePixelRatioF(), [this](QPainter& g) { PaintGrid(g); }));
    const CompressorCurveGeometry g = Geometry();
    if (g.IsEmpty()) return;

    p.setRenderHint(QPainter::Antialiasing);
    // The shape is rebuilt on every paint from the current parameters. The dot below reads its
    // third point, so it needs at least three points.
    const CurveShape shape = g.Shape(m_params);
    p.fillRect(
        QRectF(QPointF(g.PlotLeft(), shape.bandTop), QPointF(g.PlotRight(), shape.bandBottom)),
        kBand);
    QPainterPath curve(QPointF(shape.points[0].x, shape.points[0].y));
    for (size_t i = 1; i < shape.points.size(); ++i)
        curve.lineTo(shape.points[i].x, shape.points[i].y);
    p.setPen(QPen(kCurve, 2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(curve);

    const CurvePoint dot = shape.points[2];
    p.setPen(Qt::NoPen);
    p.setBrush(kDot);
    p.drawEllipse(QPointF(dot.x, dot.y), 4.0, 4.0);

    if (!m_enabled) {
        QFont off(QStringLiteral("黑体"));
        off.setPointSize(40);
        p.setFont(off);
        p.setPen(kOff);
        p.drawText(rect(), Qt::AlignCenter, QStringLiteral("OFF"));
    }
}

} // namespace fenno
