// ShowsFocusRing / DrawFocusRing: the keyboard-focus outline of the owner-drawn button and meter.
#pragma once

class QPainter;
class QWidget;

namespace fenno {

// True while the widget has the focus and its window has seen the focus move by keyboard
// (Tab, Backtab, a shortcut). A mouse user already sees the pressed face, so, as the
// platform's own buttons do, the outline is kept for keyboard users.
bool ShowsFocusRing(const QWidget* widget);

// A one-pixel outline along the widget's edge in the palette's highlight colour.
void DrawFocusRing(QPainter& painter, const QWidget* widget);

} // namespace fenno
