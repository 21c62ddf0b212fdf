// A client Device and the simulated amplifier on a free loopback port, for integration tests.
#pragma once

#include "protocol/device.h"
#include "sim/sim_device.h"
#include "sim/sim_tcp_server.h"
#include "tests/support/recording_event_sink.h"

#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

namespace fenno::test {

struct Bench {
    explicit Bench(SimConfig config = {}, SimServerConfig server = {}) : sim(std::move(config)) {
        server.port = 0;
        tcp = std::make_unique<SimTcpServer>(sim, server);
        EXPECT_EQ(tcp->Start(), 0);
    }
    ~Bench() {
        device.reset();
        tcp->Stop();
    }
    int Connect() { return device->ConnectTcp("127.0.0.1", tcp->Port()); }

    RecordingEventSink sink;
    SimDevice sim;
    std::unique_ptr<SimTcpServer> tcp;
    std::unique_ptr<Device> device = std::make_unique<Device>(&sink);
};

// Polls f until it holds or the bound runs out, for what other threads do.
template <typename F>
bool Eventually(F f, std::chrono::milliseconds bound = std::chrono::seconds(3)) {
    auto until = std::chrono::steady_clock::now() + bound;
    while (std::chrono::steady_clock::now() < until) {
        if (f()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return f();
}

} // namespace fenno::test
