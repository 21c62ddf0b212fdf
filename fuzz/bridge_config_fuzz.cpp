// Arbitrary bytes as a fenno-bridge --config file: refused with a reason, or a configuration
// that passes its own checks.
#include "bridge/config.h"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace fenno::bridge;
    BridgeConfig config;
    std::string error;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (ParseConfigText(text, config, error)) {
        std::string again;
        if (!ValidateConfig(config, again) || config.amplifiers.empty()) std::abort();
        for (const AmplifierSettings& a : config.amplifiers)
            if (!IsValidId(a.id) || (!a.device.usb && (a.device.host.empty() || !a.device.port)))
                std::abort();
    } else if (error.empty()) {
        std::abort();
    }
    return 0;
}
