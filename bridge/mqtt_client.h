// One MQTT connection on libmosquitto: its own network thread, reconnect with back-off, a last
// will, and publishes that can be awaited before a clean disconnect.
#pragma once

#include "bridge/config.h"
#include "bridge/log.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>
#include <string>

struct mosquitto;
struct mosquitto_message;

namespace fenno::bridge {

struct MqttHandlers {
    // After every (re)connect, once the subscriptions are asked for. On the network thread.
    std::function<void()> connected;
    // A message on a subscribed topic. On the network thread; must not block.
    std::function<void(const std::string& topic, const std::string& payload, bool retained)>
        message;
};

class MqttClient {
  public:
    MqttClient(MqttSettings settings, std::string clientId, Logger& log, std::string logSource);
    ~MqttClient();
    MqttClient(const MqttClient&) = delete;
    MqttClient& operator=(const MqttClient&) = delete;

    // Set before Start.
    void SetWill(const std::string& topic, const std::string& payload);
    void SetSubscriptions(std::vector<std::string> topics);
    void SetHandlers(MqttHandlers handlers);

    // Starts the network thread, which connects and keeps reconnecting (1 s doubling to 30 s).
    // False only for settings libmosquitto refuses (TLS file, credentials).
    bool Start();
    // Retained publishes are QoS 1 so that the broker keeps what it acknowledged. Returns false
    // when libmosquitto did not take the message (not connected: a reconnect republishes).
    bool Publish(const std::string& topic, const std::string& payload, bool retain);
    // Waits until every QoS 1 publish so far was acknowledged, or the bound ran out.
    bool WaitPublished(std::chrono::milliseconds bound);
    // Disconnects cleanly (the will is not sent) and joins the network thread.
    void Stop();

    bool Connected() const;

  private:
    static void OnConnect(mosquitto*, void* self, int rc);
    static void OnDisconnect(mosquitto*, void* self, int rc);
    static void OnPublish(mosquitto*, void* self, int mid);
    static void OnMessage(mosquitto*, void* self, const mosquitto_message* msg);

    MqttSettings m_settings;
    Logger& m_log;
    std::string m_source;
    mosquitto* m_mosq = nullptr;
    std::vector<std::string> m_subscriptions;
    MqttHandlers m_handlers;
    bool m_started = false;

    mutable std::mutex m_mutex; // guards the three below
    std::condition_variable m_cv;
    bool m_connected = false;
    std::set<int> m_inFlight; // message ids not yet acknowledged
};

// libmosquitto's process-wide set-up, once.
void InitMosquitto();

} // namespace fenno::bridge
