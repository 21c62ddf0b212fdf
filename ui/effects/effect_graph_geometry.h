// EffectGraphGeometry: time and level axes of the echo and reverb graphs, and the bars each
// graph draws, as plain values for painting and for tests.
#pragma once

#include <vector>

namespace fenno {

// Axis frame shared by both graphs: time runs over x = 60 .. W - 20, levels 100 % .. 0 % over
// y = 20 .. H - 25 in ten whole-pixel steps, bars stand on the baseline y = H - 25.
inline constexpr int kGraphLeft = 60;
inline constexpr int kGraphRightInset = 20;
inline constexpr int kGraphTop = 20;
inline constexpr int kGraphBottomInset = 25;
inline constexpr int kGraphLevelLines = 11;
inline constexpr int kGraphLevelLabelRight = 52;
inline constexpr int kGraphTickMs = 100;
inline constexpr int kGraphTickLength = 5;
inline constexpr int kGraphLabelMs = 1000;
inline constexpr int kGraphBarWidth = 5;

inline constexpr int kEchoGraphSpanMs = 4000;
inline constexpr int kReverbGraphSpanMs = 5200;
inline constexpr int kEchoRepeats = 10;

// Slider ranges the graph values are held to, so a value from the device can never make the
// bar loops run away or the heights leave the plot.
inline constexpr int kEffectLevelMax = 100;
inline constexpr int kEffectPredelayMax = 100;
inline constexpr int kEchoTimeMin = 128;
inline constexpr int kEchoTimeMax = 260;
inline constexpr int kEchoRightPredelayMax = 50;
inline constexpr int kEchoRightDelayLimit = 50;
inline constexpr int kReverbTimeMax = 100;

// Echo graph inputs: predelay P ms, echo time T ms, level L %, decay D %, right-channel
// predelay Rp % and right-channel time Rt %.
struct EchoGraphValues {
    int predelayMs = 30;
    int timeMs = 200;
    int level = 50;
    int decay = 50;
    int rightPredelay = 0;
    int rightTime = 0;

    // Every value inside its slider's range.
    EchoGraphValues Clamped() const;
    bool operator==(const EchoGraphValues&) const = default;
};

// Reverb graph inputs: predelay P ms, time slider position R, level L %.
struct ReverbGraphValues {
    int predelayMs = 30;
    int timePos = 50;
    int level = 50;

    ReverbGraphValues Clamped() const;
    bool operator==(const ReverbGraphValues&) const = default;
};

// Reverb time of a time slider position: pos · 49.6 + 40 ms (clamped to 0 .. 100 first).
double ReverbTimeMs(int timePos);
// Bars of the reverb graph: trunc(time / 100) + 1, so 1 at position 0 and 51 at 100.
int ReverbBarCount(int timePos);

enum class BarKind { Direct, Repeat, Right };

// One bar: left edge x (client), height in pixels above the baseline.
struct GraphBar {
    double x = 0.0;
    double height = 0.0;
    BarKind kind = BarKind::Direct;
    // The time the bar stands for, in ms.
    double timeMs = 0.0;
};

class EffectGraphGeometry {
  public:
    EffectGraphGeometry() = default;
    EffectGraphGeometry(int clientWidth, int clientHeight, int spanMs);

    int ClientWidth() const { return m_width; }
    int ClientHeight() const { return m_height; }
    int SpanMs() const { return m_span; }
    // True when the client leaves no room for the axes; nothing is drawn then.
    bool IsEmpty() const { return AxisRight() <= kGraphLeft || FullHeight() <= 0; }

    int AxisRight() const { return m_width - kGraphRightInset; }
    int Baseline() const { return m_height - kGraphBottomInset; }
    // Height of a 100 % bar.
    int FullHeight() const { return m_height - 45; }
    // Pixel step between level lines (whole pixels, so the lines sit on pixel rows).
    int LevelStep() const { return FullHeight() / 10; }
    // Line k = 0 .. 10 (k = 0 is 100 %).
    int LevelLineY(int k) const { return kGraphTop + k * LevelStep(); }
    static int LevelLineValue(int k) { return 100 - 10 * k; }

    // x(t) = t · (W - 80) / span + 60.
    double TimeToX(double ms) const;
    // Every tick time 0, 100, ... span; labels at the multiples of 1000.
    std::vector<int> TickTimes() const;
    std::vector<int> LabelTimes() const;

    // A bar at time t with the given height: its left edge is centred on x(t).
    GraphBar Bar(double ms, double height, BarKind kind) const;

    // The direct bar, ten repeats and, if Rp or Rt is not 0, ten right-channel repeats.
    std::vector<GraphBar> EchoBars(const EchoGraphValues& values) const;
    // The direct bar and N - 1 tail bars 100 ms apart.
    std::vector<GraphBar> ReverbBars(const ReverbGraphValues& values) const;

  private:
    int m_width = 0;
    int m_height = 0;
    int m_span = kEchoGraphSpanMs;
};

} // namespace fenno
