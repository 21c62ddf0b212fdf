// Page widgets: the pieces every editor page and tool window builds the same way — bilingual
// built-in texts, the page background, image sliders, caption group boxes and the wheel that
// follows the focused control.
#pragma once

#include "app/lang/tr2.h"

#include <QColor>
#include <QString>

class QAbstractButton;
class QGroupBox;
class QLabel;
class QWheelEvent;
class QWidget;

namespace fenno {

class CXBmpSlider;

// The English text for language 1, the Chinese one for every other (the one rule, Tr2's).
inline QString PickText(int language, const char* zh, const char* en) {
    return Tr2{zh, en}.pick(language);
}

// A built-in text in both languages, so that no control is nameless when a table lacks a key.
struct BilingualText {
    const char* zh;
    const char* en;
    QString Text(int language) const { return PickText(language, zh, en); }
};

// The light blue behind the controls of every page.
inline const QColor kPageBackground{240, 250, 255};

// Fills the widget's window role with `colour`.
void PaintBackground(QWidget* page, const QColor& colour = kPageBackground);

// The four images of a horizontal image slider and its margins around the track.
struct SliderArt {
    int track = 0;
    int thumb = 0;
    int focusedThumb = 0;
    int disabledThumb = 0;
    int left = 0, right = 0, top = 0, bottom = 0;
};

// The standard horizontal slider artwork; rows packed tight use the narrow margins.
inline constexpr SliderArt kStandardSliderArt{324, 320, 369, 325, 7, 7, 3, 2};
inline constexpr SliderArt kNarrowSliderArt{324, 320, 369, 325, 3, 3, 3, 2};

// An image slider with that art over `background`; range and size are left to the page.
CXBmpSlider* MakeImageSlider(int id, const SliderArt& art, const QColor& background,
                             QWidget* parent);

// A caption label carrying control id `id` for the caption table; none when id is negative.
QLabel* MakeCaptionLabel(int id, QWidget* parent);
// A right-aligned value text carrying control id `id`, at least `minWidth` wide.
QLabel* MakeValueLabel(int id, int minWidth, QWidget* parent);

// Sets a check box or radio button from stored values without it reporting a user change.
void SetCheckedQuietly(QAbstractButton* button, bool checked);

// A bold page title, `scale` times the label's usual size.
QLabel* MakePageTitle(QWidget* parent, double scale = 1.4);

// A group whose controls the caption table reaches as if they were the page's own.
QGroupBox* MakeCaptionGroup(QWidget* parent);

// Resends a wheel turn to `target`, a control inside `page`, in the target's own coordinates.
// False, and nothing sent, when there is no target, it is the page itself or outside it, or a
// resend is already under way (`busy` guards against the target handing the turn back).
bool ForwardWheel(QWidget* page, QWidget* target, QWheelEvent* event, bool& busy);

} // namespace fenno
