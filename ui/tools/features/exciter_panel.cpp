/*
 * Paints the exciter graph in two layers: background, grid and labels go into a cached layer, and
 * the curves and the OFF overlay are painted over it on each paint event. Setters clamp their
 * input, skip unchanged values, and refresh both the accessible texts and the picture. The
 * language setter refreshes only the texts.
 */
#include "ui/tools/features/exciter_panel.h"

#include <QAccessible>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <limits>

namespace fenno {
namespace {

const QColor kBackground(0x14, 0x14, 0x14);
const QColor kGrid(0x50, 0x50, 0x50);
const QColor kText(0x80, 0x80, 0x80);
const QColor kFundamental(0xFF, 0x00, 0x00);
const QColor kHarmonic(0xFF, 0xFF, 0x00);
const QColor kOffText(0x00, 0x96, 0xFF);
constexpr int kCurveSegments = 32;

} // namespace

CExciterPanel::CExciterPanel(QWidget* parent) : QWidget(parent) {
    // Every paint covers the whole widget with the grid layer, whose background fill spans rect(),
    // so Qt need not erase first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    UpdateTexts();
}

void CExciterPanel::SetValues(const ExciterGraphValues& values) {
    const ExciterGraphValues v = values.Clamped();
    // Compared after clamping, so 120 and 100 count as the same value and cause no repaint.
    if (v == m_values) return;
    m_values = v;
    UpdateTexts();
    update();
}

void CExciterPanel::SetOn(bool on) {
    if (on == m_on) return;
    m_on = on;
    UpdateTexts();
    update();
}

void CExciterPanel::SetLanguage(int language) {
    m_language = language == 1 ? 1 : 0;
    // Only the assistive texts depend on the language, so no repaint is requested.
    UpdateTexts();
}

void CExciterPanel::UpdateTexts() {
    const bool en = m_language == 1;
    setAccessibleName(en ? QStringLiteral("Harmonics graph") : QStringLiteral("谐波图"));
    // Minus one because the count includes the fundamental: harmony 50 reads as 8 harmonics.
    const int harmonics = ExciterGraphGeometry::HarmonicCount(m_values.harmony) - 1;
    QString desc = en ? QStringLiteral("%1 harmonics, gain %2%, mix %3%")
                      : QStringLiteral("%1 次谐波, 增益 %2%, 混合 %3%");
    desc = desc.arg(harmonics).arg(m_values.gain).arg(m_values.mix);
    if (!m_on) desc += QStringLiteral(", OFF");
    setAccessibleDescription(desc);
}

void CExciterPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The cached grid was drawn for the old size, and every slot and level position depends on the
    // size.
    m_grid.Invalidate();
}

void CExciterPanel::PaintGrid(QPainter& p, const ExciterGraphGeometry& g) const {
    p.fillRect(rect(), kBackground);
    if (g.IsEmpty()) return;
    const QFont font = eqpaint::PixelFont("宋体", 13);
    const QFontMetrics fm(font);
    p.setFont(font);
    p.setPen(kText);
    // On a narrow graph the slot labels would run into each other: skip those that would.
    int labelsEnd = std::numeric_limits<int>::min();
    for (int k = 0; k < ExciterGraphGeometry::kSlots; ++k) {
        const int x = g.SlotCentre(k);
        eqpaint::VLine(p, x, ExciterGraphGeometry::kPlotTop, g.Baseline(), kGrid);
        const QString label = QStringLiteral("%1k").arg(k + 1);
        const int w = fm.horizontalAdvance(label);
        const QRect box(x - w / 2 - 1, g.Baseline(), w + 2, fm.height());
        // labelsEnd starts at the lowest int, so the first label always draws. Each drawn label
        // then blocks any box that starts within 2 px of its right edge.
        if (box.left() <= labelsEnd) continue;
        p.drawText(box, Qt::AlignCenter, label);
        labelsEnd = box.right() + 2;
    }
    for (int j = 0; j < ExciterGraphGeometry::kLevelLines; ++j) {
        const int y = g.LevelY(j);
        eqpaint::HLine(p, ExciterGraphGeometry::kPlotLeft, g.PlotRight(), y, kGrid);
        const int db = ExciterGraphGeometry::LevelDb(j);
        const QString label = (db >= 0 ? QStringLiteral("+%1dB") : QStringLiteral("%1dB")).arg(db);
        // Labels are right-aligned in the margin left of kPlotLeft.
        p.drawText(
            QRect(0, y - fm.height() / 2, ExciterGraphGeometry::kLevelLabelRight, fm.height()),
            Qt::AlignRight | Qt::AlignVCenter, label);
    }
}

void CExciterPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const ExciterGraphGeometry g = Geometry();
    // The layer is keyed by size and pixel ratio; the callback paints the grid with this paint's
    // geometry.
    p.drawPixmap(0, 0, m_grid.Get(size(), devicePixelRatioF(), [this, &g](QPainter& gp) {
        PaintGrid(gp, g);
    }));
    p.setRenderHint(QPainter::Antialiasing);
    for (const ExciterCurve& c : g.Curves(m_values)) {
        QPainterPath path;
        const auto pts = g.CurvePoints(c, kCurveSegments);
        // Curves is empty when the geometry is empty, so each curve reached here has
        // kCurveSegments + 1 points.
        path.moveTo(pts.front().first, pts.front().second);
        for (size_t i = 1; i < pts.size(); ++i)
            path.lineTo(pts[i].first, pts[i].second);
        p.setPen(QPen(c.fundamental ? kFundamental : kHarmonic, 1.5));
        p.drawPath(path);
    }
    // Drawn last, so the word lies over the curves, which stay visible beneath it.
    if (!m_on) {
        p.setFont(eqpaint::PointFont("黑体", 60));
        p.setPen(kOffText);
        p.drawText(rect(), Qt::AlignCenter, QStringLiteral("OFF"));
    }
}

} // namespace fenno
