/*
 * Keeps seven bands and, for each band, 56 levels evaluated at the point frequencies of the
 * current width. Painting sums those levels, each rounded to tenths, and draws them as a clipped
 * polyline over a cached grid layer. The setters clamp values into a band and RecomputeBand
 * refreshes that band's row; SetBand does both in one call. A size change recomputes every row
 * before the next paint, because point frequencies follow whole pixels. Hovering adds a grey wash
 * and a frame, and the bypass flag adds a centred PASS text.
 */
#include "ui/eq/small_eq_panel.h"

#include <QEnterEvent>
#include <QPainter>
#include <cmath>

namespace fenno {
namespace {

using namespace eqpaint;

constexpr QRgb kFaintLine = 0xFF171717;
constexpr QRgb kOuterLine = 0xFF808080;
constexpr QRgb kHoverFrame = 0xFF00FFFF;
constexpr QRgb kHoverWash = 0x65606060;
constexpr double kCurvePen = 1.7;
constexpr int kPassPixels = 32;

} // namespace

CSmallEqPanel::CSmallEqPanel(QWidget* parent) : QWidget(parent) {
    for (int i = 0; i < kSmallEqBands; ++i)
        m_bands[i].index = i;
    setAttribute(Qt::WA_Hover);
}

void CSmallEqPanel::SetMargins(SmallEqMargins margins) {
    m_margins = margins;
    // Forgetting the size makes SyncLayout recompute every band even at an unchanged size, since
    // new margins move the point frequencies.
    m_layoutSize = QSize(-1, -1);
    // The cached grid depends on the margins, so it must be drawn again.
    m_staticLayer.Invalidate();
    SyncLayout();
    update();
}

void CSmallEqPanel::SetCurveColour(QColor colour) {
    m_curveColour = colour;
    update();
}

void CSmallEqPanel::SetBypassShown(bool shown) {
    m_bypassShown = shown;
    update();
}

void CSmallEqPanel::SetBand(int index, int kind, float hz, float gain, float q) {
    if (index < 0 || index >= kSmallEqBands) return;
    EqBand& b = m_bands[index];
    b.kind = kind; // a stored record: no kind-change defaults
    // Gain and frequency go through the clamping setters and Q through the band's own setter; none
    // of them recomputes, so one RecomputeBand covers all four changes.
    SetBandGain(index, gain);
    SetBandFrequency(index, hz);
    fenno::SetBandQ(b, q);
    RecomputeBand(index);
}

void CSmallEqPanel::SetBandFrequency(int index, float hz) {
    if (index >= 0 && index < kSmallEqBands) fenno::SetBandFrequency(m_bands[index], hz);
}

void CSmallEqPanel::SetBandGain(int index, float db) {
    // A NaN or infinite gain is dropped and the previous gain stays.
    if (index < 0 || index >= kSmallEqBands || !std::isfinite(db)) return;
    EqBand& b = m_bands[index];
    // Clamped to this band's own gain limits.
    b.gain = std::clamp(db, b.gainMin, b.gainMax);
}

void CSmallEqPanel::RecomputeBand(int index) {
    if (index < 0 || index >= kSmallEqBands) return;
    const SmallEqGeometry g = Geometry();
    // With no inner width every point is evaluated at 10 Hz.
    for (int u = 0; u < kSmallEqPoints; ++u)
        m_values[index][u] = static_cast<float>(SmallEqBandDb(m_bands[index], g.PointFreq(u)));
    update();
}

const EqBand* CSmallEqPanel::Band(int index) const {
    return index >= 0 && index < kSmallEqBands ? &m_bands[index] : nullptr;
}

std::array<float, kSmallEqPoints> CSmallEqPanel::Curve() const {
    std::array<float, kSmallEqPoints> sum{};
    for (const auto& values : m_values)
        for (int u = 0; u < kSmallEqPoints; ++u)
            sum[u] += SmallEqTenths(values[u]);
    return sum;
}

SmallEqGeometry CSmallEqPanel::Geometry() const {
    return SmallEqGeometry(width(), height(), m_margins);
}

void CSmallEqPanel::SyncLayout() {
    // The size is unchanged, so the stored levels still match the point frequencies.
    if (size() == m_layoutSize) return;
    m_layoutSize = size();
    // The evaluated frequencies follow whole pixels, so a new width means new values.
    for (int i = 0; i < kSmallEqBands; ++i)
        RecomputeBand(i);
}

void CSmallEqPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    SyncLayout();
}

void CSmallEqPanel::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    m_hovered = true;
    update();
}

void CSmallEqPanel::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    m_hovered = false;
    update();
}

void CSmallEqPanel::PaintStatic(QPainter& p, const SmallEqGeometry& g) const {
    p.fillRect(rect(), QColor::fromRgba(kBackground));
    // Only the background is drawn when no inner area remains.
    if (g.IsEmpty()) return;
    const int left = m_margins.left;
    const int right = left + g.InnerWidth();
    const int top = m_margins.top;
    const int bottom = top + g.InnerHeight();
    const auto yOf = [&](int db) { return static_cast<int>(std::lround(g.GainToY(db))); };
    for (int db = -15; db <= 15; ++db)
        HLine(p, left, right, yOf(db), QColor::fromRgba(kFaintLine));
    // The 3 dB lines are drawn after the 1 dB lines so that they paint over them; the ±15 dB edges
    // take the outer colour.
    for (int db = -15; db <= 15; db += 3) {
        const bool outer = db == -15 || db == 15;
        HLine(p, left, right, yOf(db), QColor::fromRgba(outer ? kOuterLine : kGridLine));
    }
    // 10, 20 .. 90, 100 .. 900, 1000 .. 9000, 10000 and 20000 Hz.
    for (int decade = 10; decade <= 10000; decade *= 10) {
        for (int k = 1; k <= 9; ++k) {
            // Stops at 20000 Hz, because 30000 Hz would lie past the axis end near 25 kHz.
            if (decade == 10000 && k > 2) break;
            const int x = static_cast<int>(std::lround(g.FreqToX(static_cast<double>(decade) * k)));
            VLine(p, x, top, bottom, QColor::fromRgba(kGridLine));
        }
    }
}

void CSmallEqPanel::paintEvent(QPaintEvent*) {
    // A paint can arrive before a resize event, so the levels are brought into line with the
    // current size first.
    SyncLayout();
    const SmallEqGeometry g = Geometry();
    QPainter p(this);
    // The grid is taken from the static layer for this size and pixel ratio, and PaintStatic is
    // passed in to draw it.
    p.drawPixmap(0, 0, m_staticLayer.Get(size(), devicePixelRatioF(), [&](QPainter& sp) {
        PaintStatic(sp, g);
    }));
    if (!g.IsEmpty()) {
        const std::array<float, kSmallEqPoints> curve = Curve();
        std::array<QPointF, kSmallEqPoints> pts;
        for (int u = 0; u < kSmallEqPoints; ++u)
            pts[u] = QPointF(g.PointX(u), g.GainToY(curve[u]));
        p.save();
        // Levels beyond ±15 dB are cut off at the inner rectangle instead of running over the
        // margins.
        p.setClipRect(QRect(m_margins.left, m_margins.top, g.InnerWidth(), g.InnerHeight()));
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(m_curveColour, kCurvePen));
        p.drawPolyline(pts.data(), kSmallEqPoints);
        p.restore();
    }
    // Drawn after the curve, so the PASS text lies on top of it.
    if (m_bypassShown)
        CentredOverlay(p, rect(), QStringLiteral("PASS"), PixelFont("黑体", kPassPixels));
    if (m_hovered) {
        // The hover wash comes last and greys the curve and the PASS text alike.
        p.fillRect(rect(), QColor::fromRgba(kHoverWash));
        p.setPen(QColor::fromRgba(kHoverFrame));
        p.setBrush(Qt::NoBrush);
        // Shrunk by one pixel so the frame's right and bottom edges stay inside the widget.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

} // namespace fenno
