// PageRig: what a page test needs instead of the application — a Device synchronised with the
// simulated amplifier over loopback TCP, the device signals and a page context.
#pragma once

#include "protocol/device.h"
#include "protocol/param_table.h"
#include "sim/sim_device.h"
#include "sim/sim_tcp_server.h"
#include "tests/support/recording_event_sink.h"
#include "ui/page/page_context.h"

#include <QString>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace fenno::test {

struct PageRig {
    explicit PageRig(SimConfig config = {}, PageHooks hooks = {})
        : sim(config), server(sim, LoopbackAnyPort()), context(dev, events, std::move(hooks)) {
        if (server.Start() != 0) return;
        if (dev.ConnectTcp("127.0.0.1", server.Port()) != 1) return;
        dev.Jobs().StartReadJob();
        synced = sink.WaitFor(kEvSyncDone, std::chrono::seconds(15));
        Drain();
        sim.ClearJournal();
    }
    ~PageRig() {
        dev.Disconnect(true);
        server.Stop();
    }

    // Every queued write has reached the simulator and been answered.
    bool Drain() { return dev.WaitQueueDrained(std::chrono::milliseconds(3000)); }

    // Payloads the simulator received since the last clear, without the TCP prefix, as
    // upper-case hex ("09 00 05 14 01 42C80000" style without spaces: "09000514...").
    std::vector<std::string> Payloads() const {
        std::vector<std::string> out;
        for (const SimJournalEntry& e : sim.Journal()) {
            if (e.bytes.empty() || e.bytes[0] != 0x81) continue; // device commands only
            std::string hex;
            for (size_t i = 1; i < e.bytes.size(); ++i) {
                static constexpr char kDigits[] = "0123456789ABCDEF";
                hex += kDigits[e.bytes[i] >> 4];
                hex += kDigits[e.bytes[i] & 15];
            }
            out.push_back(hex);
        }
        return out;
    }
    // Payloads that start with the given hex prefix (a command and its address, say "0900051A").
    std::vector<std::string> PayloadsStarting(const std::string& prefix) const {
        std::vector<std::string> all = Payloads(), out;
        std::copy_if(all.begin(), all.end(), std::back_inserter(out),
                     [&](const std::string& p) { return p.rfind(prefix, 0) == 0; });
        return out;
    }
    // The status poll and heartbeats are not what a page sends.
    void ClearJournal() { sim.ClearJournal(); }

    static SimServerConfig LoopbackAnyPort() {
        SimServerConfig c;
        c.bind = "127.0.0.1";
        c.port = 0;
        return c;
    }

    SimDevice sim;
    SimTcpServer server;
    RecordingEventSink sink;
    Device dev{&sink};
    DeviceSignals events;
    PageContext context;
    bool synced = false;
};

} // namespace fenno::test
