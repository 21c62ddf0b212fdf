// Runs the command-line tool's library as the binary would, keeping what it printed.
#pragma once

#include "tools/cli/cli.h"

#include <sstream>
#include <string>
#include <vector>

namespace fenno::test {

struct CliRun {
    int status;
    std::string out, err;
};

inline CliRun Cli(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int status = cli::RunCli(args, out, err);
    return {status, out.str(), err.str()};
}

} // namespace fenno::test
