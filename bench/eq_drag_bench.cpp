// From a drag step on the output EQ to the band's payload in the TCP write queue: the pointer
// event through the panel, the editor group and SetEqBand, against the simulated amplifier over
// loopback. The queue keeps only the newest value per parameter, so the step never waits on the
// link; what is measured is the work on the GUI thread.
#include "protocol/device.h"
#include "sim/sim_device.h"
#include "sim/sim_tcp_server.h"
#include "ui/eq/eq_editor_group.h"
#include "ui/eq/eq_panel.h"
#include "ui/eq/eq_plot_geometry.h"

#include <QApplication>
#include <QMouseEvent>
#include <benchmark/benchmark.h>
#include <cmath>

namespace {

void Send(QWidget& w, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, QPointF(at), QPointF(w.mapToGlobal(at)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(&w, &e);
}

void BM_DragStepToWriteQueue(benchmark::State& state) {
    fenno::SimDevice sim;
    fenno::SimServerConfig config;
    config.bind = "127.0.0.1";
    config.port = 0;
    fenno::SimTcpServer server(sim, config);
    fenno::Device dev;
    if (server.Start() != 0 || dev.ConnectTcp("127.0.0.1", server.Port()) != 1) {
        state.SkipWithError("no simulated amplifier");
        return;
    }
    fenno::CEqEditorGroup group(dev.Cmd(), dev.Store());
    group.resize(1324, 520);
    group.SetBlock(7);
    group.show();
    fenno::CEqPanel& panel = *group.Panel();
    const int band = static_cast<int>(state.range(0));
    const fenno::PlotPoint c = panel.Geometry().HandleCentre(*panel.Band(band));
    const QPoint at(static_cast<int>(std::lround(c.x)), static_cast<int>(std::lround(c.y)));
    Send(panel, QEvent::MouseButtonPress, at, Qt::LeftButton);
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        Send(panel, QEvent::MouseMove, at + QPoint(flip ? 6 : -6, flip ? -3 : 3), Qt::LeftButton);
    }
    Send(panel, QEvent::MouseButtonRelease, at, Qt::NoButton);
    dev.Disconnect(true);
    server.Stop();
}
// Band 3 is a plain PEQ; band 9 the crossover master that writes four records.
BENCHMARK(BM_DragStepToWriteQueue)->Arg(3)->Arg(9)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
