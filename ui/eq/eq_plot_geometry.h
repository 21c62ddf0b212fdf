// EqPlotGeometry: pixel <-> value mapping, hit tests and edit steps of the EQ graph panel.
#pragma once

#include "eq/eq_band.h"

#include <array>
#include <span>

namespace fenno {

// Insets of the plot area inside the panel's client area.
inline constexpr int kPlotInsetLeft = 36;
inline constexpr int kPlotInsetTop = 18;
inline constexpr int kPlotInsetRight = 6;
inline constexpr int kPlotInsetBottom = 20;

// A handle is hit when the pointer is closer than this in both x and y.
inline constexpr float kLeftHitRadius = 10.0f;
inline constexpr float kRightHitRadius = 16.0f;
inline constexpr float kHoverRadius = 16.0f;

// In output blocks only the free bands and the group master (0..9) can be picked.
inline constexpr int kPressableOutputBands = 10;

struct PlotRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

// A point in client or plot coordinates (the type does not say which; the names do).
struct PlotPoint {
    double x = 0.0;
    double y = 0.0;
};

// Keys that edit the selected band. QUp/QDown are the plus/equals and minus keys.
enum class EqKey { Left, Right, Up, Down, QUp, QDown };

// Colour of the gain in the info line.
enum class GainColour { Green, Yellow, Red };

// One row of a band's value labels: caption ("F:", "G:", "Q:") and value, client coordinates
// of the text's top-left corner.
struct ValueLabelRow {
    int captionX = 0;
    int valueX = 0;
    int y = 0;
};

// Rows for frequency, gain and Q, in that order.
using ValueLabelRows = std::array<ValueLabelRow, 3>;

class EqPlotGeometry {
  public:
    // An empty geometry: every drag is ignored.
    EqPlotGeometry() = default;
    // Plot area of a client area of this size (logical pixels).
    EqPlotGeometry(int clientWidth, int clientHeight);

    const PlotRect& Plot() const { return m_plot; }
    int Width() const { return m_plot.Width(); }
    int Height() const { return m_plot.Height(); }
    // True when the client is too small for its margins; then nothing maps and drags do nothing.
    bool IsEmpty() const { return Width() <= 0 || Height() <= 0; }

    // Client point to plot coordinates: always the fixed margins, whatever the plot size.
    static PlotPoint ToPlot(PlotPoint client) {
        return {client.x - kPlotInsetLeft, client.y - kPlotInsetTop};
    }

    // Client x of a frequency (log axis 18 .. 23000 Hz) and client y of a gain (+15 dB on top).
    double FreqToX(double hz) const;
    double GainToY(double db) const;
    // Client centre of a band's handle.
    PlotPoint HandleCentre(const EqBand& band) const;
    // Stores every band's handle centre (plot coordinates) for hit-testing. Called whenever
    // bands or the size change, so hit tests work before the first paint.
    void PlaceHandles(std::span<EqBand> bands, int count) const;

    // Frequency under a plot x (not clamped).
    double PlotXToFreq(double plotX) const;
    // Gain for a plot y during a drag, grab offset removed, rounded to 0.1 dB half away from zero
    // (not clamped).
    double DragGain(double plotY, int grabOffsetY) const;
    // One left-drag step to a pointer in plot coordinates: frequency from x, gain from y for
    // kinds 1, 4 and 5 (others get 0), both clamped by the band rules. False when empty.
    bool ApplyDrag(EqBand& band, PlotPoint pointer, int grabOffsetY) const;

    // Bands that can be pressed or hovered.
    static int PressableCount(int block, int bandCount);
    // Left button: first band of kind != 0 closer than 10 px in x and y; -1 if none.
    static int HitLeft(std::span<const EqBand> bands, int pressable, PlotPoint pointer);
    // Right button: first band of any kind closer than 16 px; -1 if none.
    static int HitRight(std::span<const EqBand> bands, int pressable, PlotPoint pointer);
    // Hover: last band of kind != 0 closer than 16 px; -1 if none.
    static int HitHover(std::span<const EqBand> bands, int pressable, PlotPoint pointer);

    // Q after a right-drag of dx pixels: 80 px per unit for kinds 2..5, else 12 px;
    // clamped to 0.1..2 for kinds 2..5, else 0.1..30.
    static float RightDragQ(float q, int dx, int kind);

    // Arrow-key frequency step at a frequency: 1 Hz with Ctrl; else 100 Hz above 10 kHz,
    // 10 Hz above 1 kHz, 5 Hz above 100 Hz, 2 Hz below.
    static float FrequencyStep(float hz, bool ctrl);
    // Applies one key step (gain steps only on kinds 1, 4, 5), then clamps gain to the band's
    // limits, Q to its kind's range and frequency to 20..20000 Hz.
    static void ApplyKeyStep(EqBand& band, EqKey key, bool ctrl);
    // One wheel message: +-0.1 dB on kinds 1, 4, 5. False (not handled) for other kinds or
    // a zero delta.
    static bool ApplyWheelStep(EqBand& band, int delta);

    // Value labels of a band whose handle centre is at `handle` (client). Lengths are the
    // character counts of the frequency, gain and Q texts.
    static ValueLabelRows PlaceValueLabels(PlotPoint handle, int index, float gain,
                                           const std::array<int, 3>& textLengths);
    // Info-line colour of a gain, judged on the value as shown (tenths of a dB).
    static GainColour InfoGainColour(float db);

  private:
    PlotRect m_plot;
};

} // namespace fenno
