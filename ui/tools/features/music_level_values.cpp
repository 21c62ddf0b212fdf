/*
 * Converts the automatic music level's four compressor values into slider positions, and builds
 * the full set of values to send when one slider moves. MusicLevelForSend starts from the kept
 * values held to their sliders and replaces only the moved one, so each send carries all four
 * values.
 */
#include "ui/tools/features/music_level_values.h"

#include "protocol/value_convert.h"

namespace fenno {
namespace {

// The position goes through SafeSliderPosition with a step of 1 and the slider's min and max
// before FromSlider turns it back into a value.
float FromPosition(int position, const SliderRange& r) {
    return FromSlider(SafeSliderPosition(position, 1.0, r.min, r.max), r);
}

} // namespace

std::array<int, 4> MusicLevelPositions(const CompressorValues& kept) {
    return {ToSlider(kept.threshold, kThresholdSlider), ToSlider(kept.ratio, kRatioSlider),
            ToSlider(kept.attackMs, kAttackSlider), ToSlider(kept.releaseMs, kReleaseSlider)};
}

CompressorValues MusicLevelForSend(const CompressorValues& kept, CompressorSlider moved,
                                   int position) {
    // Attack and release go through ToSlider and back to float, which rounds them to whole
    // positions. Threshold and ratio are only clamped.
    CompressorValues v{ClampToSlider(kept.threshold, kThresholdSlider),
                       ClampToSlider(kept.ratio, kRatioSlider),
                       float(ToSlider(kept.attackMs, kAttackSlider)),
                       float(ToSlider(kept.releaseMs, kReleaseSlider))};
    switch (moved) {
    case CompressorSlider::Threshold:
        v.threshold = FromPosition(position, kThresholdSlider);
        break;
    case CompressorSlider::Ratio:
        v.ratio = FromPosition(position, kRatioSlider);
        break;
    case CompressorSlider::Attack:
        v.attackMs = FromPosition(position, kAttackSlider);
        break;
    case CompressorSlider::Release:
        v.releaseMs = FromPosition(position, kReleaseSlider);
        break;
    }
    return v;
}

} // namespace fenno
