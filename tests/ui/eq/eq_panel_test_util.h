// Helpers for driving EQ panels in widget tests: menu hook, handle points, wheel events.
#pragma once

#include "ui/eq/eq_panel.h"

#include <QApplication>
#include <QPoint>
#include <QWheelEvent>
#include <cmath>
#include <vector>

namespace fenno::test {

// Chooses menu commands without a popup and records which menus were asked for.
template <class Panel> class MenuHookPanel : public Panel {
  public:
    using Panel::Panel;
    enum Asked { Kind, CopyPaste };
    int answer = 0;
    std::vector<Asked> asked;

  protected:
    int ChooseMenuCommand(typename Panel::PanelMenu menu, QPoint) override {
        asked.push_back(menu == Panel::PanelMenu::Kind ? Kind : CopyPaste);
        return answer;
    }
};

// Client point dx, dy whole pixels from a band's handle centre, rounded up from the centre so
// that "9 px" means at least 9 and less than 10 px away.
inline QPoint NearHandle(const CEqPanel& panel, int index, int dx = 0, int dy = 0) {
    const PlotPoint c = panel.Geometry().HandleCentre(*panel.Band(index));
    const auto away = [](double centre, int d) {
        return d >= 0 ? static_cast<int>(std::ceil(centre)) + d
                      : static_cast<int>(std::floor(centre)) + d;
    };
    return {away(c.x, dx), away(c.y, dy)};
}

// One wheel message; true when the widget accepted it.
inline bool Wheel(QWidget* w, QPoint at, int delta) {
    QWheelEvent e(QPointF(at), QPointF(w->mapToGlobal(at)), QPoint(), QPoint(0, delta),
                  Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
    return e.isAccepted();
}

// Pointer movement without a button (QTest moves the cursor instead, which offscreen ignores).
inline void Hover(QWidget* w, QPoint at) {
    QMouseEvent e(QEvent::MouseMove, QPointF(at), QPointF(w->mapToGlobal(at)), Qt::NoButton,
                  Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

} // namespace fenno::test
