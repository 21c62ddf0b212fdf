/*
 * Wraps one libmosquitto client. The constructor creates the handle and registers static callbacks
 * with this as user data. Start applies credentials and TLS, requests an asynchronous connect and
 * starts the network thread on which the callbacks run. Publish, WaitPublished and the callbacks
 * share m_inFlight and m_connected under m_mutex, and m_cv wakes waiters on every acknowledgement,
 * connect or disconnect. Subscriptions and handlers are read by the callbacks without the lock, so
 * the setters must run before Start.
 */
#include "bridge/mqtt_client.h"

#include <mosquitto.h>
#include <mutex>

namespace fenno::bridge {

namespace {
// The reconnect delay starts at 1 s and doubles up to 30 s, because exponential back-off is
// requested below.
constexpr unsigned kReconnectMinSeconds = 1;
constexpr unsigned kReconnectMaxSeconds = 30;
// The will, every publish and every subscription use QoS 1.
constexpr int kQos = 1;
} // namespace

void InitMosquitto() {
    static std::once_flag once;
    // call_once makes the library set-up run once per process, even when clients are built on
    // several threads.
    std::call_once(once, [] { mosquitto_lib_init(); });
}

MqttClient::MqttClient(MqttSettings settings, std::string clientId, Logger& log,
                       std::string logSource)
    : m_settings(std::move(settings)), m_log(log), m_source(std::move(logSource)) {
    InitMosquitto();
    // Uses a clean session, and this is the callbacks' user data, which is why copying is deleted.
    // On failure m_mosq stays null: Start reports it and Publish returns false.
    m_mosq = mosquitto_new(clientId.c_str(), true, this);
    if (!m_mosq) return;
    mosquitto_int_option(m_mosq, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
    mosquitto_connect_callback_set(m_mosq, &MqttClient::OnConnect);
    mosquitto_disconnect_callback_set(m_mosq, &MqttClient::OnDisconnect);
    mosquitto_publish_callback_set(m_mosq, &MqttClient::OnPublish);
    mosquitto_message_callback_set(m_mosq, &MqttClient::OnMessage);
    mosquitto_reconnect_delay_set(m_mosq, kReconnectMinSeconds, kReconnectMaxSeconds, true);
}

MqttClient::~MqttClient() {
    Stop();
    if (m_mosq) mosquitto_destroy(m_mosq);
}

void MqttClient::SetWill(const std::string& topic, const std::string& payload) {
    if (m_mosq)
        mosquitto_will_set(m_mosq, topic.c_str(), int(payload.size()), payload.data(), kQos, true);
}

void MqttClient::SetSubscriptions(std::vector<std::string> topics) {
    m_subscriptions = std::move(topics);
}

void MqttClient::SetHandlers(MqttHandlers handlers) {
    m_handlers = std::move(handlers);
}

bool MqttClient::Start() {
    if (!m_mosq) {
        m_log.Error(m_source, "libmosquitto could not create a client");
        return false;
    }
    // An empty password is passed as null, so only the username is sent.
    if (!m_settings.username.empty() &&
        mosquitto_username_pw_set(m_mosq, m_settings.username.c_str(),
                                  m_settings.password.empty()
                                      ? nullptr
                                      : m_settings.password.c_str()) != MOSQ_ERR_SUCCESS) {
        m_log.Error(m_source, "the MQTT credentials were refused");
        return false;
    }
    if (!m_settings.tlsCa.empty()) {
        const int rc =
            mosquitto_tls_set(m_mosq, m_settings.tlsCa.c_str(), nullptr, nullptr, nullptr, nullptr);
        if (rc != MOSQ_ERR_SUCCESS) {
            m_log.Error(m_source, "TLS set-up with CA file " + m_settings.tlsCa +
                                      " failed: " + mosquitto_strerror(rc));
            return false;
        }
    }
    // A broker that is down now is not an error: the network thread keeps trying.
    const int rc = mosquitto_connect_async(m_mosq, m_settings.host.c_str(), m_settings.port,
                                           m_settings.keepaliveSeconds);
    if (rc != MOSQ_ERR_SUCCESS)
        m_log.Warning(m_source, "MQTT broker " + m_settings.host + ":" +
                                    std::to_string(m_settings.port) +
                                    " not reached yet: " + mosquitto_strerror(rc));
    if (mosquitto_loop_start(m_mosq) != MOSQ_ERR_SUCCESS) {
        m_log.Error(m_source, "the MQTT network thread did not start");
        return false;
    }
    // Stop and the destructor check this flag, so a client that never started is not disconnected
    // or joined.
    m_started = true;
    return true;
}

bool MqttClient::Publish(const std::string& topic, const std::string& payload, bool retain) {
    if (!m_mosq) return false;
    // The id is taken and recorded under the lock so that a fast acknowledgement cannot come
    // before the record.
    std::lock_guard lock(m_mutex);
    int mid = 0;
    const int rc = mosquitto_publish(m_mosq, &mid, topic.c_str(), int(payload.size()),
                                     payload.data(), kQos, retain);
    if (rc != MOSQ_ERR_SUCCESS) {
        m_log.Debug(m_source, "publish to " + topic + " not taken: " + mosquitto_strerror(rc));
        return false;
    }
    m_inFlight.insert(mid);
    return true;
}

// Returns at once when nothing is in flight. The wait also ends on disconnection, and the trailing
// check then returns false if messages are still pending, as it does on timeout.
bool MqttClient::WaitPublished(std::chrono::milliseconds bound) {
    std::unique_lock lock(m_mutex);
    return m_cv.wait_for(lock, bound, [&] { return m_inFlight.empty() || !m_connected; }) &&
           m_inFlight.empty();
}

void MqttClient::Stop() {
    if (!m_started) return;
    m_started = false;
    // Disconnecting first lets the network thread end by itself, so loop_stop without force can
    // join it. m_connected is then cleared here, whether or not OnDisconnect has run.
    mosquitto_disconnect(m_mosq);
    mosquitto_loop_stop(m_mosq, false);
    std::lock_guard lock(m_mutex);
    m_connected = false;
}

bool MqttClient::Connected() const {
    std::lock_guard lock(m_mutex);
    return m_connected;
}

void MqttClient::OnConnect(mosquitto* mosq, void* self, int rc) {
    auto* c = static_cast<MqttClient*>(self);
    // A refused CONNACK is only logged; the state is left unchanged.
    if (rc != 0) {
        c->m_log.Warning(c->m_source,
                         std::string("MQTT connection refused: ") + mosquitto_connack_string(rc));
        return;
    }
    {
        std::lock_guard lock(c->m_mutex);
        c->m_connected = true;
        // Messages of the last connection will never be acknowledged now.
        c->m_inFlight.clear();
    }
    // This wakes WaitPublished, which now sees an empty set.
    c->m_cv.notify_all();
    c->m_log.Info(c->m_source, "MQTT connected to " + c->m_settings.host + ":" +
                                   std::to_string(c->m_settings.port));
    // Subscriptions are requested again on each connect because the clean session drops them, and
    // the connected handler runs after them.
    for (const std::string& t : c->m_subscriptions)
        mosquitto_subscribe(mosq, nullptr, t.c_str(), kQos);
    if (c->m_handlers.connected) c->m_handlers.connected();
}

void MqttClient::OnDisconnect(mosquitto*, void* self, int rc) {
    auto* c = static_cast<MqttClient*>(self);
    {
        std::lock_guard lock(c->m_mutex);
        c->m_connected = false;
    }
    c->m_cv.notify_all();
    // rc 0 is a disconnect the client asked for, as in Stop, so nothing is logged.
    if (rc != 0) c->m_log.Warning(c->m_source, "MQTT connection lost; reconnecting");
}

void MqttClient::OnPublish(mosquitto*, void* self, int mid) {
    auto* c = static_cast<MqttClient*>(self);
    {
        std::lock_guard lock(c->m_mutex);
        // Erasing an id that is not recorded, such as one cleared on reconnect, does nothing.
        c->m_inFlight.erase(mid);
    }
    c->m_cv.notify_all();
}

void MqttClient::OnMessage(mosquitto*, void* self, const mosquitto_message* msg) {
    auto* c = static_cast<MqttClient*>(self);
    // Messages are dropped when there is no handler or the topic is null. A null or empty payload
    // reaches the handler as an empty string.
    if (!c->m_handlers.message || !msg->topic) return;
    std::string payload;
    if (msg->payload && msg->payloadlen > 0)
        payload.assign(static_cast<const char*>(msg->payload), size_t(msg->payloadlen));
    c->m_handlers.message(msg->topic, payload, msg->retain);
}

} // namespace fenno::bridge
