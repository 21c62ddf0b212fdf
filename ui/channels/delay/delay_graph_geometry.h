// DelayGraphGeometry: time <-> pixel mapping, rows, marker hit test and drag steps of the delay
// page's time graph.
#pragma once

#include "protocol/value_convert.h"

#include <array>
#include <optional>
#include <span>
#include <string_view>

namespace fenno {

inline constexpr int kDelayRows = 8;
// Plot margins inside the client area.
inline constexpr int kDelayInsetLeft = 78;
inline constexpr int kDelayInsetRight = 18;
inline constexpr int kDelayInsetTop = 5;
inline constexpr int kDelayInsetBottom = 20;
// The axis spans 0 .. 106 ms; markers stay inside the delay range.
inline constexpr double kDelayAxisMs = 106.0;
// A marker is hit when the pointer is closer than this, both ways.
inline constexpr double kDelayHitRadius = 15.0;
// The marker artwork; its left edge stands at the marker's time.
inline constexpr int kDelayMarkerWidth = 12;
inline constexpr int kDelayMarkerHeight = 16;

class DelayGraphGeometry {
  public:
    DelayGraphGeometry(int width, int height) : m_width(width), m_height(height) {}

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // Too small for the margins: nothing maps, no marker is hit and drags do nothing.
    bool IsEmpty() const {
        return m_width <= kDelayInsetLeft + kDelayInsetRight ||
               m_height <= kDelayInsetTop + kDelayInsetBottom;
    }

    double PlotLeft() const { return kDelayInsetLeft; }
    double PlotRight() const { return m_width - kDelayInsetRight; }
    double PlotTop() const { return kDelayInsetTop; }
    double PlotBottom() const { return m_height - kDelayInsetBottom; }
    double RowHeight() const {
        return double(m_height - kDelayInsetTop - kDelayInsetBottom) / kDelayRows;
    }
    double RowTop(int row) const { return PlotTop() + row * RowHeight(); }
    double RowCentreY(int row) const { return RowTop(row) + RowHeight() / 2; }

    // Client x of a time; the marker of a row stands with its left edge there.
    double XOfTime(double ms) const;
    double MarkerCentreX(double ms) const { return XOfTime(ms) + kDelayMarkerWidth / 2.0; }

    // The first row whose marker is within the hit radius of the point, else nullopt.
    std::optional<int> HitRow(double x, double y, std::span<const double, kDelayRows> ms) const;

    // The delay, in tenths of a ms inside the delay range, that a drag with the pointer at x
    // gives; nullopt while the graph is too small.
    std::optional<int> DragTenths(double pointerX) const;

  private:
    double PixelsPerMs() const {
        return (m_width - kDelayInsetLeft - kDelayInsetRight) / kDelayAxisMs;
    }

    int m_width;
    int m_height;
};

// What a typed delay ("12.5", "12.5ms") comes to, in tenths of a ms inside the delay range;
// nullopt when the text does not begin with a number ("nan", "inf", "abc") or the number is
// beyond double range.
std::optional<int> TypedDelayTenths(std::string_view text);

// The delay page's rows run from 1.5 to 100.0 ms (the output page's slider starts at 1.4).
inline constexpr SliderRange kDelayPageTenths{15, 1000, 1};

} // namespace fenno
