// Sync and write-queue behaviour against the in-process simulator over loopback TCP, reported as
// ratios to the measured round trip.
#include "link/tcp_link.h"
#include "protocol/bytes.h"
#include "protocol/device.h"
#include "sim/sim_device.h"
#include "sim/sim_tcp_server.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Members are built in declaration order: the simulator, then the server that serves it, then the
// device. The constructor starts the server and connects the device to it. The destructor
// disconnects before stopping the server.
struct Rig {
    fenno::SimDevice sim;
    fenno::SimTcpServer server{sim, [] {
                                   fenno::SimServerConfig c;
                                   c.port = 0;
                                   return c;
                               }()};
    fenno::Device device;
    Rig() {
        server.Start();
        device.ConnectTcp("127.0.0.1", server.Port());
    }
    ~Rig() {
        device.Disconnect(false);
        server.Stop();
    }
    // Mean time of one synchronous command and its answer.
    double RoundTripSeconds(int n = 200) {
        // With the write queue off, each SendCommand goes straight out, so the loop times command
        // and answer pairs rather than queued writes.
        device.Link().queueEnabled = false;
        auto t0 = Clock::now();
        for (int i = 0; i <= n; ++i)
            device.Cmd().SendCommand({fenno::kCmdGetMode});
        double s = std::chrono::duration<double>(Clock::now() - t0).count() / n;
        // Waits up to 2 s on the reply event, then leaves it set, before the queue is turned back
        // on.
        device.Link().replyEvent.Wait(2s);
        device.Link().replyEvent.Set();
        device.Link().queueEnabled = true;
        return s;
    }
};

// The goal formula takes a full read to be 77 commands plus one fixed 50 ms sleep.
constexpr double kReadCommands = 77;
constexpr double kReadFixedSleeps = 0.050; // the read job sleeps 50 ms after its last command

void BM_FullRead(benchmark::State& state) {
    Rig rig;
    double rtt = rig.RoundTripSeconds();
    double total = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        // Only the Complete outcome counts as a successful read. Any other outcome marks the run
        // as skipped, but its time is still added to the total.
        const bool ok = rig.device.Jobs().SynchronizeData() == fenno::SyncOutcome::Complete;
        total += std::chrono::duration<double>(Clock::now() - t0).count();
        if (!ok) state.SkipWithError("read failed");
    }
    // For example, with a 100 µs round trip the goal is 1.5 × 77 × 0.0001 + 0.05 = 0.06155 s, so a
    // 50 ms read gives a ratio of about 0.81.
    double per = total / double(state.iterations());
    state.counters["rtt_us"] = rtt * 1e6;
    state.counters["read_ms"] = per * 1e3;
    // Goal: at most 1.5 × (77 × RTT) plus the fixed sleeps.
    state.counters["ratio_to_goal"] = per / (1.5 * kReadCommands * rtt + kReadFixedSleeps);
}
BENCHMARK(BM_FullRead)->Unit(benchmark::kMillisecond)->Iterations(5);

// Each iteration queues 1000 writes to the same parameter, then times how long the last value
// takes to appear in the simulator's memory.
void BM_SetParamBurst(benchmark::State& state) {
    Rig rig;
    double rtt = rig.RoundTripSeconds();
    const uint8_t cmd = fenno::kCmdSetParam;
    double frames = 0, landSeconds = 0;
    int round = 0;
    for (auto _ : state) {
        uint64_t before = rig.sim.FramesIn(cmd);
        int last = 0;
        // Values run from 1 to 100, and round shifts where a burst ends. Round 0 ends on 100 and
        // round 1 on 1, so the final value always differs from the one already stored, and the
        // poll cannot match at once.
        for (int i = 0; i < 1000; ++i)
            rig.device.Cmd().SetParam(1, 14, last = (i + round) % 100 + 1);
        ++round;
        auto t0 = Clock::now();
        // The value the simulator stores is the host value converted as hundredths, which is what
        // the record is compared against.
        uint32_t want = fenno::HostToDevice(fenno::ValueKind::Hundredths, last);
        for (;;) {
            auto mem = rig.sim.Memory();
            int off = fenno::FindParamRecord(mem.data(), 1, 14);
            if (fenno::LoadBe32(&mem[off]) == want) break;
            if (Clock::now() - t0 > 5s) {
                state.SkipWithError("last value never arrived");
                break;
            }
            std::this_thread::yield();
        }
        landSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
        // Waiting for the drain before counting means every frame the burst caused is included.
        // 1000 frames would mean every call went out on its own.
        rig.device.WaitQueueDrained(5s);
        frames += double(rig.sim.FramesIn(cmd) - before);
    }
    double n = double(state.iterations());
    state.counters["rtt_us"] = rtt * 1e6;
    state.counters["frames_per_burst"] = frames / n;
    // For example, a mean landing time of 300 µs with a 100 µs round trip gives 3.
    state.counters["land_in_rtt"] = (landSeconds / n) / rtt; // goal: within 2
}
BENCHMARK(BM_SetParamBurst)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

BENCHMARK_MAIN();
