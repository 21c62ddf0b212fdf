// fenno-cli fleet: one subcommand on every amplifier of a devices file, several at once, each
// reported by its address.
#pragma once

#include "tools/cli/subcommands.h"

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace fenno::cli {

inline constexpr int kDefaultFleetJobs = 16;
inline constexpr int kMaxFleetJobs = 256;

// One HOST[:PORT] per line; '#' starts a comment; blank lines are skipped. An address given
// twice is refused (two sessions would fight over one device). The first fault goes to error
// with its line number.
bool ParseDevicesText(std::string_view text, std::vector<std::string>& addresses,
                      std::string& error);

// Runs on one amplifier with its own context (its own output streams) and a connected session.
// Returns the exit status for it and may add fields to its report.
using FleetAction = std::function<int(const Context& device, Session& s, const std::string& address,
                                      nlohmann::json& report)>;

// Reads the devices file, runs action on at most jobs amplifiers at a time, prints one line per
// amplifier (a JSON object with --json) as each ends. 0 when all succeeded, else the status of
// the first failed amplifier in file order.
int RunFleet(const Context& c, const std::string& devicesPath, int jobs, const FleetAction& action);

// The actions: the single-device subcommands; write adds a read-back compared with the file.
FleetAction FleetInfo();
FleetAction FleetRead(const std::string& dir);
FleetAction FleetWrite(const std::string& path);
FleetAction FleetSet(int module, int index, double value);
FleetAction FleetMode(const std::string& action, const std::string& mode);

// The mode file name an amplifier's read is saved under: the address with ':' as '_'.
std::string FleetFileName(const std::string& address);

} // namespace fenno::cli
