// ExciterGraphGeometry: slots, level scale and harmonic curves of the exciter graph, as plain
// values for painting and for tests.
#pragma once

#include <array>
#include <utility>
#include <vector>

namespace fenno {

// Percentages the graph draws with; each is held to 0..100 so that a value from the device can
// never make the harmonic loop or the heights run away.
struct ExciterGraphValues {
    int gain = 50;    // harmonic gain G
    int harmony = 50; // number of harmonics Hm
    int mix = 50;     // harmonic mix M

    ExciterGraphValues Clamped() const;
    bool operator==(const ExciterGraphValues&) const = default;
};

// One cosine bump: a period of y = height/2 · cos(2πx/w) standing on `baseY` in slot `slot`.
struct ExciterCurve {
    int slot = 0;
    double topY = 0;  // the crest
    double baseY = 0; // the foot of the bump
    bool fundamental = false;

    double Height() const { return baseY - topY; }
};

class ExciterGraphGeometry {
  public:
    static constexpr int kSlots = 18;
    static constexpr int kLevelLines = 12;
    static constexpr int kPlotLeft = 50;
    static constexpr int kPlotTop = 8;
    static constexpr int kRightInset = 8;
    static constexpr int kBottomInset = 20;
    static constexpr int kSlotGap = 8;
    // W minus this is shared by the 18 slots.
    static constexpr int kSlotReserve = 194;
    static constexpr int kLevelLabelRight = 47;
    static constexpr int kMaxHarmonics = 17;

    ExciterGraphGeometry(int width, int height) : m_w(width), m_h(height) {}

    int Width() const { return m_w; }
    int Height() const { return m_h; }
    // Too small for one pixel per slot or per level step: nothing but the background is drawn.
    bool IsEmpty() const { return SlotWidth() < 1 || LevelStep() < 1; }

    int SlotWidth() const { return (m_w - kSlotReserve) / kSlots; }
    double CurveWidth() const { return (m_w - kSlotReserve) / double(kSlots); }
    int SlotLeft(int slot) const { return kPlotLeft + slot * (SlotWidth() + kSlotGap); }
    int SlotCentre(int slot) const { return SlotLeft(slot) + SlotWidth() / 2; }
    int Baseline() const { return m_h - kBottomInset; }
    int PlotRight() const { return m_w - kRightInset; }

    // e: the distance between two level lines.
    int LevelStep() const { return (m_h - 28) / 11; }
    int LevelY(int line) const { return kPlotTop + line * (m_h - 28) / 11; }
    // +10, 0, -10 … -100 dB from the top line down.
    static int LevelDb(int line) { return 10 - 10 * line; }

    // n: the fundamental plus this many minus one harmonics.
    static int HarmonicCount(int harmony);
    // d and a of the fundamental for harmonic gain G.
    int FundamentalTop(int gain) const;
    int FundamentalHeight(int gain) const { return Baseline() - FundamentalTop(gain); }
    // t of harmonic i (1..) for the given values.
    double HarmonicHeight(const ExciterGraphValues& v, int i) const;

    // The fundamental, then the harmonics in slots 1 .. n - 1; empty when IsEmpty().
    std::vector<ExciterCurve> Curves(const ExciterGraphValues& values) const;
    // Points of one bump, `segments` + 1 of them from the slot's left edge to w past it.
    std::vector<std::pair<double, double>> CurvePoints(const ExciterCurve& curve,
                                                       int segments) const;

  private:
    int m_w;
    int m_h;
};

} // namespace fenno
