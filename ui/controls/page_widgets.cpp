/*
 * Helpers that build the standard page pieces. Each widget is created as a child of parent, so the
 * parent owns it, is tagged with a control id where asked, and gets one fixed look.
 */
#include "ui/controls/page_widgets.h"

#include "ui/controls/control_id.h"
#include "ui/controls/image_slider.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPalette>
#include <QSignalBlocker>
#include <QWheelEvent>

namespace fenno {

void PaintBackground(QWidget* page, const QColor& colour) {
    // Without auto-fill the palette's Window colour is not painted behind the widget.
    page->setAutoFillBackground(true);
    QPalette pal = page->palette();
    pal.setColor(QPalette::Window, colour);
    page->setPalette(pal);
}

CXBmpSlider* MakeImageSlider(int id, const SliderArt& art, const QColor& background,
                             QWidget* parent) {
    auto* s = new CXBmpSlider(id, parent);
    // The art's numbers and margins go to the slider, and its range stays at the slider's default
    // until the page sets it.
    s->setImages(art.track, art.thumb, art.focusedThumb, art.disabledThumb);
    s->setMargins(art.left, art.right, art.top, art.bottom);
    s->setBackgroundColour(background);
    return s;
}

QLabel* MakeCaptionLabel(int id, QWidget* parent) {
    auto* label = new QLabel(parent);
    if (id >= 0) SetControlId(label, id);
    return label;
}

QLabel* MakeValueLabel(int id, int minWidth, QWidget* parent) {
    auto* label = new QLabel(parent);
    SetControlId(label, id);
    label->setMinimumWidth(minWidth);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

void SetCheckedQuietly(QAbstractButton* button, bool checked) {
    // The blocker silences every signal of the button until the end of this scope, so toggled and
    // clicked handlers never see the stored value.
    const QSignalBlocker quiet(button);
    button->setChecked(checked);
}

QLabel* MakePageTitle(QWidget* parent, double scale) {
    auto* title = new QLabel(parent);
    QFont font = title->font();
    font.setBold(true);
    // The scale multiplies the label's current point size, e.g. 10 pt at the default 1.4 gives 14
    // pt.
    font.setPointSizeF(font.pointSizeF() * scale);
    title->setFont(font);
    return title;
}

QGroupBox* MakeCaptionGroup(QWidget* parent) {
    auto* group = new QGroupBox(parent);
    group->setProperty("captionPassThrough", true);
    return group;
}

bool ForwardWheel(QWidget* page, QWidget* target, QWheelEvent* event, bool& busy) {
    // busy is set before the send and cleared after, so a target that calls ForwardWheel again
    // with the same flag gets false instead of recursing.
    if (!target || target == page || !page->isAncestorOf(target) || busy) return false;
    busy = true;
    // The global position is mapped into the target, while deltas, buttons, modifiers, phase and
    // inversion are copied unchanged.
    const QPointF local = target->mapFromGlobal(event->globalPosition());
    QWheelEvent forwarded(local, event->globalPosition(), event->pixelDelta(), event->angleDelta(),
                          event->buttons(), event->modifiers(), event->phase(), event->inverted());
    QApplication::sendEvent(target, &forwarded);
    busy = false;
    // The original event is accepted so it does not travel on to the page's parents.
    event->accept();
    return true;
}

} // namespace fenno
