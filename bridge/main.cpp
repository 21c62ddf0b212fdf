// fenno-bridge: keeps Fenno amplifiers on an MQTT broker until SIGTERM or SIGINT.
#include "bridge/bridge.h"

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <pthread.h>

int main(int argc, char** argv) {
    using namespace fenno::bridge;
    BridgeConfig config;
    int code = 0;
    if (!ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), config, std::cout,
                          std::cerr, code))
        return code;
    // Every thread started from here on inherits the blocked set; only sigwait below sees them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // A broker or amplifier that closes its socket must not end the process.
    std::signal(SIGPIPE, SIG_IGN);

    Logger log(std::cerr, config.logLevel, std::getenv("JOURNAL_STREAM") != nullptr);
    Bridge bridge(config, log);
    if (!bridge.Start()) {
        bridge.Stop();
        return kExitStart;
    }
    log.Info("", "running with " + std::to_string(config.amplifiers.size()) + " amplifier(s)");
    int sig = 0;
    sigwait(&stopSignals, &sig);
    log.Info("", std::string("stopping on ") + (sig == SIGTERM ? "SIGTERM" : "SIGINT"));
    bridge.Stop();
    return kExitOk;
}
