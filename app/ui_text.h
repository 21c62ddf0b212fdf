// Colours of the shell's windows. Texts are picked with PickText and backgrounds painted with
// PaintBackground (ui/controls/page_widgets.h), as in every page.
#pragma once

#include "app/lang/tr2.h"

#include <QColor>
#include <QString>

class QWidget;

namespace fenno {

inline QColor LinkUpColour() {
    return QColor(0, 150, 0);
}
inline QColor LinkDownColour() {
    return QColor(220, 0, 0);
}

} // namespace fenno
