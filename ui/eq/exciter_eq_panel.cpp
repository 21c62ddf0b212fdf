/*
 * Builds the exciter graph with its title drawn last and three bands preset to 31, 62 and 125 Hz,
 * and hands the host's bands on to CEqPanel::ShowBands.
 */
#include "ui/eq/exciter_eq_panel.h"

#include <array>

namespace fenno {

CExciterEQPanel::CExciterEQPanel(QWidget* parent) : CEqPanel(parent) {
    SetTitleLast(true);
    std::array<EqBand, kBands> initial{};
    constexpr std::array<float, kBands> kInitialFreqs{31.0f, 62.0f, 125.0f};
    for (int i = 0; i < kBands; ++i)
        initial[i].frequency = kInitialFreqs[i];
    SetBands(initial);
}

void CExciterEQPanel::SetBands(std::span<const EqBand> bands) {
    // Only the first three bands are shown: five bands in shows bands 0..2, and two bands in shows
    // both.
    ShowBands(bands.first(std::min<size_t>(bands.size(), kBands)));
}

void CExciterEQPanel::SetTitle(const QString& title) {
    m_title = title;
    TextsChanged();
}

} // namespace fenno
