// fenno-cli report: the settings report of a mode file or of the connected device, as a PDF.
#pragma once

#include "tools/cli/subcommands.h"

#include <string>

namespace fenno::cli {

struct ReportArgs {
    std::string file; // empty: read the connected device
    std::string output;
    std::string language = "en"; // "en" or "zh"
};

// kExitUsage when this build has no report support (built without Qt); kExitFile for a mode
// file that cannot be loaded or a PDF that cannot be written (nothing is written then).
int RunReport(const Context& c, const ReportArgs& a);

} // namespace fenno::cli
