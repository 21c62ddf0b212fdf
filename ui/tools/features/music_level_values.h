// The automatic music input level's four values: slider positions and what a slider move sends.
#pragma once

#include "protocol/channel_logic.h"
#include "protocol/param_store.h"

#include <array>

namespace fenno {

// Slider positions for threshold (dB), ratio (tenths), attack and release (ms), each rounded to
// the nearest step and held to its slider; a non-finite value shows as its slider's minimum.
std::array<int, 4> MusicLevelPositions(const CompressorValues& kept);

// The four values for SetMusicCompressor when `moved` went to `position`: the moved one from
// the position, the others from the kept values held to their ranges, with attack and release
// rounded to whole milliseconds (a kept 59.99999 ms must go out as 60, not 59).
CompressorValues MusicLevelForSend(const CompressorValues& kept, CompressorSlider moved,
                                   int position);

} // namespace fenno
