// Slider positions, typed numbers and value texts of the editors, safe for any host value.
#pragma once

#include <string>
#include <string_view>

namespace fenno {

// The one way an editor turns a host value into a slider position: value × scale rounded to
// the nearest whole step; a non-finite value gives min, anything else is clamped to
// [min, max]. Host values come from the device or a file, so they may be anything.
int SafeSliderPosition(double value, double scale, int min, int max);

// A slider's range and how many steps make one unit of its value.
struct SliderRange {
    int min;
    int max;
    double scale;
};

inline constexpr SliderRange kLevelSlider{0, 100, 1};     // percent
inline constexpr SliderRange kGainSlider{-150, 150, 10};  // tenths of a dB
inline constexpr SliderRange kFreqSlider{20, 20000, 1};   // Hz
inline constexpr SliderRange kQSliderPeq{10, 3000, 100};  // hundredths, PEQ bands
inline constexpr SliderRange kQSliderOther{10, 200, 100}; // hundredths, other kinds
inline constexpr SliderRange kDelaySlider{14, 1000, 10};  // tenths of a ms
inline constexpr SliderRange kSplitSlider{0, 25, 1};      // split table row
inline constexpr SliderRange kThresholdSlider{-60, 0, 1}; // dB
inline constexpr SliderRange kRatioSlider{10, 300, 10};   // tenths, 1.0:1 .. 30.0:1
inline constexpr SliderRange kAttackSlider{1, 100, 1};    // ms
inline constexpr SliderRange kReleaseSlider{1, 1000, 1};  // ms

inline int ToSlider(double value, const SliderRange& r) {
    return SafeSliderPosition(value, r.scale, r.min, r.max);
}
inline float FromSlider(int position, const SliderRange& r) {
    return float(position / r.scale);
}
// A value as the slider can hold it: non-finite → the range minimum, else clamped, not rounded.
float ClampToSlider(double value, const SliderRange& r);

// Named conversions; each rounds to the nearest step and stays inside its slider's range.
inline int GainToTenths(double db) {
    return ToSlider(db, kGainSlider);
}
inline float TenthsToGain(int tenths) {
    return FromSlider(tenths, kGainSlider);
}
inline int QToHundredths(double q, bool peq) {
    return ToSlider(q, peq ? kQSliderPeq : kQSliderOther);
}
inline float HundredthsToQ(int hundredths) {
    return FromSlider(hundredths, kQSliderPeq);
}
inline int DelayToTenths(double ms) {
    return ToSlider(ms, kDelaySlider);
}
inline float TenthsToDelay(int tenths) {
    return FromSlider(tenths, kDelaySlider);
}
inline int RatioToTenths(double ratio) {
    return ToSlider(ratio, kRatioSlider);
}
inline float TenthsToRatio(int tenths) {
    return FromSlider(tenths, kRatioSlider);
}

// The leading decimal number of a typed text: optional white space, optional sign, digits with
// an optional fraction, an optional exponent; whatever follows ("dB", "Hz") is ignored.
// "nan", "inf" and hex are not numbers here, and neither is a value beyond double range: 0.
// The locale never matters. Callers clamp before narrowing to float or int.
double ParseLeadingNumber(std::string_view text);

// Value texts, independent of the C locale that the GUI toolkit may have set.
std::string FormatPercent(int percent);    // "%d%%"
std::string FormatHz(int hz);              // "%dHz"
std::string FormatWholeDb(double db);      // "%.0fdB"
std::string FormatWholeMs(double ms);      // "%.0fms"
std::string FormatDelayTenths(int tenths); // "%.1fms" of tenths / 10
std::string FormatRatioTenths(int tenths); // "%.1f:1" of tenths / 10

} // namespace fenno
