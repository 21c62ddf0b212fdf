/*
 * Turns the command line, or a JSON file named by it, into a BridgeConfig, and starts and stops
 * one Amplifier per configured entry. ParseCommandLine fills config and an exit code: help and
 * usage faults come from CLI11, and file, password and validation faults from the config helpers.
 * Bridge keeps the amplifiers in configuration order and stops them in that order.
 */
#include "bridge/bridge.h"

#include <CLI/CLI.hpp>
#include <fstream>
#include <iterator>

namespace fenno::bridge {

bool ParseCommandLine(const std::vector<std::string>& args, BridgeConfig& config, std::ostream& out,
                      std::ostream& err, int& code) {
    CLI::App app{"fenno-bridge: Fenno amplifiers on MQTT, with Home Assistant discovery",
                 "fenno-bridge"};
    // Defaults apply only on the single-amplifier path; --config excludes --mqtt, --device and
    // --id.
    std::string mqtt, configFile, id = "amp", username, passwordFile, tlsCa, level = "info";
    std::vector<std::string> devices;
    auto* configOpt =
        app.add_option("--config", configFile, "JSON file with the broker and several amplifiers");
    auto* mqttOpt = app.add_option("--mqtt", mqtt, "broker HOST[:PORT] (default port 1883)");
    auto* deviceOpt = app.add_option("--device", devices, "tcp:HOST[:PORT] or usb");
    auto* idOpt = app.add_option("--id", id, "amplifier id in the topics (default amp)");
    app.add_option("--username", username, "MQTT user name");
    app.add_option("--password-file", passwordFile, "file whose first line is the MQTT password");
    app.add_option("--tls-ca", tlsCa, "CA file; connects with TLS (default port 8883)");
    app.add_option("--log-level", level, "debug, info, warning or error")
        ->check(CLI::IsMember({"debug", "info", "warning", "error"}));
    configOpt->excludes(mqttOpt)->excludes(deviceOpt)->excludes(idOpt);

    // CLI11's vector overload of parse consumes arguments from the back, so the list is reversed
    // to keep the user's order.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::ParseError& e) {
        // Help and version requests make app.exit return 0 and map to kExitOk; any other parse
        // fault maps to kExitUsage. Both return false so the caller exits.
        code = app.exit(e, out, err) == 0 ? kExitOk : kExitUsage;
        return false;
    }
    // From here on, faults default to kExitConfig. Faults in the command line's own values set
    // kExitUsage explicitly.
    code = kExitConfig;
    std::string error;
    if (!configFile.empty()) {
        std::ifstream in(configFile, std::ios::binary);
        if (!in) {
            err << "fenno-bridge: cannot read " << configFile << "\n";
            return false;
        }
        const std::string text((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        if (!ParseConfigText(text, config, error)) {
            err << "fenno-bridge: " << configFile << ": " << error << "\n";
            return false;
        }
    } else {
        if (mqtt.empty() || devices.empty()) {
            err << "fenno-bridge: give --mqtt and --device, or --config FILE\n";
            code = kExitUsage;
            return false;
        }
        if (!ParseHostPort(mqtt, config.mqtt.host, config.mqtt.port, error)) {
            err << "fenno-bridge: --mqtt: " << error << "\n";
            code = kExitUsage;
            return false;
        }
        // Several --device options are several amplifiers: ID, ID-2, ID-3, ...
        config.amplifiers.clear();
        for (size_t i = 0; i < devices.size(); ++i) {
            auto spec = ParseDeviceSpec(devices[i], error);
            if (!spec) {
                err << "fenno-bridge: --device: " << error << "\n";
                code = kExitUsage;
                return false;
            }
            // For example, --id amp with three --device options gives amp, amp-2 and amp-3.
            config.amplifiers.push_back({i == 0 ? id : id + "-" + std::to_string(i + 1), *spec});
        }
        // The IsMember check has already limited level to the four names. It is applied only on
        // this path, so --log-level has no effect with --config.
        config.logLevel = *ParseLogLevel(level);
    }
    // Command-line credentials and TLS apply over the file's.
    if (!username.empty()) config.mqtt.username = username;
    // A password file on the command line replaces the password from the configuration file.
    // Failing to read it is a configuration fault.
    if (!passwordFile.empty() && !ReadPasswordFile(passwordFile, config.mqtt.password, error)) {
        err << "fenno-bridge: " << error << "\n";
        return false;
    }
    if (!tlsCa.empty()) config.mqtt.tlsCa = tlsCa;
    if (!config.mqtt.tlsCa.empty() && config.mqtt.port == 0) config.mqtt.port = kDefaultMqttTlsPort;
    // Port 0 means no port was given; it becomes the TLS or plain default depending on whether a
    // CA file is set.
    if (config.mqtt.port == 0)
        config.mqtt.port = config.mqtt.tlsCa.empty() ? kDefaultMqttPort : kDefaultMqttTlsPort;
    if (!ValidateConfig(config, error)) {
        err << "fenno-bridge: " << error << "\n";
        return false;
    }
    code = kExitOk;
    return true;
}

bool Bridge::Start() {
    for (const AmplifierSettings& a : m_config.amplifiers) {
        // Amplifiers are started in configuration order. Start fails at the first one whose MQTT
        // cannot start, and the ones already started stay in the list until Stop or the destructor
        // stops them.
        m_amplifiers.push_back(std::make_unique<Amplifier>(m_config, a, m_log));
        if (!m_amplifiers.back()->Start()) return false;
    }
    return true;
}

void Bridge::Stop() {
    // Each says goodbye on its own connection; stopping them one by one keeps the bound per
    // amplifier, which is what the service manager's stop time-out has to cover.
    for (auto& a : m_amplifiers)
        a->Stop();
    // Clearing destroys the amplifiers; their destructors call Stop again, which finds the worker
    // already joined.
    m_amplifiers.clear();
}

} // namespace fenno::bridge
