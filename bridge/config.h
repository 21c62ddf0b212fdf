// What fenno-bridge is told: the broker, the amplifiers with their ids, and how to parse both
// from the command line and from a --config file.
#pragma once

#include "bridge/log.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fenno::bridge {

inline constexpr uint16_t kDefaultMqttPort = 1883;
inline constexpr uint16_t kDefaultMqttTlsPort = 8883;
inline constexpr size_t kMaxIdLength = 64;

// "tcp:HOST[:PORT]" or "usb".
struct DeviceSpec {
    bool usb = false;
    std::string host;
    uint16_t port = 0;
    std::string Text() const;
};

struct MqttSettings {
    std::string host = "localhost";
    uint16_t port = kDefaultMqttPort;
    std::string username;
    std::string password;
    std::string tlsCa; // CA file; TLS is on when set
    int keepaliveSeconds = 30;
};

struct AmplifierSettings {
    std::string id;
    DeviceSpec device;
};

// The topic roots; tests move them apart so that runs on one broker never meet.
struct TopicRoots {
    std::string base = "fenno";
    std::string discovery = "homeassistant";
};

struct Timing {
    std::chrono::milliseconds poll{500};
    std::chrono::milliseconds backoffMin{1000};
    std::chrono::milliseconds backoffMax{30000};
};

struct BridgeConfig {
    MqttSettings mqtt;
    TopicRoots topics;
    std::vector<AmplifierSettings> amplifiers;
    Timing timing;
    LogLevel logLevel = LogLevel::Info;
};

// An id is a topic level and part of Home Assistant's unique ids: letters, digits, '_' and '-'.
bool IsValidId(std::string_view id);

std::optional<DeviceSpec> ParseDeviceSpec(std::string_view text, std::string& error);
// "HOST[:PORT]"; port 0 when none is given.
bool ParseHostPort(std::string_view text, std::string& host, uint16_t& port, std::string& error);

// The --config file: JSON, see docs/bridge.md. Relative password and CA paths are taken as they
// are. Everything is checked; the first fault goes to error with where it is.
bool ParseConfigText(std::string_view text, BridgeConfig& config, std::string& error);

// The first line of a password file, without its line end.
bool ReadPasswordFile(const std::string& path, std::string& password, std::string& error);

// Checks the whole configuration once it is assembled (ids unique, at most one USB amplifier).
bool ValidateConfig(const BridgeConfig& config, std::string& error);

} // namespace fenno::bridge
