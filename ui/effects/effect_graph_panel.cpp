/*
 * Paints the echo and reverb reflection graphs as Qt widgets. The base panel draws a frame pixmap
 * (background, ticks, level lines, labels) through m_frame, which every resize invalidates. It
 * then fills the bars its subclass returns from Bars(). Each subclass keeps clamped values and
 * builds its bars from an EffectGraphGeometry made for the current size. SetValues ignores values
 * that are unchanged after clamping; otherwise it schedules a repaint and raises an accessibility
 * event.
 */
#include "ui/effects/effect_graph_panel.h"

#include <QAccessible>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

namespace fenno {
namespace {

const QColor kBackground(0x14, 0x14, 0x14);
const QColor kGrid(0x50, 0x50, 0x50);
const QColor kText(0x80, 0x80, 0x80);
const QColor kDirect(0x62, 0x2F, 0xC0);
const QColor kRepeat(0x28, 0x47, 0x87);
const QColor kRight(0x1B, 0x68, 0x81);

// A family list so CJK or common fonts stand in when SimSun is missing; 13 px fixes the label size
// at any DPI setting.
QFont GraphFont() {
    QFont f(QStringLiteral("SimSun"));
    f.setFamilies({QStringLiteral("SimSun"), QStringLiteral("宋体"),
                   QStringLiteral("Noto Sans CJK SC"), QStringLiteral("DejaVu Sans")});
    f.setPixelSize(13);
    return f;
}

QColor BarColour(BarKind kind) {
    switch (kind) {
    case BarKind::Direct:
        return kDirect;
    case BarKind::Repeat:
        return kRepeat;
    case BarKind::Right:
        return kRight;
    }
    // Reached only for a value outside the enum's three cases.
    return kRepeat;
}

} // namespace

CEffectGraphPanel::CEffectGraphPanel(int spanMs, QWidget* parent)
    : QWidget(parent), m_span(spanMs) {
    // Opaque painting is allowed because the frame fills the whole client before any bar is drawn.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

EffectGraphGeometry CEffectGraphPanel::Geometry() const {
    return EffectGraphGeometry(width(), height(), m_span);
}

void CEffectGraphPanel::resizeEvent(QResizeEvent* event) {
    // The frame depends on the size, so it must be redrawn at the next paint.
    m_frame.Invalidate();
    QWidget::resizeEvent(event);
}

void CEffectGraphPanel::ValuesChanged() {
    update();
    // Tells accessibility clients that the description changed whenever the values change.
    QAccessibleEvent e(this, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&e);
}

void CEffectGraphPanel::PaintFrame(QPainter& p, const EffectGraphGeometry& g) const {
    p.fillRect(QRect(0, 0, g.ClientWidth(), g.ClientHeight()), kBackground);
    // An undersized client still gets its background, but no axes.
    if (g.IsEmpty()) return;
    p.setFont(GraphFont());
    const QFontMetrics fm(p.font());
    const int base = g.Baseline();

    p.setPen(kGrid);
    for (int t : g.TickTimes()) {
        // Ticks rise kGraphTickLength pixels from the baseline at each 100 ms.
        const int x = int(g.TimeToX(t));
        p.drawLine(x, base, x, base - kGraphTickLength);
    }
    for (int k = 0; k < kGraphLevelLines; ++k) {
        const int y = g.LevelLineY(k);
        p.drawLine(kGraphLeft, y, g.AxisRight(), y);
    }

    p.setPen(kText);
    for (int t : g.LabelTimes()) {
        const QString text = QStringLiteral("%1ms").arg(t);
        // Centred under its tick, but never cut off at the right edge.
        const int w = fm.horizontalAdvance(text);
        // Example: width 460, span 4000, a 40 px "4000ms" label: centred x 420 is pulled to 460 -
        // 40 - 1 = 419.
        const int x = std::min(int(g.TimeToX(t)) - w / 2, g.ClientWidth() - w - 1);
        p.drawText(x, base + 2 + fm.ascent(), text);
    }
    for (int k = 0; k < kGraphLevelLines; ++k) {
        const QString text = QStringLiteral("%1%").arg(EffectGraphGeometry::LevelLineValue(k));
        // Level labels are right-aligned to x = 52, left of the plot's start at 60.
        const int x = kGraphLevelLabelRight - fm.horizontalAdvance(text);
        // Centres each label's text vertically on its level line.
        p.drawText(x, g.LevelLineY(k) - fm.height() / 2 + fm.ascent(), text);
    }
}

void CEffectGraphPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const EffectGraphGeometry g = Geometry();
    p.drawPixmap(
        0, 0, m_frame.Get(size(), devicePixelRatioF(), [&](QPainter& fp) { PaintFrame(fp, g); }));
    if (g.IsEmpty()) return;
    // Bars past the end of the time axis (long right-channel repeats) are cut at its end.
    p.setClipRect(QRect(0, 0, g.AxisRight() + kGraphBarWidth, height()));
    const int base = g.Baseline();
    for (const GraphBar& bar : Bars()) {
        const double h = bar.height;
        // Zero-height bars (level 0 or decay 0) are skipped rather than drawn as empty rectangles.
        if (h <= 0.0) continue;
        p.fillRect(QRectF(bar.x, base - h, kGraphBarWidth, h), BarColour(bar.kind));
    }
}

CEchoGraphicPanel::CEchoGraphicPanel(QWidget* parent)
    : CEffectGraphPanel(kEchoGraphSpanMs, parent) {}

void CEchoGraphicPanel::SetValues(const EchoGraphValues& values) {
    const EchoGraphValues v = values.Clamped();
    // The comparison uses clamped values, so a new out-of-range value that clamps to the current
    // one causes no repaint.
    if (v == m_values) return;
    m_values = v;
    ValuesChanged();
}

std::vector<GraphBar> CEchoGraphicPanel::Bars() const {
    return Geometry().EchoBars(m_values);
}

CRevbGraphicPanel::CRevbGraphicPanel(QWidget* parent)
    : CEffectGraphPanel(kReverbGraphSpanMs, parent) {}

void CRevbGraphicPanel::SetValues(const ReverbGraphValues& values) {
    const ReverbGraphValues v = values.Clamped();
    if (v == m_values) return;
    m_values = v;
    ValuesChanged();
}

std::vector<GraphBar> CRevbGraphicPanel::Bars() const {
    return Geometry().ReverbBars(m_values);
}

} // namespace fenno
