/*
 * Converts values between doubles, integer slider positions and display text. Clamping guards
 * slider ranges against non-finite input, and parsing reads only a leading number from user text.
 * Formatting goes through std::to_chars, so neither depends on the locale.
 */
#include "protocol/value_convert.h"

#include <array>
#include <charconv>
#include <cmath>
#include <system_error>

namespace fenno {
namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Same white space as the C locale's isspace, without asking the locale.
bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string Fixed(double value, int precision, std::string_view suffix) {
    // If to_chars still fails, only the suffix is returned.
    std::array<char, 400> buf{}; // room for any double in fixed notation
    auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), value,
                                   std::chars_format::fixed, precision);
    if (ec != std::errc()) return std::string(suffix);
    std::string text(buf.data(), end);
    text += suffix;
    return text;
}

} // namespace

int SafeSliderPosition(double value, double scale, int min, int max) {
    // The checks run in order: an inverted range, a non-finite value and a NaN product (such as 0
    // times an infinite scale) each return min. Otherwise the rounded product is clamped; for
    // example, 2.55 at scale 10 gives 26 (std::round rounds halves away from zero).
    if (max < min) return min;
    if (!std::isfinite(value)) return min;
    double x = value * scale;
    if (std::isnan(x)) return min;
    x = std::round(x); // an infinite product still clamps to the right end
    if (x <= min) return min;
    if (x >= max) return max;
    return int(x);
}

float ClampToSlider(double value, const SliderRange& r) {
    // The bounds are in value units; for example, min -120 with scale 10 gives -12.
    const double lo = r.min / r.scale, hi = r.max / r.scale;
    if (!std::isfinite(value) || value <= lo) return float(lo);
    if (value >= hi) return float(hi);
    return float(value);
}

double ParseLeadingNumber(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && IsSpace(text[i]))
        ++i;
    bool negative = false;
    // The sign is consumed here and parsing starts after it, because from_chars rejects a leading
    // '+'. For example, " -3.5dB" gives -3.5.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    const size_t start = i;
    size_t digits = 0;
    while (i < text.size() && IsDigit(text[i]))
        ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && IsDigit(text[i]))
            ++i, ++digits;
    }
    // Text with no digits, such as "." or "dB", gives 0.
    if (digits == 0) return 0.0;
    // An exponent counts only when digits follow it: "5e" is 5 followed by text.
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        if (j < text.size() && IsDigit(text[j])) {
            while (j < text.size() && IsDigit(text[j]))
                ++j;
            i = j;
        }
    }
    double value = 0;
    auto [end, ec] =
        std::from_chars(text.data() + start, text.data() + i, value, std::chars_format::general);
    // Overflowing input such as "1e999" fails in from_chars and gives 0.
    if (ec != std::errc() || !std::isfinite(value)) return 0.0;
    return negative ? -value : value;
}

std::string FormatPercent(int percent) {
    return std::to_string(percent) + "%";
}

std::string FormatHz(int hz) {
    return std::to_string(hz) + "Hz";
}

std::string FormatWholeDb(double db) {
    return Fixed(db, 0, "dB");
}

std::string FormatWholeMs(double ms) {
    return Fixed(ms, 0, "ms");
}

// For example, 125 tenths gives "12.5ms".
std::string FormatDelayTenths(int tenths) {
    return Fixed(tenths / 10.0, 1, "ms");
}

std::string FormatRatioTenths(int tenths) {
    return Fixed(tenths / 10.0, 1, ":1");
}

} // namespace fenno
