// The fenno-cli subcommands; each returns the exit status. Device ones get a connected session
// and end it through Session::Close.
#pragma once

#include "tools/cli/cli.h"
#include "tools/cli/cli_session.h"

#include <string>

namespace fenno::cli {

struct Context {
    Options opt;
    Io io;
};

// On files alone.
int RunFactory(const Context& c, const std::string& path);
int RunDump(const Context& c, const std::string& path);
int RunDiff(const Context& c, const std::string& pathA, const std::string& pathB);

// On a device.
int RunInfo(const Context& c, Session& s);
// A full read saved as a mode file; nothing is written unless the read completed.
int RunRead(const Context& c, Session& s, const std::string& path);
int RunWrite(const Context& c, Session& s, const std::string& path);
int RunSet(const Context& c, Session& s, int module, int index, double value);

struct EqArgs {
    int block = 0, band = 0, kind = 1, freq = 1000;
    float gain = 0, q = 1.41f;
};
int RunEq(const Context& c, Session& s, const EqArgs& a);
int RunPlugs(const Context& c, Session& s);
// The path by value: the extension is forced to .remo and the saved name is printed.
int RunRemoteRead(const Context& c, Session& s, std::string path);
int RunRemoteWrite(const Context& c, Session& s, std::string path);
// action: "load", "store" or "factory"; mode: "M1".."M4".
int RunMode(const Context& c, Session& s, const std::string& action, const std::string& name);

// "M1".."M4" (either case) to 0..3, else -1.
int ParseMode(const std::string& s);

} // namespace fenno::cli
