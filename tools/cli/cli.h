// fenno-cli as a library: the whole command line in one call, for the program and for tests.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace fenno::cli {

enum Exit : int {
    kExitOk = 0,
    kExitUsage = 2,
    kExitConnect = 3,
    kExitDevice = 4, // also a read or write that did not finish, or timed out
    kExitFile = 5,
};

// Global options; accepted before or after the subcommand.
struct Options {
    std::string tcp;
    bool usb = false;
    bool json = false;
};

// Where a subcommand prints: stdout and stderr for the program, string streams for tests.
struct Io {
    std::ostream& out;
    std::ostream& err;
};

// args without the program name, e.g. {"read", "x.mode", "--tcp", "127.0.0.1:30303"}.
// Returns the exit status. Never throws.
int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace fenno::cli
