// The automatic EQ on synthetic rooms: RMS error reached against flat and the time of one fit.
#include "eq/eq_block.h"
#include "measure/auto_eq.h"
#include "tests/measure/synthetic_room.h"

#include <benchmark/benchmark.h>

namespace {

void BM_AutoEq10Bands(benchmark::State& state) {
    const fenno::test::Room room = fenno::test::SyntheticRooms()[size_t(state.range(0))];
    const fenno::Curve measurement = fenno::test::MakeRoom(room);
    fenno::AutoEqOptions o;
    o.bands = 10;
    o.lowHz = 20;
    o.highHz = 16000;
    fenno::AutoEqResult r;
    // The music EQ: ten free bands and no crossover group.
    for (auto _ : state) {
        r = fenno::AutoEq(fenno::kMusicEqBlock, measurement, {}, o);
        benchmark::DoNotOptimize(r.bands.data());
    }
    state.SetLabel(room.name);
    state.counters["rms_before_dB"] = r.rmsBeforeDb;
    state.counters["rms_after_dB"] = r.rmsAfterDb;
    state.counters["peak_boost_dB"] = r.peakBoostDb;
}
BENCHMARK(BM_AutoEq10Bands)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
