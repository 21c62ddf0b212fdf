/*
 * Starts the simulator program as a child process and checks its command-line options end to end.
 * One test reads the listening port from the child's first output line, talks to the simulator
 * through SimClient, stops it with SIGTERM, and then compares the trace file frame by frame. The
 * other test gives bad option values and expects the simulator to exit nonzero without ever
 * announcing that it listens.
 */
#include "protocol/device_info.h"
#include "protocol/device_state.h"
#include "tests/sim/sim_client.h"
#include "tests/tools/process.h"

#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>

namespace fenno {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::Bytes;

class SimProcessTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The folder name combines the process id and the test name, so concurrent runs and
        // different tests never share files.
        dir = fs::path(::testing::TempDir()) /
              ("fenno_sim_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // The port from "listening on 127.0.0.1:PORT"; 0 when the line did not come.
    static uint16_t ListeningPort(test::ChildProcess& sim) {
        if (!sim.WaitForOutput("\n", 5s)) return 0;
        const std::string out = sim.Out();
        const auto colon = out.rfind(':');
        return colon == std::string::npos ? 0 : uint16_t(std::stoi(out.substr(colon + 1)));
    }

    fs::path dir;
};

TEST_F(SimProcessTest, SettingsDecoderFormatAndTraceFromTheCommandLine) {
    const fs::path trace = dir / "trace.txt";
    test::ChildProcess sim(FENNO_SIM_PATH,
                           {"--port", "0", "--settings",
                            "01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E", "--decoder-format", "3",
                            "--trace", trace.string()},
                           dir);
    ASSERT_TRUE(sim.Started());
    const uint16_t port = ListeningPort(sim);
    ASSERT_NE(port, 0) << sim.Err();

    test::SimClient client;
    ASSERT_TRUE(client.Connect(port));
    // The reply to 0x92 repeats the command byte, followed by the fourteen settings bytes given on
    // the command line.
    EXPECT_EQ(client.Call({0x92}), (Bytes{0x92, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
    const Bytes status = client.Call({0x0E});
    ASSERT_EQ(status.size(), 1u + kStatusBlockSize);
    EXPECT_EQ(status[1 + kStatusPitchFormat], 0x53); // pitch 0 (+5), format DTS-CD
    ASSERT_TRUE(client.Send({0x01, 0x03, 0x00, 0x02, 0xFE}, kTcpPrefixZWave));
    client.Next(); // its acknowledgement: the frame has been journaled
    client.Close();

    // SIGTERM must lead to a normal exit with status 0, not the -1 that Wait reports for a child
    // killed by a signal.
    sim.Signal(SIGTERM);
    EXPECT_EQ(sim.Wait().status, 0);
    std::istringstream lines(test::ReadWhole(trace));
    std::vector<std::string> got;
    for (std::string line; std::getline(lines, line);)
        got.push_back(line.substr(line.find(' '))); // after the time stamp
    EXPECT_EQ(got, (std::vector<std::string>{" 81 92", " 81 0E", " 80 01 03 00 02 FE"}));
}

TEST_F(SimProcessTest, BadOptionValuesAreRefused) {
    const std::vector<std::vector<std::string>> cases = {
        {"--settings", "01 02 03"},
        {"--settings", "zz"},
        {"--decoder-format", "16"},
        {"--trace", (dir / "no" / "such" / "trace.txt").string()},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args[0] + " " + args[1]);
        // Every case also passes --port 0, so the bad option is the only thing that can stop the
        // simulator.
        std::vector<std::string> all{"--port", "0"};
        all.insert(all.end(), args.begin(), args.end());
        test::ChildProcess sim(FENNO_SIM_PATH, all, dir);
        ASSERT_TRUE(sim.Started());
        const test::ProcessResult r = sim.Wait();
        EXPECT_NE(r.status, 0);
        // Refusal must happen before the listening line is printed.
        EXPECT_EQ(r.out.find("listening"), std::string::npos);
    }
}

} // namespace
} // namespace fenno
