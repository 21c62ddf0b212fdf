// EQ panel repaint cost during a drag on an output EQ (13 bands, 1024 x 520), split into the
// input step (one band's curve) and the paint, on the offscreen platform.
#include "eq/eq_group.h"
#include "ui/eq/eq_panel.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>

namespace {

constexpr QSize kPanelSize{1024, 520};
constexpr int kOutputBlock = 7;

// An output EQ as a user leaves it: cuts and boosts on the free bands, a 24 dB/oct high-pass on
// the group. The drag holds `band` with the left button.
class DragSetup {
  public:
    explicit DragSetup(int band, bool overlay = false) : m_band(band) {
        m_panel.resize(kPanelSize);
        if (overlay) {
            // A loaded measurement (a room with modes and ripple) and a tilted target, with
            // the headroom text: what the graph draws behind the curves.
            fenno::Curve room;
            for (double f = 10; f < 24000; f *= 1.01) {
                room.freq.push_back(f);
                room.db.push_back(6 * std::sin(std::log2(f) * 3) + 2 * std::sin(f / 37));
            }
            fenno::Target tilt;
            tilt.kind = fenno::Target::Tilt;
            tilt.tiltDbPerOctave = -0.5;
            m_panel.ShowMeasureCommands(true);
            m_panel.SetOverlay({fenno::OnGraphGrid(room), fenno::TargetOnGraphGrid(tilt)});
        }
        m_panel.SetLanguage(1);
        m_panel.SetBlock(kOutputBlock);
        for (int i = 0; i < 9; ++i) {
            m_panel.SetBandGain(i, static_cast<float>((i % 5) - 2) * 2.5f);
            m_panel.SetBandQ(i, 0.8f + 0.3f * static_cast<float>(i % 3));
        }
        m_panel.SetBandKind(9, fenno::kFilterLowPass);
        m_panel.SetGroupCrossover(9, fenno::kCrossoverLr24);
        m_panel.SetBandFrequency(9, 80.0f);
        m_panel.show();
        const fenno::PlotPoint c = m_panel.Geometry().HandleCentre(*m_panel.Band(band));
        m_at = QPoint(static_cast<int>(std::lround(c.x)), static_cast<int>(std::lround(c.y)));
        Send(QEvent::MouseButtonPress, m_at, Qt::LeftButton);
        m_image.fill(Qt::black);
    }
    ~DragSetup() { Send(QEvent::MouseButtonRelease, m_at, Qt::NoButton); }

    // One pointer step of the drag, alternating left and right of the grab point.
    void Step() {
        m_flip = !m_flip;
        const QPoint to = m_at + QPoint(m_flip ? 6 : -6, m_flip ? -3 : 3);
        Send(QEvent::MouseMove, to, Qt::LeftButton);
    }
    void Paint() { m_panel.render(&m_image); }
    const fenno::CEqPanel& Panel() const { return m_panel; }

  private:
    void Send(QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, QPointF(at), QPointF(m_panel.mapToGlobal(at)), button, buttons,
                      Qt::NoModifier);
        QApplication::sendEvent(&m_panel, &e);
    }

    fenno::CEqPanel m_panel;
    int m_band;
    QPoint m_at;
    bool m_flip = false;
    QImage m_image{kPanelSize, QImage::Format_ARGB32_Premultiplied};
};

// Input handling of one drag step: hit state, drag mapping, one band's 512-point curve.
void BM_OutputEqDragStepCurve(benchmark::State& state) {
    DragSetup drag(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        drag.Step();
        benchmark::DoNotOptimize(drag.Panel().Band(0));
    }
}

// The paint of one frame: cached grid, selected area, sum curve, handles and labels.
void BM_OutputEqDragStepPaint(benchmark::State& state) {
    DragSetup drag(static_cast<int>(state.range(0)));
    drag.Step();
    for (auto _ : state)
        drag.Paint();
}

// One whole repaint during a drag: the step and the paint.
void BM_OutputEqDragRepaint(benchmark::State& state) {
    DragSetup drag(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        drag.Step();
        drag.Paint();
    }
}

// The same with a measurement, a target, the prediction and the headroom drawn behind.
void BM_OutputEqDragRepaintOverlay(benchmark::State& state) {
    DragSetup drag(static_cast<int>(state.range(0)), true);
    for (auto _ : state) {
        drag.Step();
        drag.Paint();
    }
}

// Band 3 is a free PEQ band; band 9 is the group master, whose step recomputes four curves.
#define FENNO_DRAG_BENCH(fn)                                                                       \
    BENCHMARK(fn)                                                                                  \
        ->Arg(3)                                                                                   \
        ->Arg(9)                                                                                   \
        ->Unit(benchmark::kMillisecond)                                                            \
        ->Repetitions(9)                                                                           \
        ->ReportAggregatesOnly(true)
FENNO_DRAG_BENCH(BM_OutputEqDragStepCurve);
FENNO_DRAG_BENCH(BM_OutputEqDragStepPaint);
FENNO_DRAG_BENCH(BM_OutputEqDragRepaint);
FENNO_DRAG_BENCH(BM_OutputEqDragRepaintOverlay);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
