/*
 * Parses and checks the bridge configuration: device specs, host and port texts, amplifier ids,
 * and the JSON file with its mqtt section and amplifier list. The JSON readers return false with a
 * message that names the member's path, such as "amplifiers[2].device". Unknown keys and members
 * of the wrong type are faults, while missing optional members leave the values already in config.
 * ParseConfigText ends with ValidateConfig, which the command-line path also calls. That check
 * covers id syntax and uniqueness, at most one USB amplifier, and topic roots.
 */
#include "bridge/config.h"

#include "link/tcp_link.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

namespace fenno::bridge {

using json = nlohmann::json;

std::string DeviceSpec::Text() const {
    return usb ? std::string("usb") : "tcp:" + host + ":" + std::to_string(port);
}

bool IsValidId(std::string_view id) {
    // Ids become MQTT topic levels, so only ASCII letters, digits, '_' and '-' are accepted, up to
    // kMaxIdLength characters.
    if (id.empty() || id.size() > kMaxIdLength) return false;
    return std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '-';
    });
}

bool ParseHostPort(std::string_view text, std::string& host, uint16_t& port, std::string& error) {
    port = 0;
    std::string_view h = text;
    // The port follows the last colon: "host:1883" gives 1883. Without a colon the port stays 0 so
    // the caller can apply its own default.
    if (const size_t colon = text.rfind(':'); colon != std::string_view::npos) {
        const std::string_view digits = text.substr(colon + 1);
        unsigned long p = 0;
        // At most five digits keeps p far from overflow. Empty digits, as in "host:", and port 0
        // are rejected, as is anything above 65535.
        bool ok = !digits.empty() && digits.size() <= 5;
        for (char c : digits) {
            if (c < '0' || c > '9') {
                ok = false;
                break;
            }
            p = p * 10 + unsigned(c - '0');
        }
        if (!ok || p == 0 || p > 65535) {
            error = "bad port in '" + std::string(text) + "'";
            return false;
        }
        port = uint16_t(p);
        h = text.substr(0, colon);
    }
    if (h.empty()) {
        error = "no host in '" + std::string(text) + "'";
        return false;
    }
    // Spaces, control characters and DEL are refused in the host; no other host syntax is checked
    // here.
    if (std::any_of(h.begin(), h.end(), [](char c) { return c <= ' ' || c == 0x7F; })) {
        error = "bad host in '" + std::string(text) + "'";
        return false;
    }
    host = std::string(h);
    return true;
}

std::optional<DeviceSpec> ParseDeviceSpec(std::string_view text, std::string& error) {
    DeviceSpec spec;
    if (text == "usb") {
        spec.usb = true;
        return spec;
    }
    constexpr std::string_view kTcp = "tcp:";
    // Anything other than exactly "usb" must start with "tcp:". A TCP spec without a port gets
    // kDefaultDevicePort.
    if (text.substr(0, kTcp.size()) != kTcp) {
        error = "a device is tcp:HOST[:PORT] or usb, not '" + std::string(text) + "'";
        return std::nullopt;
    }
    if (!ParseHostPort(text.substr(kTcp.size()), spec.host, spec.port, error)) return std::nullopt;
    if (spec.port == 0) spec.port = kDefaultDevicePort;
    return spec;
}

namespace {

// Typed reads of optional members; a member of the wrong type is a fault, not a default.
bool Get(const json& j, const char* key, std::string& out, const std::string& where,
         std::string& error) {
    auto it = j.find(key);
    // A missing key is not a fault and leaves out unchanged, so callers pre-load out with their
    // default.
    if (it == j.end()) return true;
    if (!it->is_string()) {
        error = where + "." + key + " must be a string";
        return false;
    }
    out = it->get<std::string>();
    return true;
}

bool GetInt(const json& j, const char* key, int64_t lo, int64_t hi, int64_t& out,
            const std::string& where, std::string& error) {
    auto it = j.find(key);
    if (it == j.end()) return true;
    // Only JSON integers within lo..hi are accepted; a float such as 5.0 or a string is rejected
    // with the range in the message.
    if (!it->is_number_integer() || it->get<int64_t>() < lo || it->get<int64_t>() > hi) {
        error = where + "." + key + " must be a whole number " + std::to_string(lo) + ".." +
                std::to_string(hi);
        return false;
    }
    out = it->get<int64_t>();
    return true;
}

bool KnownKeys(const json& j, std::initializer_list<const char*> keys, const std::string& where,
               std::string& error) {
    for (auto it = j.begin(); it != j.end(); ++it) {
        // Each key must be in the list, so a misspelt option fails instead of being silently
        // ignored.
        if (std::none_of(keys.begin(), keys.end(), [&](const char* k) { return it.key() == k; })) {
            error = where + ": unknown key '" + it.key() + "'";
            return false;
        }
    }
    return true;
}

bool ParseMqtt(const json& m, BridgeConfig& config, std::string& error) {
    const std::string where = "mqtt";
    if (!m.is_object()) {
        error = "mqtt must be an object";
        return false;
    }
    if (!KnownKeys(m,
                   {"host", "port", "username", "password_file", "tls_ca", "keepalive",
                    "base_topic", "discovery_prefix"},
                   where, error))
        return false;
    MqttSettings& s = config.mqtt;
    std::string passwordFile;
    // port 0 marks "not given". Keepalive starts from the current setting so that an absent key
    // keeps it.
    int64_t port = 0, keepalive = s.keepaliveSeconds;
    if (!Get(m, "host", s.host, where, error) || !Get(m, "username", s.username, where, error) ||
        !Get(m, "password_file", passwordFile, where, error) ||
        !Get(m, "tls_ca", s.tlsCa, where, error) ||
        !Get(m, "base_topic", config.topics.base, where, error) ||
        !Get(m, "discovery_prefix", config.topics.discovery, where, error) ||
        !GetInt(m, "port", 1, 65535, port, where, error) ||
        !GetInt(m, "keepalive", 5, 3600, keepalive, where, error))
        return false;
    // A port given in the file wins. Otherwise the default depends on whether tls_ca is set,
    // whether it came from this file or was already present.
    s.port = port ? uint16_t(port) : s.tlsCa.empty() ? kDefaultMqttPort : kDefaultMqttTlsPort;
    s.keepaliveSeconds = int(keepalive);
    // The host is checked after reading, so a host already in config satisfies the check when the
    // file gives none.
    if (s.host.empty()) {
        error = "mqtt.host is empty";
        return false;
    }
    if (!passwordFile.empty() && !ReadPasswordFile(passwordFile, s.password, error)) return false;
    return true;
}

} // namespace

bool ParseConfigText(std::string_view text, BridgeConfig& config, std::string& error) {
    json root;
    try {
        root = json::parse(text.begin(), text.end());
    } catch (const json::exception& e) { // also a number too large for a double
        error = std::string("not JSON: ") + e.what();
        return false;
    }
    if (!root.is_object()) {
        error = "the configuration must be a JSON object";
        return false;
    }
    if (!KnownKeys(root, {"mqtt", "amplifiers", "log_level", "poll_ms"}, "top level", error))
        return false;
    // The mqtt section is optional; without it the broker settings already in config stay.
    if (auto m = root.find("mqtt"); m != root.end() && !ParseMqtt(*m, config, error)) return false;
    std::string level;
    if (!Get(root, "log_level", level, "top level", error)) return false;
    if (!level.empty()) {
        auto l = ParseLogLevel(level);
        if (!l) {
            error = "log_level must be debug, info, warning or error";
            return false;
        }
        config.logLevel = *l;
    }
    // poll_ms defaults to the current poll interval and must be 100..60000 when given.
    int64_t poll = config.timing.poll.count();
    if (!GetInt(root, "poll_ms", 100, 60000, poll, "top level", error)) return false;
    config.timing.poll = std::chrono::milliseconds(poll);

    auto amps = root.find("amplifiers");
    if (amps == root.end() || !amps->is_array() || amps->empty()) {
        error = "amplifiers must be a non-empty list";
        return false;
    }
    // The file's list replaces any amplifiers already present. A missing id keeps
    // AmplifierSettings' default, which ValidateConfig must still accept.
    config.amplifiers.clear();
    for (size_t i = 0; i < amps->size(); ++i) {
        const json& a = (*amps)[i];
        const std::string where = "amplifiers[" + std::to_string(i) + "]";
        if (!a.is_object()) {
            error = where + " must be an object";
            return false;
        }
        if (!KnownKeys(a, {"id", "device"}, where, error)) return false;
        AmplifierSettings amp;
        std::string device;
        if (!Get(a, "id", amp.id, where, error) || !Get(a, "device", device, where, error))
            return false;
        if (device.empty()) {
            error = where + ".device is missing";
            return false;
        }
        auto spec = ParseDeviceSpec(device, error);
        if (!spec) {
            // The device parser's message is prefixed with the entry's path, for example
            // "amplifiers[0]: ...".
            error = where + ": " + error;
            return false;
        }
        amp.device = *spec;
        config.amplifiers.push_back(std::move(amp));
    }
    return ValidateConfig(config, error);
}

bool ValidateConfig(const BridgeConfig& config, std::string& error) {
    if (config.amplifiers.empty()) {
        error = "no amplifier given";
        return false;
    }
    std::set<std::string> ids;
    int usb = 0;
    for (const AmplifierSettings& a : config.amplifiers) {
        if (!IsValidId(a.id)) {
            error = "amplifier id '" + a.id +
                    "' must be 1..64 letters, digits, '_' or '-' (it is a topic level)";
            return false;
        }
        // The id set catches duplicates, which would share topics.
        if (!ids.insert(a.id).second) {
            error = "amplifier id '" + a.id + "' is given twice";
            return false;
        }
        usb += a.device.usb ? 1 : 0;
    }
    // USB opens the first amplifier on the bus: two entries would fight over it.
    if (usb > 1) {
        error = "only one amplifier can be on USB";
        return false;
    }
    for (const std::string* topic : {&config.topics.base, &config.topics.discovery}) {
        // '+' and '#' are MQTT wildcards and cannot appear in topics that are published to.
        if (topic->empty() || topic->find_first_of("+#") != std::string::npos) {
            error = "topic roots must be non-empty and hold no '+' or '#'";
            return false;
        }
    }
    return true;
}

bool ReadPasswordFile(const std::string& path, std::string& password, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read the password file " + path;
        return false;
    }
    // Only the first line is the password. A trailing CR from a CRLF file is removed, and an empty
    // file gives an empty password without a fault.
    std::getline(in, password);
    if (!password.empty() && password.back() == '\r') password.pop_back();
    return true;
}

} // namespace fenno::bridge
