/*
 * Paints a QAbstractButton from either numbered artwork or caller-supplied images, choosing one
 * face per paint. imageFor renders the standard and alternate images, plus brightened and greyed
 * variants, once for each widget size and pixel ratio. setImages clears that cache so the next
 * paint rebuilds it. Hover is set by a single-shot timer started on enter and cleared on leave,
 * and the tooltip is shown by intercepting the ToolTip event. When pressed, the text is drawn over
 * the image and shifted one pixel with it.
 */
#include "ui/controls/image_button.h"

#include "ui/controls/control_accessibility.h"
#include "ui/controls/control_art.h"
#include "ui/controls/control_id.h"
#include "ui/controls/focus_ring.h"

#include <QAccessible>
#include <QEnterEvent>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>

namespace fenno {

CGdipButton::CGdipButton(int controlId, QWidget* parent) : QAbstractButton(parent) {
    // Registering first means that when Qt asks about this button, ButtonAccessible builds its
    // interface.
    InstallControlAccessibility();
    SetControlId(this, controlId);
    setFocusPolicy(Qt::StrongFocus);
    QFont f(QStringLiteral("宋体"));
    f.setPixelSize(12);
    setFont(f);
    m_hoverTimer.setSingleShot(true);
    m_hoverTimer.setInterval(kHoverDelayMs);
    connect(&m_hoverTimer, &QTimer::timeout, this, [this] {
        // The timer re-checks underMouse at timeout, so a pointer that left during the delay
        // leaves no hover face behind.
        if (underMouse()) {
            m_hover = true;
            update();
        }
    });
}

int CGdipButton::controlId() const {
    return ControlId(this);
}

void CGdipButton::setImages(int standardImage, int alternateImage) {
    // The numbered art becomes the active source; invalidating the cache makes the next paint
    // rebuild every face whatever the size.
    m_ownImages = false;
    m_standardArt.load(standardImage);
    m_alternateArt.load(alternateImage);
    invalidateImages();
    update();
}

void CGdipButton::setImages(const QImage& standard, const QImage& alternate) {
    // Caller images become the active source and are later drawn at their own size, not scaled to
    // the widget.
    m_ownImages = true;
    m_standardOwn = standard;
    m_alternateOwn = alternate;
    invalidateImages();
    update();
}

bool CGdipButton::hasImage() const {
    // Only the active image source is checked; images held by the other source do not count.
    return m_ownImages ? !m_standardOwn.isNull() : !m_standardArt.isNull();
}

bool CGdipButton::hasAlternateImage() const {
    return m_ownImages ? !m_alternateOwn.isNull() : !m_alternateArt.isNull();
}

void CGdipButton::setSelected(bool selected) {
    // An unchanged value returns early, with no repaint and no accessibility event. A change is
    // announced as a checked-state change only while an assistive tool is active.
    if (m_selected == selected) return;
    m_selected = selected;
    update();
    if (QAccessible::isActive()) {
        QAccessible::State changed;
        changed.checked = true;
        QAccessibleStateChangeEvent e(this, changed);
        QAccessible::updateAccessibility(&e);
    }
}

void CGdipButton::setTextColour(const QColor& colour) {
    m_textColour = colour;
    update();
}

CGdipButton::Face CGdipButton::face() const {
    if (!isEnabled()) return Face::Disabled;
    if (m_selected) return Face::Alternate;
    if (isDown()) return Face::Pressed;
    if (m_hover) return Face::Hover;
    return Face::Standard;
}

QSize CGdipButton::sizeHint() const {
    const QFontMetrics fm(font());
    // The hint is the text width plus 16 and the font height plus 10, with minimums of 60 and 24.
    // A 30-pixel text in a 14-pixel-high font gives max(60, 46) by max(24, 24), which is 60x24.
    return {std::max(60, fm.horizontalAdvance(text()) + 16), std::max(24, fm.height() + 10)};
}

void CGdipButton::invalidateImages() {
    // A null QSize never equals a real widget size, so the next imageFor rebuilds all faces.
    m_cachedSize = QSize();
}

QImage CGdipButton::imageFor(Face face) {
    const qreal dpr = devicePixelRatioF();
    // Numbered art is rendered to the current size and ratio. Without an alternate image, the
    // disabled selected face falls back to plain grey and the alternate face to the standard
    // image.
    if (m_cachedSize != size() || m_cachedDpr != dpr) {
        m_standard = m_ownImages ? m_standardOwn : m_standardArt.image(size(), dpr);
        m_alternate = m_ownImages ? m_alternateOwn : m_alternateArt.image(size(), dpr);
        m_bright = art::Brightened(m_standard);
        m_grey = art::Greyed(m_standard);
        m_greyAlternate = m_alternate.isNull() ? m_grey : art::Greyed(m_alternate);
        m_cachedSize = size();
        m_cachedDpr = dpr;
    }
    switch (face) {
    case Face::Hover:
        return m_bright;
    case Face::Disabled:
        return m_selected ? m_greyAlternate : m_grey;
    case Face::Alternate:
        return m_alternate.isNull() ? m_standard : m_alternate;
    case Face::Standard:
    case Face::Pressed:
        break;
    }
    return m_standard;
}

void CGdipButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Face f = face();
    // Only the pressed face shifts the image and the text down and right by one pixel.
    const QPoint shift = f == Face::Pressed ? QPoint(1, 1) : QPoint(0, 0);
    const QImage img = imageFor(f);
    if (!img.isNull()) p.drawImage(shift, img);
    if (!text().isEmpty()) {
        p.setFont(font());
        p.setPen(m_textColour);
        p.drawText(rect().translated(shift), Qt::AlignCenter, text());
    }
    // The focus ring is drawn last so that it sits above both the image and the text.
    if (ShowsFocusRing(this)) DrawFocusRing(p, this);
}

bool CGdipButton::event(QEvent* event) {
    // Only a non-empty tooltip text is intercepted. Returning true stops QAbstractButton from
    // showing its own toolTip property, and the rect argument limits the tip to the button's area.
    if (event->type() == QEvent::ToolTip && !m_tooltip.isEmpty()) {
        const auto* help = static_cast<QHelpEvent*>(event);
        QToolTip::showText(help->globalPos(), m_tooltip, this, rect(), kTooltipMs);
        return true;
    }
    return QAbstractButton::event(event);
}

void CGdipButton::enterEvent(QEnterEvent* event) {
    QAbstractButton::enterEvent(event);
    m_hoverTimer.start();
}

void CGdipButton::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    m_hoverTimer.stop();
    // Leaving clears the hover state at once, even when the timer has already set it.
    m_hover = false;
    update();
}

void CGdipButton::changeEvent(QEvent* event) {
    QAbstractButton::changeEvent(event);
    // Any change event repaints; for example, disabling the button switches it to the disabled
    // face.
    update();
}

} // namespace fenno
