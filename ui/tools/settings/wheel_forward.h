// ForwardWheelToFocusedSlider: wheel turns anywhere over a tool window move its focused slider.
#pragma once

#include "ui/controls/image_slider.h"

#include <QApplication>
#include <QWheelEvent>

namespace fenno {

// True when the turn went to the slider; guard stops the slider's own unused turns coming back.
inline bool ForwardWheelToFocusedSlider(QWidget* window, QWheelEvent* event, bool& guard) {
    auto* focus = qobject_cast<CXBmpSlider*>(window->focusWidget());
    if (!focus || !window->isAncestorOf(focus) || guard) return false;
    guard = true;
    const QPointF local = focus->mapFromGlobal(event->globalPosition());
    QWheelEvent forwarded(local, event->globalPosition(), event->pixelDelta(), event->angleDelta(),
                          event->buttons(), event->modifiers(), event->phase(), event->inverted());
    QApplication::sendEvent(focus, &forwarded);
    guard = false;
    event->accept();
    return true;
}

} // namespace fenno
