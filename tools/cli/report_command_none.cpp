// The report subcommand of a build without Qt: it says so rather than failing later.
#include "tools/cli/report_command.h"

namespace fenno::cli {

int RunReport(const Context& c, const ReportArgs&) {
    c.io.err << "fenno-cli: this build has no report support (it was built without Qt; "
                "configure with FENNO_BUILD_GUI=ON)\n";
    return kExitUsage;
}

} // namespace fenno::cli
