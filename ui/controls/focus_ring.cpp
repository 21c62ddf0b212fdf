#include "ui/controls/focus_ring.h"

#include <QPainter>
#include <QPalette>
#include <QWidget>

namespace fenno {

bool ShowsFocusRing(const QWidget* widget) {
    return widget->hasFocus() && widget->window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

void DrawFocusRing(QPainter& painter, const QWidget* widget) {
    // Filled strips stay one logical pixel wide and fully inside at any pixel ratio.
    const QRect r = widget->rect();
    const QColor c = widget->palette().color(QPalette::Highlight);
    painter.fillRect(QRect(r.left(), r.top(), r.width(), 1), c);
    painter.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), c);
    painter.fillRect(QRect(r.left(), r.top(), 1, r.height()), c);
    painter.fillRect(QRect(r.right(), r.top(), 1, r.height()), c);
}

} // namespace fenno
