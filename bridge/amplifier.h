// One amplifier behind the bridge: its Device and link, its MQTT connection (with the last will
// on its availability topic), and the worker thread that keeps both up and carries commands.
#pragma once

#include "bridge/config.h"
#include "bridge/entities.h"
#include "bridge/log.h"
#include "bridge/mqtt_client.h"
#include "protocol/device.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>

namespace fenno::bridge {

// Device events the bridge cares about: the device's own error texts go to the log.
class BridgeSink : public EventSink {
  public:
    BridgeSink(Logger& log, std::string source) : m_log(log), m_source(std::move(source)) {}
    void Post(int, intptr_t, intptr_t) override {}
    void Send(int, intptr_t, intptr_t) override {}
    void PostText(int, const std::string& text) override { m_log.Warning(m_source, text); }

  private:
    Logger& m_log;
    std::string m_source;
};

class Amplifier {
  public:
    // hid: the USB backend (null: the system's hidraw devices).
    Amplifier(const BridgeConfig& config, AmplifierSettings settings, Logger& log,
              std::unique_ptr<HidBackend> hid = nullptr);
    ~Amplifier();
    Amplifier(const Amplifier&) = delete;
    Amplifier& operator=(const Amplifier&) = delete;

    bool Start();
    // Ends the worker: the farewell to the device, "offline" published and acknowledged (within
    // a bound), then the MQTT connection closed cleanly.
    void Stop();

    const std::string& Id() const { return m_settings.id; }

  private:
    struct Event {
        enum Kind { Command, MqttUp, Rediscover } kind;
        std::string object;
        std::string payload;
    };
    using Clock = std::chrono::steady_clock;

    void Post(Event e);
    // Takes the queued events, waiting until one arrives, until, or Stop.
    std::deque<Event> TakeEvents(Clock::time_point until);
    void Run();
    bool OpenLink();
    void LinkLost(const std::string& why);
    bool LinkAlive();
    AmplifierModel ReadModel();
    void HandleEvent(const Event& e);
    void Execute(const Entity& entity, const Command& command);
    void PublishDiscovery();
    void PublishStates(bool force);
    void PublishAvailability(bool online, bool force = false);
    Snapshot TakeSnapshot();
    void LogFailure(const std::string& text);

    const TopicRoots m_roots;
    const Timing m_timing;
    const AmplifierSettings m_settings;
    Logger& m_log;
    const std::string m_source;
    const Topics m_topics;

    BridgeSink m_sink; // outlives the device, whose threads post into it
    Device m_device;
    MqttClient m_mqtt;

    std::mutex m_mutex; // guards the three below
    std::condition_variable m_cv;
    std::deque<Event> m_events;
    bool m_stop = false;
    std::thread m_thread;

    // The worker thread's own.
    bool m_linkUp = false;
    AmplifierModel m_model;
    std::vector<Entity> m_entities;
    std::map<std::string, std::string> m_published; // state topic -> payload last sent
    std::set<std::string> m_configTopics;           // discovery topics published
    std::optional<bool> m_availability;             // last availability published
    std::string m_lastFailure;
};

} // namespace fenno::bridge
