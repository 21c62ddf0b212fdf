// The CLI library called directly: the failures of a device session and what they print.
#include "protocol/mode_file.h"
#include "sim/sim_device.h"
#include "sim/sim_tcp_server.h"
#include "tests/tools/cli_run.h"
#include "tests/tools/test_folder.h"
#include "tools/cli/cli.h"
#include "tools/cli/subcommands.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

namespace fenno {
namespace {

namespace fs = std::filesystem;

using test::Cli;
using test::CliRun;

class CliLibTest : public ::testing::Test {
  protected:
    // Each test starts from a fresh folder holding factory.mode, which the write case sends and
    // which the {dir} arguments point into.
    void SetUp() override { dir = test::MakeFolderWithFactoryMode("fenno_cli_lib_"); }
    void TearDown() override { fs::remove_all(dir); }
    std::string Path(const std::string& name) const { return (dir / name).string(); }

    fs::path dir;
};

// A device on a free loopback port with the given faults.
struct FaultySim {
    // Port0 runs in the initializer, so the server binds a port the system chooses; Start must
    // return 0 before Address gives a usable port.
    explicit FaultySim(SimServerConfig faults) : server(device, Port0(faults)) {
        EXPECT_EQ(server.Start(), 0);
    }
    static SimServerConfig Port0(SimServerConfig c) {
        c.port = 0;
        return c;
    }
    std::string Address() const { return "127.0.0.1:" + std::to_string(server.Port()); }
    SimDevice device;
    SimTcpServer server;
};

// Sets only the check fault at this offset, which makes one chunk never get through; FaultySim
// overwrites the port afterwards.
SimServerConfig BadAt(int offset) {
    SimServerConfig c;
    c.badCheckAtOffset = offset;
    return c;
}

// Closes the connection after this many frames, which gives the drop in the middle of the read in
// the second case.
SimServerConfig DropAfter(int frames) {
    SimServerConfig c;
    c.dropAfter = frames;
    return c;
}

// Each case names a fault, the subcommand, a fragment that stderr must hold and, for reads, the
// file that must not be left behind; a failed write has no file to check.
TEST_F(CliLibTest, JobsThatDoNotFinishGiveStatusFourAndTheirText) {
    struct Case {
        const char* fault;
        SimServerConfig server;
        std::vector<std::string> args;
        const char* errFragment;
        const char* missingFile; // must not exist afterwards
    } cases[] = {
        {"a chunk that never arrives",
         BadAt(10 * 56),
         {"read", "{dir}/x.mode"},
         "1 of 70 blocks did not arrive",
         "x.mode"},
        {"connection closed mid-read",
         DropAfter(40),
         {"read", "{dir}/y.mode"},
         "Synchronisation did not finish; please connect again",
         "y.mode"},
        {"a chunk write never acknowledged",
         BadAt(3 * 56),
         {"write", "{dir}/factory.mode"},
         "Writing did not finish; the device's settings may be incomplete",
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        FaultySim sim(c.server);
        std::vector<std::string> args = c.args;
        // Only the first {dir} in each argument is replaced, which is enough because each argument
        // holds at most one.
        for (std::string& a : args)
            if (auto at = a.find("{dir}"); at != std::string::npos) a.replace(at, 5, dir.string());
        // The --tcp option goes after the subcommand's own arguments and points at this case's
        // faulty simulator.
        args.insert(args.end(), {"--tcp", sim.Address()});
        const CliRun r = Cli(args);
        EXPECT_EQ(r.status, cli::kExitDevice);
        EXPECT_NE(r.err.find(c.errFragment), std::string::npos) << r.err;
        // A failed session writes nothing at all to stdout; its message goes only to stderr.
        EXPECT_EQ(r.out, "");
        if (c.missingFile) {
            EXPECT_FALSE(fs::exists(dir / c.missingFile));
        }
    }
}

// dump without its FILE argument is a usage error whose message names the missing argument; --help
// succeeds and lists dump on stdout.
TEST_F(CliLibTest, HelpAndUsageErrorsGoToTheGivenStreams) {
    const CliRun help = Cli({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("dump"), std::string::npos);
    const CliRun bad = Cli({"dump"});
    EXPECT_EQ(bad.status, cli::kExitUsage);
    EXPECT_NE(bad.err.find("FILE"), std::string::npos) << bad.err;
}

// ParseMode maps M1..M4 to 0..3 in either case and returns -1 for anything else, including a zero,
// a missing or doubled digit, a missing M and the empty string.
TEST(CliParseMode, AcceptsM1ToM4InEitherCase) {
    EXPECT_EQ(cli::ParseMode("M1"), 0);
    EXPECT_EQ(cli::ParseMode("m4"), 3);
    for (const char* bad : {"M0", "M5", "M", "M12", "1", ""})
        EXPECT_EQ(cli::ParseMode(bad), -1) << bad;
}

} // namespace
} // namespace fenno
