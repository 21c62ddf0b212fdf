#include "ui/channels/delay/delay_graph_geometry.h"

#include "protocol/value_convert.h"

#include <cctype>
#include <cmath>

namespace fenno {

double DelayGraphGeometry::XOfTime(double ms) const {
    return PlotLeft() + std::abs(PixelsPerMs() * ms);
}

std::optional<int> DelayGraphGeometry::HitRow(double x, double y,
                                              std::span<const double, kDelayRows> ms) const {
    if (IsEmpty()) return std::nullopt;
    for (int row = 0; row < kDelayRows; ++row) {
        if (!std::isfinite(ms[size_t(row)])) continue;
        if (std::abs(MarkerCentreX(ms[size_t(row)]) - x) < kDelayHitRadius &&
            std::abs(RowCentreY(row) - y) < kDelayHitRadius)
            return row;
    }
    return std::nullopt;
}

std::optional<int> DelayGraphGeometry::DragTenths(double pointerX) const {
    // Without room for the plot the division below would be by zero or a negative width.
    if (IsEmpty()) return std::nullopt;
    const double markerX = pointerX - kDelayMarkerWidth / 2.0;
    return DelayToTenths((markerX - PlotLeft()) / PixelsPerMs());
}

std::optional<int> TypedDelayTenths(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    // A number starts with a digit, or a point and a digit; anything else is not a delay.
    bool nonZero = false, any = false, point = false;
    for (size_t j = i; j < text.size(); ++j) {
        const char c = text[j];
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        if (!std::isdigit(static_cast<unsigned char>(c))) break;
        any = true;
        nonZero = nonZero || c != '0';
    }
    if (!any) return std::nullopt;
    const double value = ParseLeadingNumber(text);
    // The parser answers 0 for a number beyond double range; that is no delay of 0.
    if (value == 0 && nonZero) return std::nullopt;
    return DelayToTenths(value);
}

} // namespace fenno
