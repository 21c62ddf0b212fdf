/*
 * Runs the command-line program at FENNO_CLI_PATH as a separate process, against mode files in a
 * scratch folder and against simulated amplifiers on loopback TCP, and checks its exit status,
 * stdout, stderr and JSON. The CliTest fixture gives every test three endpoints: a normal
 * simulator, one that reports command set 23, and a port that refuses connections. Cli puts their
 * addresses and the folder into placeholder arguments, then runs the binary inside that folder. A
 * table-driven test covers arguments and errors. The later tests check what reaches device memory,
 * reads over damaged or silent links, and a model name that is not UTF-8.
 */
#include "eq/eq_block.h"
#include "protocol/bytes.h"
#include "protocol/mode_file.h"
#include "protocol/param_address.h"
#include "protocol/param_table.h"
#include "protocol/value_kind.h"
#include "sim/sim_device.h"
#include "sim/sim_tcp_server.h"
#include "tests/tools/process.h"
#include "tests/tools/test_folder.h"

#include <arpa/inet.h>
#include <chrono>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <nlohmann/json.hpp>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace fenno {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using test::ProcessResult;

// A loopback port that refuses connections: bound but not listening, and held for the test's
// lifetime so that no other test can take it meanwhile.
class RefusedPort {
  public:
    // Binding to port 0 lets the system pick a free loopback port, which getsockname then reports;
    // since listen is never called, a connection to it is refused.
    RefusedPort() : m_fd(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &len);
        m_port = ntohs(addr.sin_port);
    }
    // The port is held until the fixture is destroyed, and closing the socket here frees it.
    ~RefusedPort() { ::close(m_fd); }
    RefusedPort(const RefusedPort&) = delete;
    RefusedPort& operator=(const RefusedPort&) = delete;
    uint16_t Port() const { return m_port; }

  private:
    int m_fd;
    uint16_t m_port = 0;
};

// A simulated amplifier on a free loopback port.
struct Sim {
    // The config is moved into the device before the server is built on it, and Config forces port
    // 0 so that each Sim gets its own free port.
    explicit Sim(SimConfig config = {}, SimServerConfig faults = {})
        : device(std::move(config)), server(device, Config(faults)) {
        EXPECT_EQ(server.Start(), 0);
    }
    static SimServerConfig Config(SimServerConfig c) {
        c.port = 0;
        return c;
    }
    std::string Address() const { return "127.0.0.1:" + std::to_string(server.Port()); }
    SimDevice device;
    SimTcpServer server;
};

// This device reports command set 23, one below the 24 that the mode files and the normal
// simulator report in the cases below.
SimConfig OldCommandSet() {
    SimConfig c;
    c.identity.commandSet = 23;
    return c;
}

class CliTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = test::MakeFolderWithFactoryMode("fenno_cli_");
        // notes.txt is plain text and short.mode is the first 1000 bytes of factory.mode, so the
        // dump cases see one non-mode file and one truncated file, reported as 1000 of 3972 bytes.
        std::ofstream(Path("notes.txt")) << "not a mode file\n";
        const std::string whole = test::ReadWhole(Path("factory.mode"));
        std::ofstream(Path("short.mode"), std::ios::binary) << whole.substr(0, 1000);
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string Path(const std::string& name) const { return (dir / name).string(); }

    // {sim}, {old}, {refused} and {dir} in arguments become addresses and the folder.
    ProcessResult Cli(std::vector<std::string> args) {
        // Only the first occurrence of each placeholder is replaced, and all three addresses are
        // computed even when an argument uses none of them.
        for (std::string& a : args) {
            Replace(a, "{sim}", sim.Address());
            Replace(a, "{old}", oldSim.Address());
            Replace(a, "{refused}", "127.0.0.1:" + std::to_string(refused.Port()));
            Replace(a, "{dir}", dir.string());
        }
        // The program runs with the test folder as its working directory.
        return test::RunProgram(FENNO_CLI_PATH, args, dir);
    }
    static void Replace(std::string& s, const std::string& what, const std::string& with) {
        if (auto at = s.find(what); at != std::string::npos) s.replace(at, what.size(), with);
    }

    fs::path dir;
    Sim sim;
    Sim oldSim{OldCommandSet()};
    RefusedPort refused;
};

// An empty fragment always matches, because find of an empty string returns 0, so a case checks
// only the fragments it sets; pointer stays null when there is no JSON to check.
struct Case {
    const char* what;
    std::vector<std::string> args;
    int status;
    const char* outFragment = ""; // stdout must contain it
    const char* errFragment = ""; // stderr must contain it
    // With --json: a JSON pointer into stdout and the value it must hold.
    const char* pointer = nullptr;
    json value = nullptr;
};

// Index of a table row in the dump's parameter list.
std::string ParamPointer(ParamAddress a) {
    // Finds the table row of the parameter at this address and builds a JSON pointer to its name
    // in the dump, so the expectation follows the table's row order.
    return "/params/" + std::to_string(ParamRowOf(FindParam(a))) + "/name";
}

// The cases show the status codes: 0 for success, 2 for a usage error, 3 for a refused connection,
// 4 for a device of another command set, and 5 for a file that cannot be read or written.
TEST_F(CliTest, ArgumentsGiveTheDocumentedStatusAndOutput) {
    const std::string mute = ParamPointer(OutputChannelParams(2).mute);
    const std::vector<Case> cases = {
        {"dump prints names",
         {"dump", "{dir}/factory.mode"},
         0,
         "module 7 index 26 CH3 mute (Hundredths): 100"},
        {"--json after the subcommand",
         {"dump", "{dir}/factory.mode", "--json"},
         0,
         "",
         "",
         mute.c_str(),
         "CH3 mute"},
        {"--json before the subcommand",
         {"--json", "dump", "{dir}/factory.mode"},
         0,
         "",
         "",
         "/header/commandSet",
         24},
        {"the max-bass record of the music EQ is dumped",
         {"--json", "dump", "{dir}/factory.mode"},
         0,
         "",
         "",
         "/eq/68/kind",
         2},
        {"a file that is not a mode file",
         {"dump", "{dir}/notes.txt"},
         5,
         "",
         "not a mode file of command set 24"},
        {"a truncated mode file",
         {"dump", "{dir}/short.mode"},
         5,
         "",
         "truncated: 1000 of 3972 bytes"},
        {"a missing file",
         {"diff", "{dir}/factory.mode", "{dir}/none.mode"},
         5,
         "",
         "Can't open file"},
        {"an unwritable output path", {"factory", "{dir}/no/such/folder/x.mode"}, 5},
        {"no differences",
         {"diff", "{dir}/factory.mode", "{dir}/factory.mode"},
         0,
         "no differences"},
        {"a refused port", {"info", "--tcp", "{refused}"}, 3, "", "error 111"},
        {"a bad port", {"--tcp", "127.0.0.1:99999", "info"}, 2, "", "bad port"},
        {"--usb and --tcp together", {"--usb", "--tcp", "{sim}", "info"}, 2},
        {"a subcommand is required", {"--json"}, 2},
        {"missing arguments", {"set", "1", "14", "--tcp", "{sim}"}, 2},
        {"another command set", {"info", "--tcp", "{old}"}, 4, "", "E:Fenno_17 通信版本不匹配!"},
        {"another command set gets no image",
         {"write", "{dir}/factory.mode", "--tcp", "{old}"},
         4,
         "",
         "E:Fenno_17 通信版本不匹配!"},
        {"info with options first",
         {"--json", "--tcp", "{sim}", "info"},
         0,
         "",
         "",
         "/model",
         "Fenno"},
        {"info with options last",
         {"info", "--tcp", "{sim}", "--json"},
         0,
         "",
         "",
         "/commandSet",
         24},
        {"info as text", {"--tcp", "{sim}", "info"}, 0, "command set: 24"},
        {"a parameter without a row",
         {"set", "4", "33", "8", "--tcp", "{sim}"},
         2,
         "",
         "no parameter at module 4 index 33"},
        {"a raw parameter", {"set", "5", "27", "1", "--tcp", "{sim}"}, 2, "", "CH1 compressor"},
        {"a band outside the block",
         {"eq", "15", "5", "1", "100", "0", "1", "--tcp", "{sim}"},
         2,
         "",
         "block 15 has bands 0..4"},
        {"a full read to an unwritable path",
         {"read", "{dir}/no/such/x.mode", "--tcp", "{sim}"},
         5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ProcessResult r = Cli(c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.out.find(c.outFragment), std::string::npos) << r.out.substr(0, 2000);
        EXPECT_NE(r.err.find(c.errFragment), std::string::npos) << r.err;
        // Parsing without exceptions turns output that is not JSON into a discarded value, so only
        // this case fails; a pointer that is absent yields null.
        if (c.pointer != nullptr) {
            const json j = json::parse(r.out, nullptr, false);
            ASSERT_FALSE(j.is_discarded()) << r.out.substr(0, 2000);
            EXPECT_EQ(j.value(json::json_pointer(c.pointer), json()), c.value);
        }
    }
    // After all cases have run, including the write aimed at the old simulator, that simulator
    // must have received no frames with this id.
    EXPECT_EQ(oldSim.device.FramesIn(0x31), 0u) << "an image went to a device of another set";
}

// Reads the 32-bit big-endian word at the parameter's value offset in the simulator's memory.
uint32_t SimWord(const Sim& sim, ParamAddress a) {
    return LoadBe32(&sim.device.Memory()[FindParam(a)->ValueOffset()]);
}

TEST_F(CliTest, SetAndEqReachTheDeviceWithGlobalOptionsLast) {
    // The global option comes after the subcommand's own arguments, and module 1 index 14 is the
    // parameter then read back through kMicVolume.
    ASSERT_EQ(Cli({"set", "1", "14", "40", "--tcp", "{sim}"}).status, 0);
    EXPECT_EQ(SimWord(sim, kMicVolume), HostToDevice(ValueKind::Hundredths, 40));

    // With 7-byte records, band 2 starts 14 bytes into block 7; the 16-bit value two bytes further
    // in must be 130, the fourth argument after eq.
    ASSERT_EQ(Cli({"eq", "7", "2", "1", "130", "3.5", "2", "--tcp", "{sim}"}).status, 0);
    const auto mem = sim.device.Memory();
    EXPECT_EQ(LoadBe16(&mem[size_t(kEqBlocks[7].recordOffset + 2 * 7 + 2)]), 130);

    // The farewell closes every session. The CLI does not wait for it to be read, so the
    // simulator may still be handling the second one when the process has gone.
    const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (sim.device.FramesIn(0x8A) < 2u && std::chrono::steady_clock::now() < bound)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Exactly two: one for each CLI run above. The loop polls every 5 ms for at most 5 s.
    EXPECT_EQ(sim.device.FramesIn(0x8A), 2u);
}

TEST_F(CliTest, ReadWritesTheDevicesImageAsAModeFile) {
    // Clearing CH3 mute (module 7 index 26) from its factory value of 100 leaves the device image
    // with exactly one difference for diff to report.
    ASSERT_EQ(Cli({"set", "7", "26", "0", "--tcp", "{sim}"}).status, 0);
    const ProcessResult r = Cli({"read", "{dir}/dev.mode", "--tcp", "{sim}", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(json::parse(r.out).value("model", ""), "Fenno");

    const ProcessResult d = Cli({"diff", "{dir}/factory.mode", "{dir}/dev.mode", "--json"});
    ASSERT_EQ(d.status, 0) << d.err;
    const json changes = json::parse(d.out)["params"];
    ASSERT_EQ(changes.size(), 1u) << d.out;
    EXPECT_EQ(changes[0]["name"], "CH3 mute");
    EXPECT_EQ(changes[0]["a"], 100);
    EXPECT_EQ(changes[0]["b"], 0);
}

SimServerConfig NoisyLink() {
    SimServerConfig c;
    c.badCheckEvery = 7;
    return c;
}

SimServerConfig SilentMidRead() {
    SimServerConfig c;
    c.silentAfter = 30; // inside the image chunks
    return c;
}

// Every 7th answer damaged: the read takes longer but the file holds exactly the device's
// memory; a device that falls silent mid-read gets no file and status 4.
TEST_F(CliTest, ReadOverABadLinkSavesTheExactImageOrNothing) {
    // Two flipped bytes, one in the mic volume value and the last byte of the image, make the
    // device memory differ from a default ParamStore image, so a file that matches it must have
    // come from the device.
    SimConfig changed;
    ParamStore image;
    image.image[FindParam(kMicVolume)->ValueOffset()] ^= 0x21;
    image.image[size_t(kDeviceImageSize - 1)] ^= 0x5A;
    changed.image = image.image;

    Sim noisy(changed, NoisyLink());
    const ProcessResult ok = Cli({"read", "{dir}/noisy.mode", "--tcp", noisy.Address()});
    ASSERT_EQ(ok.status, 0) << ok.err;
    EXPECT_NE(ok.out.find("saved"), std::string::npos);
    // The server really did damage some answers, so the read had to recover from bad checks.
    EXPECT_GT(noisy.server.BadChecksSent(), 0u);
    const std::string file = test::ReadWhole(Path("noisy.mode"));
    // The mode file has its full size, and its last kDeviceImageSize bytes must equal the device
    // memory byte for byte.
    ASSERT_EQ(file.size(), size_t(kModeFileSize));
    const auto memory = noisy.device.Memory();
    EXPECT_EQ(file.substr(kModeFileSize - kDeviceImageSize),
              std::string(memory.begin(), memory.end()));

    Sim silent(changed, SilentMidRead());
    const ProcessResult failed = Cli({"read", "{dir}/silent.mode", "--tcp", silent.Address()});
    // A device that stops answering gives status 4 and the same message as a dropped connection,
    // prints no "saved" line and leaves no file.
    EXPECT_EQ(failed.status, 4);
    EXPECT_NE(failed.err.find("Synchronisation did not finish; please connect again"),
              std::string::npos)
        << failed.err;
    EXPECT_EQ(failed.out.find("saved"), std::string::npos);
    EXPECT_FALSE(fs::exists(Path("silent.mode")));
}

} // namespace
} // namespace fenno

namespace fenno {
namespace {

// A device's texts need not be UTF-8: the JSON still comes out, with the bytes replaced.
TEST(CliDeviceTextTest, ModelNameInAnotherEncodingStillGivesJson) {
    SimConfig config;
    config.identity.model = "\xb7\xd2\xc5\xb5"; // GBK bytes
    Sim gbk(config);
    // Because no files are involved, the binary runs in the current directory; the test requires
    // only a non-empty model value, not its exact bytes.
    const ProcessResult r =
        test::RunProgram(FENNO_CLI_PATH, {"--json", "info", "--tcp", gbk.Address()}, ".");
    EXPECT_EQ(r.status, 0) << r.err;
    const json j = json::parse(r.out, nullptr, false);
    ASSERT_FALSE(j.is_discarded()) << r.out;
    EXPECT_FALSE(j.value("model", "").empty());
}

} // namespace
} // namespace fenno
