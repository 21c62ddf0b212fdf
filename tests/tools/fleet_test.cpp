// fenno-cli fleet against several simulated amplifiers on loopback, one of them refusing the
// connection, one silent and one of another command set.
#include "protocol/mode_file.h"
#include "protocol/param_store.h"
#include "sim/sim_device.h"
#include "sim/sim_tcp_server.h"
#include "tests/tools/test_folder.h"
#include "tools/cli/cli.h"
#include "tools/cli/fleet.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>

namespace fenno {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

// One simulated amplifier serving on a loopback port that the system picks. The server is built
// from this->device, so device must stay declared before server: members are initialised in
// declaration order.
struct Amp {
    explicit Amp(SimConfig device = {}, SimServerConfig server = {})
        : device(std::move(device)), server(this->device, Port0(server)) {
        // A nonzero Start result is recorded as a test failure, but construction still finishes,
        // so the test fails later rather than here.
        EXPECT_EQ(this->server.Start(), 0);
    }
    // Port0 overrides whatever port the caller gave with 0. Each Amp then binds a free port, and
    // several can run at once.
    static SimServerConfig Port0(SimServerConfig c) {
        c.port = 0;
        return c;
    }
    // The HOST:PORT text that is written into devices files and used as the key for the
    // amplifier's JSON line. Port() is only meaningful after Start has succeeded.
    std::string Address() const { return "127.0.0.1:" + std::to_string(server.Port()); }
    SimDevice device;
    SimTcpServer server;
};

// A device whose identity reports a different command set. The write test expects it to fail with
// an error and keep its own memory.
SimConfig OtherCommandSet() {
    SimConfig c;
    c.identity.commandSet = 20;
    return c;
}

// A server configuration with silentAfter set to 1. The write test only requires this amplifier to
// fail with some non-empty error text.
SimServerConfig Silent() {
    SimServerConfig c;
    c.silentAfter = 1;
    return c;
}

class FleetTest : public ::testing::Test {
  protected:
    // Each test gets its own folder, keyed by process id and test name, which already holds
    // factory.mode.
    void SetUp() override { dir = test::MakeFolderWithFactoryMode("fenno_fleet_"); }
    void TearDown() override { fs::remove_all(dir); }

    // A devices file naming the given amplifiers, then a port nobody listens on.
    std::string DevicesFile(const std::vector<const Amp*>& amps, bool withRefused = true) {
        // The file mixes a comment line, a blank line, indented addresses and trailing comments.
        // This exercises the devices parser on the real fleet path, not only in its unit test.
        const std::string path = (dir / "devices.txt").string();
        std::ofstream f(path);
        f << "# the venue\n\n";
        for (const Amp* a : amps)
            f << "  " << a->Address() << "   # a room\n";
        // The refused address goes last, so the fleet has to go past live amplifiers before
        // meeting it.
        if (withRefused) f << RefusedAddress() << "\n";
        return path;
    }
    // The temporary server s is destroyed when this function returns, so its port is closed before
    // the fleet runs. The address is also stored in refused so that a test can find that
    // amplifier's line.
    std::string RefusedAddress() {
        // A port just closed again: nothing listens there.
        SimDevice d;
        SimTcpServer s(d, SimServerConfig{.port = 0});
        EXPECT_EQ(s.Start(), 0);
        refused = "127.0.0.1:" + std::to_string(s.Port());
        return refused;
    }

    // Holds the exit status, both captured streams, and every JSON-object line of stdout keyed by
    // its "address" field.
    struct Run {
        int status;
        std::string out, err;
        std::map<std::string, json> byAddress;
    };
    // Runs the CLI in-process, not as a child.
    Run Fleet(std::vector<std::string> args) {
        std::ostringstream out, err;
        Run r;
        r.status = cli::RunCli(args, out, err);
        r.out = out.str();
        r.err = err.str();
        std::istringstream lines(r.out);
        for (std::string line; std::getline(lines, line);) {
            // With exceptions off, a line that is not JSON parses to a discarded value. That value
            // is not an object, so plain-text lines are skipped. A later object with the same
            // address replaces an earlier one, and an object without an address is keyed by "".
            json j = json::parse(line, nullptr, false);
            if (j.is_object()) r.byAddress[j.value("address", "")] = j;
        }
        return r;
    }

    fs::path dir;
    std::string refused;
};

TEST_F(FleetTest, WriteGoesToEveryAmplifierAndReportsTheOthersByAddress) {
    // Four amplifiers plus the refused address: five rows are expected.
    Amp a, b, old(OtherCommandSet()), silent({}, Silent());
    // A file that differs from every device's memory, so that the read-back means something.
    ParamStore store;
    store.SetWord(*FindParam(1, 14), 0, 0x3E99999A); // microphone 0.3 (factory 0.5)
    DeviceInfo header;
    // The header gets the same command version that MakeFolderWithFactoryMode writes into
    // factory.mode.
    header.commandVersion = kRequiredCommandVersion;
    const std::string file = (dir / "venue.mode").string();
    ASSERT_TRUE(SaveModeFile(file, store, header));

    const Run r = Fleet(
        {"fleet", "--devices", DevicesFile({&a, &b, &old, &silent}), "write", file, "--json"});
    // Any failed amplifier makes the whole run return a status other than kExitOk, even though two
    // writes succeed.
    EXPECT_NE(r.status, cli::kExitOk);
    // One JSON line per amplifier: a, b, old, silent and the refused port.
    ASSERT_EQ(r.byAddress.size(), 5u) << r.out;
    for (const Amp* ok : {&a, &b}) {
        const json& j = r.byAddress.at(ok->Address());
        EXPECT_EQ(j["ok"], true) << j;
        EXPECT_EQ(j["verified"], true);
        // The whole device memory must equal the saved image, not only the changed word.
        EXPECT_EQ(ok->device.Memory(), store.image);
    }
    // reason is a substring expected in the error text. The empty reason for the silent amplifier
    // matches any text, because find("") returns 0, so the emptiness check below is what tests
    // that row.
    struct Failure {
        std::string address;
        const char* reason;
    } failures[] = {
        {refused, "Connection refused"},
        {old.Address(), "E:Fenno_14"},
        {silent.Address(), ""},
    };
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.address);
        const json& j = r.byAddress.at(f.address);
        EXPECT_EQ(j["ok"], false);
        ASSERT_TRUE(j.contains("error"));
        EXPECT_NE(j["error"].get<std::string>().find(f.reason), std::string::npos) << j;
        EXPECT_FALSE(j["error"].get<std::string>().empty());
    }
    EXPECT_NE(old.device.Memory(), store.image) << "another command set gets no image";
    // The summary counts failures over all listed amplifiers: 3 failed out of 5.
    EXPECT_NE(r.err.find("3 of 5 amplifiers failed"), std::string::npos) << r.err;
}

TEST_F(FleetTest, ReadSavesOneFilePerAmplifierNamedByItsAddress) {
    Amp a, b;
    const fs::path out = dir / "rooms";
    fs::create_directories(out);
    // No --json here, so the per-amplifier results are checked in the plain-text form "ADDRESS:
    // ok". The output folder is created beforehand.
    const Run r = Fleet(
        {"fleet", "--devices", DevicesFile({&a, &b}, false), "--jobs", "1", "read", out.string()});
    EXPECT_EQ(r.status, cli::kExitOk) << r.err;
    for (const Amp* amp : {&a, &b}) {
        // Each saved file is named by FleetFileName applied to the amplifier's address.
        const fs::path f = out / cli::FleetFileName(amp->Address());
        EXPECT_TRUE(fs::exists(f)) << f;
        EXPECT_NE(r.out.find(amp->Address() + ": ok"), std::string::npos) << r.out;
    }
}

TEST_F(FleetTest, SetAndModeStoreReachEveryAmplifier) {
    Amp a, b;
    const std::string devices = DevicesFile({&a, &b}, false);
    // Sets module 1, index 14 to 30 on both amplifiers. The byte check below shows that it reaches
    // the device as 0.30.
    EXPECT_EQ(Fleet({"fleet", "--devices", devices, "set", "1", "14", "30"}).status, 0);
    const Run stored = Fleet({"fleet", "--devices", devices, "mode", "store", "M3", "--json"});
    EXPECT_EQ(stored.status, 0) << stored.err;
    for (const Amp* amp : {&a, &b}) {
        const DeviceImageBytes mem = amp->device.Memory();
        // FindParamRecord returns a negative offset when the record is missing, hence the
        // assertion before indexing.
        const int at = FindParamRecord(mem.data(), 1, 14);
        ASSERT_GE(at, 0);
        EXPECT_EQ(mem[size_t(at)], 0x3E) << "0.30 as a float starts with 3E";
        // Storing "M3" fills stored slot 2, so the mode name counts from 1 and the slot from 0.
        // The stored image must equal the current memory, including the value just set.
        EXPECT_EQ(amp->device.StoredMode(2), mem);
        EXPECT_EQ(stored.byAddress.at(amp->Address())["ok"], true);
    }
    // An out-of-range mode name makes the run fail.
    const Run bad = Fleet({"fleet", "--devices", devices, "mode", "store", "M9"});
    EXPECT_NE(bad.status, 0);
}

TEST(FleetDevicesFile, WhatIsTakenAndWhatIsRefused) {
    std::vector<std::string> a;
    std::string error;
    // Accepted input: a comment line, a CRLF ending, leading spaces, a trailing comment and a
    // blank line. Addresses are kept as written, with or without a port.
    ASSERT_TRUE(cli::ParseDevicesText("# venue\n10.0.0.1\r\n 10.0.0.2:4000 # bar\n\n", a, error))
        << error;
    EXPECT_EQ(a, (std::vector<std::string>{"10.0.0.1", "10.0.0.2:4000"}));
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"", "no amplifier"},
        {"# only a comment\n", "no amplifier"},
        {"10.0.0.1\n10.0.0.1\n", "line 2: 10.0.0.1 is listed twice"},
        {"10.0.0.1:0\n", "line 1: bad port"},
        {"10.0.0.1:70000\n", "bad port"},
        {"10.0.0.1:\n", "bad port"},
        {":30303\n", "no host"},
        {"a b\n", "not a HOST[:PORT]"},
        {"x\n\n10.0.0.1:x\n", "line 3"},
    };
    for (const Case& c : cases) {
        // The output vector a is reused between cases, and its contents after a failure are not
        // checked.
        EXPECT_FALSE(cli::ParseDevicesText(c.text, a, error)) << c.text;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.text << ": " << error;
    }
}

} // namespace
} // namespace fenno
