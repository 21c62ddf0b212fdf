// Arbitrary bytes as a fleet devices file: refused with a reason, or addresses without blanks,
// comments or repeats.
#include "tools/cli/fleet.h"

#include <cstdlib>
#include <set>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> addresses;
    std::string error;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (fenno::cli::ParseDevicesText(text, addresses, error)) {
        std::set<std::string> seen;
        for (const std::string& a : addresses) {
            if (a.empty() || a.find_first_of(" \t\r\n#") != std::string::npos) std::abort();
            if (!seen.insert(a).second) std::abort();
        }
        if (addresses.empty()) std::abort();
    } else if (error.empty()) {
        std::abort();
    }
    return 0;
}
