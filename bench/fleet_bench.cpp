// fenno-cli fleet write: one mode file to 16 simulated amplifiers against the same to one. The
// write is paced by the devices' answers, so amplifiers handled at once should cost little more
// than one (goal: ratio <= 1.3).
#include "protocol/device_info.h"
#include "protocol/mode_file.h"
#include "protocol/param_store.h"
#include "sim/sim_device.h"
#include "sim/sim_tcp_server.h"
#include "tools/cli/fleet.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <unistd.h>
#include <vector>

namespace {

using namespace fenno;
namespace fs = std::filesystem;

constexpr int kFleetSize = 16;

// One simulated amplifier with its own server. Port 0 lets the system pick a free port, which is
// read back with Port() when the device list is written. Amps are held by unique_ptr, so a device
// and its server never move when the vector grows.
struct Amp {
    SimDevice device;
    SimTcpServer server{device, SimServerConfig{.port = 0}};
};

// Wall time of one whole fleet write, or -1 when RunFleet returns a non-zero status. The command's
// output and errors are caught in string streams and dropped.
double WriteSeconds(const std::string& devices, const std::string& file) {
    std::ostringstream out, err;
    const cli::Context c{{}, {out, err}};
    const auto start = std::chrono::steady_clock::now();
    const int status = cli::RunFleet(c, devices, cli::kDefaultFleetJobs, cli::FleetWrite(file));
    const double s =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (status != 0) return -1;
    return s;
}

void BM_FleetWrite16VersusOne(benchmark::State& state) {
    // The process id in the directory name keeps runs started at the same time from sharing files.
    const fs::path dir =
        fs::temp_directory_path() / ("fenno_fleet_bench_" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::vector<std::unique_ptr<Amp>> amps;
    for (int i = 0; i < kFleetSize; ++i) {
        amps.push_back(std::make_unique<Amp>());
        if (amps.back()->server.Start() != 0) {
            state.SkipWithError("simulator did not start");
            return;
        }
    }
    // Writes the first n servers as host:port lines, one per line, and returns the file's path.
    // The one-device list and the sixteen-device list therefore share their first amplifier.
    auto devicesFile = [&](int n) {
        const fs::path p = dir / ("devices" + std::to_string(n) + ".txt");
        std::ofstream f(p);
        for (int i = 0; i < n; ++i)
            f << "127.0.0.1:" << amps[size_t(i)]->server.Port() << "\n";
        return p.string();
    };
    const std::string one = devicesFile(1), all = devicesFile(kFleetSize);
    const std::string file = (dir / "venue.mode").string();
    ParamStore store;
    DeviceInfo header;
    header.commandVersion = kRequiredCommandVersion;
    // The mode file comes from an empty store, with a header carrying the command version the
    // program requires.
    SaveModeFile(file, store, header);

    double oneTotal = 0, allTotal = 0;
    for (auto _ : state) {
        const double a = WriteSeconds(one, file);
        const double b = WriteSeconds(all, file);
        if (a < 0 || b < 0) {
            state.SkipWithError("a write failed");
            break;
        }
        oneTotal += a;
        allTotal += b;
        // With manual time, one iteration counts as the sum of both writes, not the loop's own
        // wall time.
        state.SetIterationTime(a + b);
    }
    const double n = double(state.iterations());
    if (n > 0) {
        state.counters["one_ms"] = 1000 * oneTotal / n;
        state.counters["sixteen_ms"] = 1000 * allTotal / n;
        // For example, 40 ms for one and 50 ms for sixteen give a ratio of 1.25, inside the 1.3
        // goal.
        state.counters["ratio"] = allTotal / oneTotal;
    }
    fs::remove_all(dir);
}
BENCHMARK(BM_FleetWrite16VersusOne)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
