// Shared pieces of the home-control tests: module frame builders.
#pragma once

#include "link/frame_codec.h"
#include "protocol/event_sink.h"
#include "protocol/zwave_frame.h"
#include "tests/support/recording_event_sink.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace fenno::test {

using Bytes = std::vector<uint8_t>;

// The payload the PC receives for one module frame: [b0][12][n][frame]; a USB report is padded
// to 61 bytes with fill, so a reader that ignores n and L sees the fill as data.
inline Bytes ModulePayload(const Bytes& frame, bool usb, uint8_t fill = 0) {
    Bytes p{usb ? uint8_t(0x02) : uint8_t(0x81), 0x12, uint8_t(frame.size())};
    p.insert(p.end(), frame.begin(), frame.end());
    if (usb && p.size() < kUsbReportSize) p.resize(kUsbReportSize, fill);
    return p;
}

inline Bytes ModuleFrame(uint8_t type, const Bytes& data) {
    return EncodeZWaveFrame(type, data.data(), data.size());
}

template <typename F>
bool Eventually(F f, std::chrono::milliseconds bound = std::chrono::seconds(3)) {
    const auto until = std::chrono::steady_clock::now() + bound;
    while (std::chrono::steady_clock::now() < until) {
        if (f()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return f();
}

} // namespace fenno::test
