// fenno-cli's measurement-to-tuning subcommands: filter files in and out, automatic EQ.
#pragma once

#include "tools/cli/subcommands.h"

#include <string>

namespace fenno::cli {

// Where the bands come from and go to: a mode file (modeIn, with modeOut for changes) or,
// with modeIn empty, the connected device.
struct ModeTarget {
    std::string modeIn;
    std::string modeOut;
};

// target: a block number 0..23 or "outputs" (APO Channel: sections by speaker role).
int RunEqImport(const Context& c, const std::string& target, const std::string& file,
                const ModeTarget& mode);

// format: "apo", "rew" or "biquad"; outPath empty prints to stdout.
int RunEqExport(const Context& c, int block, const std::string& format, const std::string& outPath,
                const ModeTarget& mode);

struct AutoEqArgs {
    int block = 0;
    std::string measurement;
    ModeTarget mode;
    int bands = 0; // 0: ten, or every free band when the block has fewer
    std::string range = "20-16000";
    double maxBoost = 6;
    std::string target = "flat"; // flat | tilt:DB_PER_OCT | house curve file
    bool shelves = false;
    int smoothing = 12;
};
int RunAutoEq(const Context& c, const AutoEqArgs& a);

} // namespace fenno::cli
