// A fenno-cli built without Qt has no report: it says so at once, with a status of its own.
#include "tests/tools/test_folder.h"
#include "tools/cli/cli.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>

namespace fenno {
namespace {

TEST(CliNoReportTest, ReportSaysThisBuildHasNoReportSupport) {
    const std::filesystem::path dir = test::MakeFolderWithFactoryMode("fenno_cli_no_report_");
    const std::string pdf = (dir / "r.pdf").string();
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"report", (dir / "factory.mode").string(), "-o", pdf},
          // No device is asked either: the unused port is never tried.
          std::vector<std::string>{"report", "-o", pdf, "--tcp", "127.0.0.1:1"}}) {
        std::ostringstream out, err;
        EXPECT_EQ(cli::RunCli(args, out, err), 2);
        EXPECT_NE(err.str().find("no report support"), std::string::npos) << err.str();
    }
    EXPECT_FALSE(std::filesystem::exists(pdf));
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace fenno
