// fenno-bridge as a library: the command line, and the amplifiers started and stopped together.
#pragma once

#include "bridge/amplifier.h"
#include "bridge/config.h"
#include "bridge/log.h"

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace fenno::bridge {

enum Exit : int {
    kExitOk = 0,
    kExitUsage = 2,
    kExitConfig = 3,
    kExitStart = 4,
};

// args without the program name. Fills config, or prints help (exit 0 in code) or the fault
// (exit kExitUsage or kExitConfig) and returns false.
bool ParseCommandLine(const std::vector<std::string>& args, BridgeConfig& config, std::ostream& out,
                      std::ostream& err, int& code);

class Bridge {
  public:
    Bridge(const BridgeConfig& config, Logger& log) : m_config(config), m_log(log) {}
    ~Bridge() { Stop(); }
    Bridge(const Bridge&) = delete;
    Bridge& operator=(const Bridge&) = delete;

    bool Start();
    void Stop();

  private:
    BridgeConfig m_config;
    Logger& m_log;
    std::vector<std::unique_ptr<Amplifier>> m_amplifiers;
};

} // namespace fenno::bridge
