// eq-import, eq-export and autoeq through the CLI library: on mode files and on the simulated
// amplifier over loopback TCP.
#include "eq/eq_block.h"
#include "measure/filter_file.h"
#include "protocol/eq_record.h"
#include "protocol/mode_file.h"
#include "sim/sim_device.h"
#include "sim/sim_tcp_server.h"
#include "tests/measure/synthetic_room.h"
#include "tests/tools/cli_run.h"
#include "tests/tools/test_folder.h"
#include "tools/cli/cli.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>

namespace fenno {
namespace {

namespace fs = std::filesystem;

using test::Cli;
using test::CliRun;

constexpr const char* kRewFile =
    "Filter Settings file\r\n"
    "Equaliser: Generic\r\n"
    "Filter  1: ON  PK       Fc   63,10 Hz  Gain  -8,70 dB  Q  4,000\r\n"
    "Filter  2: ON  None\r\n"
    "Filter  3: ON  NO       Fc   1.000 Hz\r\n"
    "Filter  4: ON  PK       Fc   2.500 Hz  Gain  3,5 dB  Q  2,000\r\n";

class CliMeasureTest : public ::testing::Test {
  protected:
    // Writes rew.txt and room.txt. room.txt is a measurement built from the first synthetic room:
    // two lines starting with *, then one "freq, SPL, 0" row per point, so the phase is always 0.
    void SetUp() override {
        dir = test::MakeFolderWithFactoryMode("fenno_cli_measure_");
        Write("rew.txt", kRewFile);
        std::string rows = "* Measurement data\n* Freq(Hz), SPL(dB), Phase(degrees)\n";
        const Curve room = test::MakeRoom(test::SyntheticRooms()[0]);
        for (size_t i = 0; i < room.freq.size(); ++i)
            rows += std::to_string(room.freq[i]) + ", " + std::to_string(room.db[i]) + ", 0\n";
        Write("room.txt", rows);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string Path(const std::string& name) const { return (dir / name).string(); }
    // Binary mode keeps the \r\n line endings of kRewFile exactly as written.
    void Write(const std::string& name, const std::string& text) const {
        std::ofstream(Path(name), std::ios::binary) << text;
    }
    // If the file does not load as a mode file, the test fails, but a default store is still
    // returned so the caller can go on.
    ParamStore LoadMode(const std::string& name) const {
        ParamStore store;
        EXPECT_TRUE(LoadModeFile(Path(name), store, ""));
        return store;
    }

    fs::path dir;
};

TEST_F(CliMeasureTest, ImportIntoAModeFileSetsFreeBandsAndReportsEveryChange) {
    const CliRun r = Cli({"eq-import", "8", Path("rew.txt"), "--mode", Path("factory.mode"), "-o",
                          Path("out.mode")});
    // The skipped filter is only a note on stderr and does not fail the run; the note quotes the
    // line number and the line as read.
    ASSERT_EQ(r.status, cli::kExitOk) << r.err;
    EXPECT_NE(r.err.find("note: line 5: Filter  3: ON  NO       Fc   1.000 Hz: skipped: the "
                         "device has no NO filter"),
              std::string::npos)
        << r.err;
    const ParamStore factory = LoadMode("factory.mode");
    const ParamStore out = LoadMode("out.mode");
    EXPECT_EQ(out.ReadEqBand(8, 0).freqHz, 63);
    EXPECT_FLOAT_EQ(out.ReadEqBand(8, 0).gainDb, -8.7f);
    EXPECT_EQ(out.ReadEqBand(8, 1).freqHz, 2500) << "8.000-style thousands in a decimal-comma file";
    // Band 2 keeps gain 0 because only two of the four filters could be represented.
    EXPECT_FLOAT_EQ(out.ReadEqBand(8, 2).gainDb, 0.0f);
    // Bands 9 to 14 of block 8 are compared byte for byte with the factory file, over their 7-byte
    // records.
    for (int band = 9; band < 15; ++band)
        EXPECT_TRUE(std::equal(out.EqRecordAt(8, band), out.EqRecordAt(8, band) + 7,
                               factory.EqRecordAt(8, band)))
            << "crossover and split records untouched, band " << band;
    // Band 0 of the neighbouring blocks 6, 7 and 9 must stay as in the factory file, so the import
    // wrote nothing outside block 8.
    for (int block : {7, 9, 6})
        EXPECT_TRUE(std::equal(out.EqRecordAt(block, 0), out.EqRecordAt(block, 0) + 7,
                               factory.EqRecordAt(block, 0)));
}

// Round trip: the bands imported into block 8 are exported in each text format and imported again
// into block 12. The first nine bands of the two blocks must then be byte-identical.
TEST_F(CliMeasureTest, ExportReadsBackAsTheSameBands) {
    ASSERT_EQ(Cli({"eq-import", "8", Path("rew.txt"), "--mode", Path("factory.mode"), "-o",
                   Path("out.mode")})
                  .status,
              0);
    for (const char* format : {"apo", "rew"}) {
        SCOPED_TRACE(format);
        const std::string file = Path(std::string("export.") + format);
        const CliRun r =
            Cli({"eq-export", "8", "--mode", Path("out.mode"), "--format", format, "-o", file});
        ASSERT_EQ(r.status, 0) << r.err;
        ASSERT_EQ(
            Cli({"eq-import", "12", file, "--mode", Path("out.mode"), "-o", Path("b.mode")}).status,
            0);
        const ParamStore b = LoadMode("b.mode");
        // Only bands 0..8 are compared, because the crossover records above them are not exported.
        for (int band = 0; band < 9; ++band)
            EXPECT_TRUE(std::equal(b.EqRecordAt(12, band), b.EqRecordAt(12, band) + 7,
                                   b.EqRecordAt(8, band)))
                << band;
    }
    // Without -o the biquad export goes to stdout, with one section per band numbered from 1,
    // ending at biquad9.
    const CliRun bq = Cli({"eq-export", "8", "--mode", Path("out.mode"), "--format", "biquad"});
    ASSERT_EQ(bq.status, 0);
    EXPECT_TRUE(bq.out.starts_with("biquad1,\nb0=")) << bq.out;
    EXPECT_NE(bq.out.find("biquad9,"), std::string::npos);
    EXPECT_EQ(bq.out.find("biquad10,"), std::string::npos) << "the crossover is not exported";
}

// The JSON run writes fit.mode and reports each fitted band. Each reported band is read back from
// block 7 and must match the report to within 1e-4 and lie inside --range 30-12000.
TEST_F(CliMeasureTest, AutoEqOnAModeFilePrintsAndWritesTheFit) {
    const CliRun r = Cli({"autoeq", "7", Path("room.txt"), "--mode", Path("factory.mode"), "-o",
                          Path("fit.mode"), "--bands", "6", "--range", "30-12000", "--max-boost",
                          "4", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    const nlohmann::json j = nlohmann::json::parse(r.out);
    // The fit must at least halve the RMS error, and no band may boost by more than the 4 dB of
    // --max-boost, with 0.01 of slack.
    EXPECT_LT(j["rms_after_db"].get<double>(), j["rms_before_db"].get<double>() / 2);
    EXPECT_LE(j["peak_boost_db"].get<double>(), 4.01);
    ASSERT_EQ(j["bands"].size(), 6u);
    const ParamStore fit = LoadMode("fit.mode");
    for (const auto& b : j["bands"]) {
        const EqRecord rec = fit.ReadEqBand(7, b["band"].get<int>());
        EXPECT_EQ(rec.freqHz, b["freq"].get<int>());
        EXPECT_NEAR(rec.gainDb, b["gain"].get<double>(), 1e-4);
        EXPECT_NEAR(rec.q, b["q"].get<double>(), 1e-4);
        EXPECT_GE(rec.freqHz, 30);
        EXPECT_LE(rec.freqHz, 12000);
    }
    // Plain text names the error before and after.
    const CliRun text = Cli(
        {"autoeq", "7", Path("room.txt"), "--mode", Path("factory.mode"), "--target", "tilt:-0.5"});
    // Without -o and --json the fit is only printed; this run fits against a tilt target of -0.5.
    EXPECT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find("RMS error"), std::string::npos) << text.out;
}

// Status 2 marks an argument error and status 5 a file that is missing or unusable. Every case
// must print a reason to stderr, and out.mode must not exist after any of them.
TEST_F(CliMeasureTest, BadArgumentsAndBadFilesWriteNothing) {
    // notes.txt is neither a filter file nor a measurement, house.txt holds only a comment,
    // only_notch.txt holds only an NO filter, and unknown_channel.txt names a channel that no
    // block matches.
    Write("notes.txt", "shopping list\nmilk\n");
    Write("house.txt", "* nothing here\n");
    Write("only_notch.txt", "Filter: ON NO Fc 100 Hz\n");
    Write("unknown_channel.txt", "Channel: XYZ\nFilter: ON PK Fc 100 Hz Gain 1 dB Q 1\n");
    const std::string in = Path("factory.mode"), out = Path("out.mode");
    const struct {
        const char* fault;
        std::vector<std::string> args;
        int status;
    } cases[] = {
        {"block out of range", {"eq-import", "24", Path("rew.txt"), "--mode", in, "-o", out}, 2},
        {"a block that is a word",
         {"eq-import", "left", Path("rew.txt"), "--mode", in, "-o", out},
         2},
        {"mode without output", {"eq-import", "7", Path("rew.txt"), "--mode", in}, 2},
        {"output without mode", {"autoeq", "7", Path("room.txt"), "-o", out}, 2},
        {"missing filter file", {"eq-import", "7", Path("none.txt"), "--mode", in, "-o", out}, 5},
        {"not a filter file", {"eq-import", "7", Path("notes.txt"), "--mode", in, "-o", out}, 5},
        {"nothing representable",
         {"eq-import", "7", Path("only_notch.txt"), "--mode", in, "-o", out},
         5},
        {"no channel matches",
         {"eq-import", "outputs", Path("unknown_channel.txt"), "--mode", in, "-o", out},
         5},
        {"not a mode file",
         {"eq-import", "7", Path("rew.txt"), "--mode", Path("rew.txt"), "-o", out},
         5},
        {"bad range",
         {"autoeq", "7", Path("room.txt"), "--mode", in, "-o", out, "--range", "16000-20"},
         2},
        {"too many bands",
         {"autoeq", "7", Path("room.txt"), "--mode", in, "-o", out, "--bands", "10"},
         2},
        {"bad tilt",
         {"autoeq", "7", Path("room.txt"), "--mode", in, "-o", out, "--target", "tilt:x"},
         2},
        {"bad measurement", {"autoeq", "7", Path("notes.txt"), "--mode", in, "-o", out}, 5},
        {"bad house curve",
         {"autoeq", "7", Path("room.txt"), "--mode", in, "-o", out, "--target", Path("house.txt")},
         5},
        {"bad export format", {"eq-export", "7", "--mode", in, "--format", "wav", "-o", out}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        const CliRun r = Cli(c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_FALSE(r.err.empty());
        EXPECT_FALSE(fs::exists(out));
    }
}

// Without --mode the import goes over --tcp to the simulator's memory, and the outputs selector
// picks the block from the file's "Channel: R" line.
TEST_F(CliMeasureTest, ImportReachesTheConnectedDevice) {
    SimDevice device;
    SimServerConfig config;
    config.port = 0;
    SimTcpServer server(device, config);
    ASSERT_EQ(server.Start(), 0);
    const std::string address = "127.0.0.1:" + std::to_string(server.Port());
    Write("apo.txt", "Preamp: 0 dB\nChannel: R\nFilter: ON PK Fc 80 Hz Gain -6 dB Q 5\n");
    const CliRun r = Cli({"eq-import", "outputs", Path("apo.txt"), "--tcp", address});
    ASSERT_EQ(r.status, 0) << r.err;
    // The factory roles put R on channel 2: block 8.
    const auto memory = device.Memory();
    const EqRecord rec = DecodeEqRecord(&memory[EqRecordOffset(8, 0)]);
    EXPECT_EQ(rec.freqHz, 80);
    EXPECT_FLOAT_EQ(rec.gainDb, -6.0f);
    // Band 0 of block 7 must not receive the 80 Hz filter, so only the block for R was written.
    EXPECT_NE(DecodeEqRecord(&memory[EqRecordOffset(7, 0)]).freqHz, 80);
}

} // namespace
} // namespace fenno
