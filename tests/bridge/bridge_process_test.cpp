// fenno-bridge as a service runs it: a process, stopped by SIGTERM, or killed outright.
#include "sim/sim_device.h"
#include "sim/sim_tcp_server.h"
#include "sim/sim_zwave.h"
#include "tests/bridge/mqtt_test_support.h"
#include "tests/protocol/home_test_support.h"

#include <gtest/gtest.h>

namespace fenno {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// SetUp builds, in order, a per-test directory, a broker, the simulated device behind a TCP server
// on a free port, and a client subscribed to everything under fenno/.
class BridgeProcessTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Joining the process id and the test name keeps broker files apart across parallel runs
        // and tests.
        dir = fs::path(::testing::TempDir()) /
              ("fenno_bridge_proc_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        broker = std::make_unique<test::Broker>(dir);
        ASSERT_TRUE(broker->Start());
        sim.SetHomeControl(std::make_unique<SimZWave>());
        ASSERT_EQ(server.Start(), 0);
        client =
            std::make_unique<test::TestClient>(broker->Port(), std::vector<std::string>{"fenno/#"});
        ASSERT_TRUE(client->WaitSubscribed());
    }
    // The client is dropped before the broker stops; each test owns its bridge process.
    void TearDown() override {
        client.reset();
        broker->Stop();
        fs::remove_all(dir);
    }
    // Runs the bridge as a child with the broker and device ports and id svc; it counts as started
    // only once it has published online, and its stderr is shown on failure.
    std::unique_ptr<test::ChildProcess> StartBridge() {
        auto p = std::make_unique<test::ChildProcess>(
            FENNO_BRIDGE_PATH,
            std::vector<std::string>{"--mqtt", "127.0.0.1:" + std::to_string(broker->Port()),
                                     "--device", "tcp:127.0.0.1:" + std::to_string(server.Port()),
                                     "--id", "svc"},
            dir);
        EXPECT_TRUE(p->Started());
        EXPECT_TRUE(client->WaitForPayload("fenno/svc/availability", "online", 10s)) << p->Err();
        return p;
    }

    fs::path dir;
    std::unique_ptr<test::Broker> broker;
    SimDevice sim;
    // Port 0 lets the server pick a free port, which is read back through Port().
    SimTcpServer server{sim, SimServerConfig{.port = 0}};
    std::unique_ptr<test::TestClient> client;
};

TEST_F(BridgeProcessTest, SigtermSaysOfflineAndGoodbyeAndExitsCleanly) {
    auto bridge = StartBridge();
    // Bye frames are counted before the signal, so exactly one more is expected.
    const uint64_t byes = sim.FramesIn(kByeCommand);
    bridge->Signal(SIGTERM);
    const test::ProcessResult r = bridge->Wait();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("info: stopping on SIGTERM"), std::string::npos) << r.err;
    // Published by the bridge itself before it disconnected cleanly (no will then).
    EXPECT_TRUE(client->WaitForPayload("fenno/svc/availability", "offline", 2s));
    EXPECT_TRUE(test::Eventually([&] { return sim.FramesIn(kByeCommand) == byes + 1; }));
}

TEST_F(BridgeProcessTest, AKilledBridgeLeavesItsLastWill) {
    auto bridge = StartBridge();
    // SIGKILL leaves no chance to publish, so the offline message can only be the will held by the
    // broker.
    bridge->Signal(SIGKILL);
    bridge->Wait();
    EXPECT_TRUE(client->WaitForPayload("fenno/svc/availability", "offline", 5s));
}

// Status 2 covers malformed or conflicting arguments, and 3 a rejected id or an unreadable config,
// as the table shows.
TEST(BridgeCommandLine, FaultsAreUsageErrors) {
    const fs::path dir = fs::path(::testing::TempDir());
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* err;
    } cases[] = {
        {{"--mqtt", "127.0.0.1"}, 2, "give --mqtt and --device"},
        {{"--mqtt", "127.0.0.1", "--device", "serial:/dev/ttyS0"}, 2, "tcp:HOST[:PORT] or usb"},
        {{"--mqtt", "127.0.0.1:99999", "--device", "usb"}, 2, "bad port"},
        {{"--mqtt", "h", "--device", "usb", "--id", "a/b"}, 3, "topic level"},
        {{"--config", "/nonexistent/fenno.json"}, 3, "cannot read"},
        {{"--config", "x.json", "--mqtt", "h"}, 2, "excludes"},
    };
    for (const Case& c : cases) {
        // Labels each case by its first two arguments.
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        const test::ProcessResult r = test::RunProgram(FENNO_BRIDGE_PATH, c.args, dir);
        EXPECT_EQ(r.status, c.status);
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    }
}

} // namespace
} // namespace fenno
