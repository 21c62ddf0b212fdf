// SmallEqGeometry: mapping and 56-point curve evaluation of the small read-only EQ preview.
#pragma once

#include "eq/eq_band.h"

#include <array>

namespace fenno {

inline constexpr int kSmallEqPoints = 56;
inline constexpr int kSmallEqBands = 7;

struct SmallEqMargins {
    int left = 2;
    int top = 2;
    int right = 2;
    int bottom = 2;
};

// Frequency axis log10(f / 10) / 3.4 of the inner width (10 Hz .. about 25 kHz), gain axis
// +-15 dB over the inner height.
class SmallEqGeometry {
  public:
    SmallEqGeometry() = default;
    SmallEqGeometry(int clientWidth, int clientHeight, SmallEqMargins margins = {});

    int InnerWidth() const { return m_width - m_margins.left - m_margins.right; }
    int InnerHeight() const { return m_height - m_margins.top - m_margins.bottom; }
    bool IsEmpty() const { return InnerWidth() <= 0 || InnerHeight() <= 0; }
    const SmallEqMargins& Margins() const { return m_margins; }

    double FreqToX(double hz) const;
    double GainToY(double db) const;
    // Curve point u (0..55): its x and the whole-hertz frequency evaluated there.
    double PointX(int u) const;
    int PointFreq(int u) const;

  private:
    int m_width = 0;
    int m_height = 0;
    SmallEqMargins m_margins;
};

// A band's level at one frequency, at 48 kHz. Kind 0 gives 0 dB; every other kind uses the
// device's coefficients, with the gain only where the kind carries one.
double SmallEqBandDb(const EqBand& band, double hz);

// Tenths as the preview rounds them: trunc(10 g + 0.5) / 10.
float SmallEqTenths(double db);

} // namespace fenno
