// fenno-cli report through the CLI library and as the program: a file, the simulated device,
// and files it must refuse.
#include "eq/eq_block.h"
#include "protocol/mode_file.h"
#include "protocol/param_address.h"
#include "sim/sim_device.h"
#include "sim/sim_tcp_server.h"
#include "tests/tools/cli_run.h"
#include "tests/tools/test_folder.h"
#include "tests/ui/report/pdf_text.h"
#include "tools/cli/cli.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace fenno {
namespace {

namespace fs = std::filesystem;

using test::Cli;
using test::CliRun;

class ReportCliTest : public ::testing::Test {
  protected:
    // Each test gets its own folder, which already holds factory.mode, and the folder is removed
    // afterwards.
    void SetUp() override { dir = test::MakeFolderWithFactoryMode("fenno_report_cli_"); }
    void TearDown() override { fs::remove_all(dir); }
    std::string Path(const std::string& name) const { return (dir / name).string(); }
    fs::path dir;
};

TEST_F(ReportCliTest, AModeFileReportShowsTheFilesValues) {
    // The factory image with CH2's EQ band 1 changed, saved the way the program saves it.
    ParamStore store;
    DeviceInfo header;
    header.commandVersion = kRequiredCommandVersion;
    // kFirstOutputBlock + 1 is the block the comment above calls CH2; the record holds -3.5, 321,
    // 4.0 and 1, which the report row below should show as -3.5dB at 321Hz with 4.00.
    store.StoreEqRecord(kFirstOutputBlock + 1, 0, EncodeEqRecord(-3.5f, 321, 4.0f, 1));
    ASSERT_TRUE(SaveModeFile(Path("M2.mode"), store, header));

    for (const char* lang : {"en", "zh"}) {
        SCOPED_TRACE(lang);
        const std::string pdf = Path(std::string("r_") + lang + ".pdf");
        const CliRun r = Cli({"report", Path("M2.mode"), "-o", pdf, "--lang", lang});
        ASSERT_EQ(r.status, 0) << r.err;
        // On success the CLI prints "wrote" followed by the output path.
        EXPECT_NE(r.out.find("wrote " + pdf), std::string::npos) << r.out;
        const std::string text = test::PdfText(pdf);
        EXPECT_NE(text.find(lang == std::string("en") ? "file M2.mode" : "文件 M2.mode"),
                  std::string::npos);
        // pdftotext -layout keeps a table row on one line, so the values are looked for on the
        // 321Hz line only.
        const std::string row = test::LineWith(text, "321Hz");
        EXPECT_NE(row.find("-3.5dB"), std::string::npos) << row;
        EXPECT_NE(row.find("4.00"), std::string::npos) << row;
    }
}

TEST_F(ReportCliTest, BadFilesGiveStatusFiveAndNoPdf) {
    {
        // Each temporary stream is flushed and closed at the end of its statement, so both files
        // are complete before the CLI runs.
        std::ofstream(Path("short.mode"), std::ios::binary) << "not a mode file";
        std::ofstream(Path("old.pdf")) << "kept";
    }
    struct Case {
        const char* fault;
        std::string file, pdf;
    } cases[] = {
        {"a file that is no mode file", Path("short.mode"), Path("a.pdf")},
        {"a file that does not exist", Path("none.mode"), Path("b.pdf")},
        {"a report over an existing PDF from a bad file", Path("short.mode"), Path("old.pdf")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        // Recording whether the PDF existed lets the check cover both cases: no new file is
        // created, and an existing one is not deleted.
        const bool existed = fs::exists(c.pdf);
        const CliRun r = Cli({"report", c.file, "-o", c.pdf});
        EXPECT_EQ(r.status, 5);
        EXPECT_FALSE(r.err.empty());
        EXPECT_EQ(fs::exists(c.pdf), existed);
    }
    // The old PDF keeps its exact contents, not just its name.
    EXPECT_EQ(test::ReadWhole(Path("old.pdf")), "kept");
}

TEST_F(ReportCliTest, AnUnwritableOutputGivesStatusFive) {
    // The missing directory makes the output unwritable; the error must name the path.
    const CliRun r = Cli({"report", Path("factory.mode"), "-o", Path("missing/r.pdf")});
    EXPECT_EQ(r.status, 5);
    EXPECT_NE(r.err.find("missing/r.pdf"), std::string::npos) << r.err;
}

TEST_F(ReportCliTest, UsageErrorsGiveStatusTwo) {
    // Usage errors, a missing -o or an unsupported language, give status 2 and write nothing.
    EXPECT_EQ(Cli({"report", Path("factory.mode")}).status, 2); // no -o
    EXPECT_EQ(Cli({"report", Path("factory.mode"), "-o", Path("x.pdf"), "--lang", "fr"}).status, 2);
    EXPECT_FALSE(fs::exists(Path("x.pdf")));
}

TEST_F(ReportCliTest, WithoutAFileTheConnectedDeviceIsReadAndReported) {
    SimConfig simConfig;
    simConfig.identity.model = "Fenno T9";
    std::array<uint8_t, kMachineSettingsSize> settings{};
    settings[5] = 88; // microphone maximum
    settings[6] = 87; // music maximum
    simConfig.settings = settings;
    SimDevice device(simConfig);
    SimServerConfig config;
    // Port 0 lets the system choose a free port, which Port() then reads back.
    config.port = 0;
    SimTcpServer server(device, config);
    ASSERT_EQ(server.Start(), 0);
    const std::string address = "127.0.0.1:" + std::to_string(server.Port());

    // A change made on the device before the report: CH4 muted.
    const ParamAddress mute = OutputChannelParams(3).mute;
    // The mute change goes through the CLI's own set command to the simulated device before the
    // report reads it; OutputChannelParams(3) is the CH4 that is checked below.
    ASSERT_EQ(
        Cli({"set", std::to_string(mute.module), std::to_string(mute.index), "0", "--tcp", address})
            .status,
        0);
    const std::string pdf = Path("device.pdf");
    const CliRun r = Cli({"report", "-o", pdf, "--tcp", address});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string text = test::PdfText(pdf);
    EXPECT_NE(text.find("device mode M1"), std::string::npos);
    EXPECT_NE(text.find("Fenno T9"), std::string::npos);
    // Only a device has machine settings: these are the device's own.
    EXPECT_EQ(text.find("machine settings live on the"), std::string::npos);
    // Settings bytes 5 and 6 were set to 88 and 87, and each must appear on its own labelled line.
    EXPECT_NE(test::LineWith(text, "Microphone maximum").find("88"), std::string::npos);
    EXPECT_NE(test::LineWith(text, "Music maximum").find("87"), std::string::npos);
    const auto ch4 = text.find("CH4");
    ASSERT_NE(ch4, std::string::npos);
    const auto muted = text.find("muted", ch4);
    // "muted" must come after CH4 and before CH5; if it were missing, find would return npos and
    // the check would fail.
    EXPECT_LT(muted, text.find("CH5", ch4)) << "CH4 is not shown muted";
}

TEST_F(ReportCliTest, WithoutADeviceTheReportFailsToConnect) {
    const std::string pdf = Path("none.pdf");
    // Nothing listens on port 1, so the report fails with status 3 and leaves no PDF.
    const CliRun r = Cli({"report", "-o", pdf, "--tcp", "127.0.0.1:1"});
    EXPECT_EQ(r.status, 3);
    EXPECT_FALSE(fs::exists(pdf));
}

// The program makes its own QGuiApplication, offscreen when there is no display.
TEST_F(ReportCliTest, TheProgramWritesAReportWithoutADisplay) {
    const std::string pdf = Path("program.pdf");
    // Runs the built program as a separate process with the test folder as its working directory,
    // instead of calling the CLI library.
    const test::ProcessResult r = test::RunProgram(
        FENNO_CLI_PATH, {"report", Path("factory.mode"), "-o", pdf, "--lang", "zh"}, dir);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(test::PdfText(pdf).find("设置报告"), std::string::npos);
}

} // namespace
} // namespace fenno
