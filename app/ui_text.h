// Colours and small helpers shared by the shell's windows.
#pragma once

#include "app/lang/tr2.h"

#include <QColor>
#include <QString>

class QWidget;

namespace fenno {

// Background of the shell's dialogs (light blue).
inline QColor DialogBackground() {
    return QColor(240, 250, 255);
}
inline QColor LinkUpColour() {
    return QColor(0, 150, 0);
}
inline QColor LinkDownColour() {
    return QColor(220, 0, 0);
}

// Shorthand for an inline text pair; Tr2 decides, so there is one rule for every pair.
inline QString Pick(int language, const char* zh, const char* en) {
    return Tr2{zh, en}.pick(language);
}

// Fills the widget's background with the dialogs' light blue.
void PaintDialogBackground(QWidget* w);

} // namespace fenno
