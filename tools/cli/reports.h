// What fenno-cli prints: identity, mode file dumps and diffs, plugs; as JSON and as text.
#pragma once

#include "protocol/device_info.h"
#include "protocol/device_state.h"
#include "protocol/home_control.h"
#include "protocol/param_store.h"

#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <string_view>

namespace fenno::cli {

using json = nlohmann::json;
// Device texts need not be UTF-8 (a model name in GBK, say): print what can be printed.
inline constexpr auto kJsonReplace = json::error_handler_t::replace;
inline std::string Dump(const json& j, int indent = -1) {
    return j.dump(indent, ' ', false, kJsonReplace);
}

std::string Hex(const uint8_t* p, size_t n);

json InfoJson(const DeviceState& s);
void PrintInfo(std::ostream& out, const json& j);

json DumpJson(const ParamStore& s, const DeviceInfo& header);
void PrintDump(std::ostream& out, const ParamStore& s, const DeviceInfo& header, const json& j);

// The parameters and bands that differ between a and b, and whether the surround part does.
json DiffJson(const ParamStore& a, const ParamStore& b);
void PrintDiff(std::ostream& out, const json& diff);

json PlugsJson(const HomeControl& home);
void PrintPlugs(std::ostream& out, const json& j);

// Loads a mode file for inspection or writing: no model correction, and a file cut short is
// refused rather than filled up with whatever the store held. Reasons go to err.
bool LoadWholeModeFile(std::ostream& err, const std::string& path, ParamStore& store,
                       DeviceInfo& header, std::string_view model = "");

} // namespace fenno::cli
