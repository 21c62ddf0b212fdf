/*
 * Paints the LED meter from a PeakMeterModel. Setters push settings into the model or the colour
 * fields and repaint. setData feeds levels and restarts the decay timer, and each tick lets the
 * model decay until it reports rest, which stops the timer. Painting asks segmentRect for each
 * channel and segment cell and segmentColour for its fill, then overdraws the held peak segment
 * with a lighter edge.
 */
#include "ui/controls/peak_meter.h"

#include "ui/controls/control_accessibility.h"
#include "ui/controls/control_id.h"
#include "ui/controls/focus_ring.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>
#include <algorithm>
#include <cmath>

namespace fenno {
namespace {

// Amount taken from each colour channel of unlit segments while the grid is on.
constexpr int kGridDarken = 15;

QColor Darkened(const QColor& c, int by) {
    // Each channel is clamped at 0 and alpha is kept, e.g. (60, 60, 2) darkened by 15 gives (45,
    // 45, 0).
    return QColor(std::max(0, c.red() - by), std::max(0, c.green() - by),
                  std::max(0, c.blue() - by), c.alpha());
}

int Split(int total, int parts, int index) {
    // Rounded proportional boundaries share the total without gaps. For example, 100 pixels in 3
    // parts gives boundaries 0, 33, 67, 100, so the widths are 33, 34 and 33.
    return static_cast<int>(std::lround(static_cast<double>(total) * index / parts));
}

} // namespace

CPeakMeterCtrl::CPeakMeterCtrl(int controlId, QWidget* parent)
    : QWidget(parent), m_background(QApplication::palette().color(QPalette::Button)) {
    InstallControlAccessibility();
    SetControlId(this, controlId);
    // paintEvent fills the whole rectangle first, so Qt need not erase behind it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::TabFocus);
    // The interval is set here, but the timer only runs once setData starts it.
    m_decay.setInterval(m_decayMs);
    connect(&m_decay, &QTimer::timeout, this, &CPeakMeterCtrl::onTick);
}

int CPeakMeterCtrl::controlId() const {
    return ControlId(this);
}

void CPeakMeterCtrl::setChannels(int count) {
    m_model.setChannels(count);
    update();
}

void CPeakMeterCtrl::setSegments(int count) {
    m_model.setSegments(count);
    update();
}

void CPeakMeterCtrl::setRange(int range) {
    m_model.setRange(range);
    update();
}

void CPeakMeterCtrl::setZoneLimits(int limit1, int limit2) {
    m_model.setZoneLimits(limit1, limit2);
    update();
}

void CPeakMeterCtrl::setColours(const std::array<QColor, 3>& lit,
                                const std::array<QColor, 3>& unlit) {
    m_lit = lit;
    m_unlit = unlit;
    update();
}

void CPeakMeterCtrl::setBackground(const QColor& colour) {
    m_background = colour;
    update();
}

void CPeakMeterCtrl::setGrid(bool on) {
    m_grid = on;
    update();
}

void CPeakMeterCtrl::setVertical(bool vertical) {
    m_vertical = vertical;
    update();
}

void CPeakMeterCtrl::setDecayPeriod(int ms) {
    // Negative periods become 0, and 0 stops the timer, so only setData-driven repaints remain.
    m_decayMs = std::max(0, ms);
    if (m_decayMs == 0)
        m_decay.stop();
    else
        m_decay.setInterval(m_decayMs);
}

void CPeakMeterCtrl::setData(std::span<const int> values, int firstChannel) {
    m_model.setData(values, firstChannel);
    // Restarting on every call makes decay begin one full period after the latest data.
    if (m_decayMs > 0) m_decay.start(m_decayMs);
    update();
}

void CPeakMeterCtrl::onTick() {
    // The last tick still repaints, so the resting state is shown.
    if (!m_model.tick()) m_decay.stop();
    update();
}

QRect CPeakMeterCtrl::segmentRect(int channel, int segment) const {
    const int channels = m_model.channels();
    const int segments = m_model.segments();
    // A one-pixel seam between channels; with the grid also between segments.
    const int seam = m_grid ? 1 : 0;
    if (m_vertical) {
        const int x0 = Split(width(), channels, channel);
        // With several channels the last column of each is left unpainted as the seam.
        const int x1 = Split(width(), channels, channel + 1) - (channels > 1 ? 1 : 0);
        // Segments count upward from the bottom. For example, with a height of 80 and 8 segments,
        // segment 0 spans y 70..79, or 71..79 with the grid.
        const int yBottom = height() - Split(height(), segments, segment);
        const int yTop = height() - Split(height(), segments, segment + 1);
        // QRect's point constructor includes both corners, hence the -1 on the far edges.
        return QRect(QPoint(x0, yTop + seam), QPoint(x1 - 1, yBottom - 1));
    }
    const int y0 = Split(height(), channels, channel);
    const int y1 = Split(height(), channels, channel + 1) - (channels > 1 ? 1 : 0);
    const int xLeft = Split(width(), segments, segment);
    const int xRight = Split(width(), segments, segment + 1);
    // Horizontal bars put channels in rows and count segments from the left, with the grid seam on
    // each segment's right.
    return QRect(QPoint(xLeft, y0), QPoint(xRight - 1 - seam, y1 - 1));
}

QColor CPeakMeterCtrl::segmentColour(int channel, int segment) const {
    const int zone = m_model.zone(segment);
    if (m_model.lit(channel, segment)) return m_lit[static_cast<size_t>(zone)];
    return m_grid ? Darkened(m_unlit[static_cast<size_t>(zone)], kGridDarken)
                  : m_unlit[static_cast<size_t>(zone)];
}

int CPeakMeterCtrl::loudestLevel() const {
    // Starting at 0 means a meter whose levels are all at or below 0 reports 0.
    double loudest = 0;
    for (int ch = 0; ch < m_model.channels(); ++ch)
        loudest = std::max(loudest, m_model.channel(ch).level);
    return static_cast<int>(std::lround(loudest));
}

// Segments change on every decay tick, so there is no layer worth caching: the whole meter
// is a few dozen rectangle fills straight into Qt's backing store.
void CPeakMeterCtrl::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), m_background);
    for (int ch = 0; ch < m_model.channels(); ++ch) {
        const int peak = m_model.peakSegment(ch);
        for (int s = 0; s < m_model.segments(); ++s) {
            const QRect r = segmentRect(ch, s);
            p.fillRect(r, segmentColour(ch, s));
            // peakSegment is -1 while the peak is 0, so then no segment matches.
            if (s == peak) {
                // The held peak: its segment in the zone colour with a bright edge.
                const QColor zoneColour = m_lit[static_cast<size_t>(m_model.zone(s))];
                p.fillRect(r, zoneColour);
                // The edge is the quarter (at least one pixel) at the segment's top when vertical
                // and at its right when horizontal.
                const QColor edge = zoneColour.lighter(170);
                if (m_vertical)
                    p.fillRect(QRect(r.left(), r.top(), r.width(), std::max(1, r.height() / 4)),
                               edge);
                else
                    p.fillRect(QRect(r.right() - std::max(1, r.width() / 4) + 1, r.top(),
                                     std::max(1, r.width() / 4), r.height()),
                               edge);
            }
        }
    }
    // The outline is drawn last, over the segments.
    if (ShowsFocusRing(this)) DrawFocusRing(p, this);
}

} // namespace fenno
