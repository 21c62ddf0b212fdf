/*
 * Draws and drives a slider widget built from numbered artwork. The setters store range, position,
 * look and images, then request a repaint, and also a new size hint or an image rebuild where the
 * geometry changes. Every position, hit-test and thumb rectangle goes through mapping(), a
 * SliderGeometry built fresh from the current size, thumb size, margins, orientation and range.
 * Mouse, key, wheel and assistive input all end in notifyChanged, which repaints, informs
 * assistive tools and emits positionChanged. Key, wheel and assistive steps then emit released at
 * once, while a mouse gesture emits it on button release. Artwork pixmaps are cached for one
 * widget size and pixel ratio and rebuilt lazily in images().
 */
#include "ui/controls/image_slider.h"

#include "ui/controls/control_accessibility.h"
#include "ui/controls/control_art.h"
#include "ui/controls/control_id.h"

#include <QAccessible>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <utility>

namespace fenno {
namespace {

// Qt reports one standard wheel notch as an angleDelta of 120, so each full 120 becomes one
// position step.
constexpr int kWheelNotch = 120;

// Artwork numbers for the track and the three thumb faces, in the order setImages takes them.
struct ImageIds {
    int track, thumb, focused, disabled;
};

// Sliders that were never given images get the look of the output page.
constexpr ImageIds kDefaultHorizontal{324, 320, 369, 325};
constexpr ImageIds kDefaultVertical{448, 449, 447, 450};

} // namespace

CXBmpSlider::CXBmpSlider(int controlId, QWidget* parent) : QWidget(parent) {
    InstallControlAccessibility();
    SetControlId(this, controlId);
    // The press handler takes the focus itself, so a disabled slider does not get it by click.
    setFocusPolicy(Qt::TabFocus);
    // The initial background colour is opaque, so Qt skips erasing behind the widget until
    // setBackgroundColour says otherwise.
    setAttribute(Qt::WA_OpaquePaintEvent, m_background.alpha() == 255);
}

int CXBmpSlider::controlId() const {
    return ControlId(this);
}

// Example: setRange(100, 0) stores 0..100, and a position of 120 is then clamped to 100 by a
// mapping that reads the just-stored bounds. No signal is sent, even if the clamp moves the
// position.
void CXBmpSlider::setRange(int min, int max) {
    if (min > max) std::swap(min, max);
    m_min = min;
    m_max = max;
    m_pos = mapping().clamp(m_pos);
    update();
}

// Only assistive tools hear of a real change; positionChanged and released are not emitted, so
// pages can load stored values without them echoing back.
void CXBmpSlider::setPos(int pos) {
    const int old = m_pos;
    m_pos = mapping().clamp(pos);
    update();
    if (m_pos != old) announceValue();
}

void CXBmpSlider::setSliderEnabled(bool enabled) {
    m_enabled = enabled;
    // A drag in progress ends, so further mouse moves are ignored. m_pressed stays set, so the
    // coming button release still emits released.
    if (!enabled) m_dragging = false;
    update();
}

void CXBmpSlider::setOrientation(bool vertical) {
    m_vertical = vertical;
    // The cached artwork and the size hints depend on orientation, so the images are rebuilt on
    // the next paint and the layout is asked to query the hints again.
    invalidateImages();
    updateGeometry();
    update();
}

void CXBmpSlider::setMargins(int left, int right, int top, int bottom) {
    // The arguments arrive as left, right, top, bottom, while QMargins takes left, top, right,
    // bottom, hence the reordering.
    m_margins = QMargins(left, top, right, bottom);
    invalidateImages();
    updateGeometry();
    update();
}

void CXBmpSlider::setBackgroundColour(const QColor& colour) {
    m_background = colour;
    // A see-through colour lets the page show under the slider, so Qt must paint it first.
    setAttribute(Qt::WA_OpaquePaintEvent, colour.alpha() == 255);
    update();
}

void CXBmpSlider::setImages(int track, int thumb, int focusedThumb, int disabledThumb) {
    m_ownImages = false;
    m_trackId = track;
    m_thumbId = thumb;
    m_focusedId = focusedThumb;
    m_disabledId = disabledThumb;
    // Switching from own pixmaps back to numbers must drop the cache; otherwise images() would
    // return the caller's pixmaps for a matching size.
    invalidateImages();
    updateGeometry();
    update();
}

void CXBmpSlider::setImages(const QPixmap& background, const QPixmap& fill, const QPixmap& thumb,
                            const QPixmap& focusedThumb, const QPixmap& disabledThumb) {
    m_ownImages = true;
    // Own pixmaps bypass the size cache, so nothing is invalidated; they are drawn at their own
    // size whatever the widget size.
    m_images = {background, fill, thumb, focusedThumb, disabledThumb};
    updateGeometry();
    update();
}

QSize CXBmpSlider::thumbSize() const {
    // A thumb id of 0 falls back to the orientation's default thumb. An id that is not
    // slider-thumb artwork falls back to the default size.
    if (m_ownImages) return m_images.thumb.deviceIndependentSize().toSize();
    const int id =
        m_thumbId ? m_thumbId : (m_vertical ? kDefaultVertical : kDefaultHorizontal).thumb;
    const art::ArtInfo info = art::Lookup(id);
    return info.kind == art::ArtInfo::Kind::SliderThumb ? info.thumbSize
                                                        : art::DefaultThumbSize(m_vertical);
}

SliderGeometry CXBmpSlider::mapping() const {
    return {size(), thumbSize(), m_margins, m_vertical, m_min, m_max};
}

QSize CXBmpSlider::sizeHint() const {
    const QSize t = thumbSize();
    // Along the track the hint is a fixed 120 pixels. Across it the hint is the thumb plus both
    // margins, e.g. top 3 and bottom 2 around an h-high thumb give h + 5.
    if (m_vertical) return {m_margins.left() + t.width() + m_margins.right(), 120};
    return {120, m_margins.top() + t.height() + m_margins.bottom()};
}

QSize CXBmpSlider::minimumSizeHint() const {
    // The minimum fits the thumb plus margins in both directions, so the track is never shorter
    // than one thumb.
    const QSize t = thumbSize();
    return {m_margins.left() + t.width() + m_margins.right(),
            m_margins.top() + t.height() + m_margins.bottom()};
}

void CXBmpSlider::invalidateImages() {
    // An invalid QSize never equals a widget's size, so the next images() call rebuilds the
    // artwork.
    m_imagesSize = QSize();
}

const CXBmpSlider::Images& CXBmpSlider::images() {
    const qreal dpr = devicePixelRatioF();
    // The cache is used for own pixmaps, and for numbered art when neither the size nor the device
    // pixel ratio has changed since the last build.
    if (m_ownImages || (m_imagesSize == size() && m_imagesDpr == dpr)) return m_images;
    const ImageIds fallback = m_vertical ? kDefaultVertical : kDefaultHorizontal;
    // A zero track id selects the orientation's whole default set; otherwise all four stored ids
    // are used as given.
    const ImageIds ids =
        m_trackId ? ImageIds{m_trackId, m_thumbId, m_focusedId, m_disabledId} : fallback;
    const SliderGeometry g = mapping();
    // Artwork of kind None yields the fallback accent; any other kind supplies its own.
    auto accentOf = [](int id, QColor otherwise) {
        const art::ArtInfo info = art::Lookup(id);
        return info.kind == art::ArtInfo::Kind::None ? otherwise : info.accent;
    };
    const QColor trackAccent = accentOf(ids.track, QColor(25, 181, 254));
    auto thumb = [&](int id, art::ThumbLook look) {
        const art::ArtInfo info = art::Lookup(id);
        // A thumb id that is not thumb artwork gives a null pixmap, which paintEvent draws as
        // nothing.
        if (info.kind != art::ArtInfo::Kind::SliderThumb) return QPixmap();
        return art::SliderThumb(g.thumb, m_vertical, look, info.accent, dpr);
    };
    // Both track layers come from one geometry and accent and differ only in the flag; paintEvent
    // shows the second one only on the filled side of the thumb.
    const bool haveTrack = art::Lookup(ids.track).kind == art::ArtInfo::Kind::SliderTrack;
    m_images.background = haveTrack ? art::SliderTrack(g, trackAccent, false, dpr) : QPixmap();
    m_images.fill = haveTrack ? art::SliderTrack(g, trackAccent, true, dpr) : QPixmap();
    m_images.thumb = thumb(ids.thumb, art::ThumbLook::Normal);
    m_images.focusedThumb = thumb(ids.focused, art::ThumbLook::Focused);
    m_images.disabledThumb = thumb(ids.disabled, art::ThumbLook::Disabled);
    m_imagesSize = size();
    m_imagesDpr = dpr;
    return m_images;
}

// Qt's backing store already double-buffers the widget; only the track layers are cached.
void CXBmpSlider::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), m_background);
    const Images& im = images();
    const SliderGeometry g = mapping();
    const QRect thumb = g.thumbRect(m_pos);

    p.drawPixmap(0, 0, im.background);
    p.save();
    // Vertical sliders fill from the thumb's top edge down to the bottom, horizontal ones from the
    // left edge up to the thumb's left edge. For example, a thumb at x = 50 clips the fill to
    // columns 0..49.
    if (m_vertical)
        p.setClipRect(QRect(0, thumb.top(), width(), height() - thumb.top()));
    else
        p.setClipRect(QRect(0, 0, thumb.left(), height()));
    p.drawPixmap(0, 0, im.fill);
    p.restore();

    // The disabled state wins over focus, so a disabled slider that holds the focus still shows
    // the disabled face.
    const QPixmap& face = !m_enabled ? im.disabledThumb : hasFocus() ? im.focusedThumb : im.thumb;
    p.drawPixmap(thumb.topLeft(), face);
}

void CXBmpSlider::announceValue() {
    // No event is built while no assistive client is active.
    if (!QAccessible::isActive()) return;
    QAccessibleValueChangeEvent e(this, m_pos);
    QAccessible::updateAccessibility(&e);
}

void CXBmpSlider::notifyChanged() {
    update();
    announceValue();
    emit positionChanged(controlId(), m_pos);
}

// released is emitted even when the clamp leaves the position unchanged, e.g. Right at the
// maximum.
void CXBmpSlider::moveAndReport(int steps) {
    m_pos = mapping().clamp(m_pos + steps);
    notifyChanged();
    emit released(controlId(), m_pos);
}

void CXBmpSlider::stepBy(int steps) {
    // The enabled check sits here and in keyPressEvent, not in moveAndReport, which the wheel
    // reaches whatever the flag.
    if (m_enabled) moveAndReport(steps);
}

// A value set by an assistive tool behaves like a key press: the change at the new position,
// then the release. Nothing is reported at the old position, which would send it again.
void CXBmpSlider::dragTo(int pos) {
    // m_pressed keeps an outside value from landing in the middle of a mouse gesture, whose
    // release would emit released again.
    if (!m_enabled || m_pressed) return;
    setFocus(Qt::OtherFocusReason);
    m_pos = mapping().clamp(pos);
    notifyChanged();
    emit released(controlId(), m_pos);
}

void CXBmpSlider::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_enabled) {
        event->ignore();
        return;
    }
    setFocus(Qt::MouseFocusReason);
    m_pressed = true;
    const SliderGeometry g = mapping();
    const QPoint at = event->position().toPoint();
    // A press on the thumb starts a drag. A press elsewhere replaces the position with
    // stepToward's result and starts no drag, so later moves are ignored. Either way
    // positionChanged fires now, and released waits for the button.
    if (g.hitsThumb(m_pos, at))
        m_dragging = true;
    else
        m_pos = g.stepToward(m_pos, at);
    notifyChanged();
}

void CXBmpSlider::mouseMoveEvent(QMouseEvent* event) {
    if (!m_dragging) {
        event->ignore();
        return;
    }
    const int pos = mapping().dragPos(event->position().toPoint());
    // Sub-step pointer moves would only repeat the same value to the device.
    if (pos == m_pos) return;
    m_pos = pos;
    notifyChanged();
}

void CXBmpSlider::mouseReleaseEvent(QMouseEvent* event) {
    // Only the left button, after an accepted press, ends the gesture; released is emitted even if
    // the position never changed.
    if (event->button() != Qt::LeftButton || !m_pressed) {
        event->ignore();
        return;
    }
    m_pressed = false;
    m_dragging = false;
    update();
    emit released(controlId(), m_pos);
}

void CXBmpSlider::keyPressEvent(QKeyEvent* event) {
    // Tab and Backtab go to QWidget so that focus navigation keeps working.
    if (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Every other key stays with the slider, also while it is disabled.
    event->accept();
    if (!m_enabled) return;
    int step = 0;
    // Up and Right add one and Down and Left subtract one; any other key is accepted and has no
    // effect.
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Right:
        step = 1;
        break;
    case Qt::Key_Left:
    case Qt::Key_Down:
        step = -1;
        break;
    default:
        return;
    }
    moveAndReport(step);
}

void CXBmpSlider::wheelEvent(QWheelEvent* event) {
    event->accept();
    // High-resolution wheels deliver fractions of a notch; they add up to whole steps.
    m_wheelRemainder += event->angleDelta().y();
    // Integer division truncates toward zero. A total of 200 gives one step and keeps 80, and -200
    // gives -1 and keeps -80, so partial turns carry over in either direction. Only the vertical
    // delta counts.
    const int notches = m_wheelRemainder / kWheelNotch;
    if (notches == 0) return;
    m_wheelRemainder -= notches * kWheelNotch;
    // There is no m_enabled check, so a disabled slider still moves with the wheel.
    moveAndReport(notches);
}

void CXBmpSlider::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    update();
    // Every focus gain, whether by Tab, click or dragTo, emits focusGained with the current
    // position.
    emit focusGained(controlId(), m_pos);
}

void CXBmpSlider::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    // Repaints so the thumb returns from its focused face.
    update();
}

} // namespace fenno
