// CaptionDelayButton: the wording of page button 1074 on the compressor and delay pages.
#pragma once

#include "ui/channels/page_bar.h"
#include "ui/controls/image_button.h"

namespace fenno {

// On these two pages 1074 leads to the delay page, so it says so whatever the shared tables
// (bar and language) call it elsewhere.
inline constexpr BarCaption kDelayButtonCaption{"延时", "Delay"};

inline void CaptionDelayButton(COutputPageBar* bar, int language) {
    if (CGdipButton* button = bar->Button(kPageButton1074Id))
        button->setText(kDelayButtonCaption.Text(language));
}

} // namespace fenno
