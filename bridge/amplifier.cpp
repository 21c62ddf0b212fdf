/*
 * Runs one amplifier's bridge. Start installs MQTT handlers that only queue events, and then
 * launches a worker thread that owns the device link and all publishing. The worker loop opens the
 * link with growing back-off and reads the whole memory into a model and entity list. It then
 * handles queued events between polls, and each poll re-publishes only the states that changed.
 * Stop sets a flag under the mutex that the loop checks. The worker then says goodbye to the
 * device, publishes "offline" and waits for the broker to acknowledge it before the MQTT client is
 * closed.
 */
#include "bridge/amplifier.h"

#include "protocol/param_address.h"
#include "protocol/plug_record.h"
#include "protocol/session.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cstring>
#include <netdb.h>

namespace fenno::bridge {

using namespace std::chrono_literals;

namespace {

// A read must keep getting answers; a whole one takes well under a second on a LAN.
constexpr SessionBounds kReadBounds{10s, 120s};
// Used only once, at shutdown: how long Run waits for the broker to acknowledge the forced
// "offline".
constexpr auto kPublishBound = 2s;
// How long ReadModel waits for the reply to the Z-Wave read job's last request before deciding
// whether a module answered.
constexpr auto kZWaveAnswerBound = 2000ms;

// The link wants dotted decimal; a name in the configuration is looked up each time, so that an
// amplifier that got a new address is found again.
std::optional<std::string> ResolveIpv4(const std::string& host, std::string& why) {
    // A text that already parses as dotted IPv4 is passed through without a lookup. Only other
    // texts go to getaddrinfo, limited to IPv4 stream addresses, and the first result is taken.
    in_addr probe{};
    if (inet_pton(AF_INET, host.c_str(), &probe) == 1) return host;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* res = nullptr;
    if (const int rc = getaddrinfo(host.c_str(), nullptr, &hints, &res); rc != 0 || !res) {
        why = "cannot resolve " + host + ": " + gai_strerror(rc);
        return std::nullopt;
    }
    char text[INET_ADDRSTRLEN] = {};
    const auto* a = reinterpret_cast<const sockaddr_in*>(res->ai_addr);
    inet_ntop(AF_INET, &a->sin_addr, text, sizeof text);
    freeaddrinfo(res);
    return std::string(text);
}

// Reads a host-side value from the device store by its module and index and converts it to int so
// the caller can clamp and compare it.
int HostInt(Device& d, ParamAddress a) {
    return int(d.Store().Host(a.module, a.index));
}

} // namespace

Amplifier::Amplifier(const BridgeConfig& config, AmplifierSettings settings, Logger& log,
                     std::unique_ptr<HidBackend> hid)
    : m_roots(config.topics), m_timing(config.timing), m_settings(std::move(settings)), m_log(log),
      m_source(m_settings.id), m_topics(m_roots, m_settings.id), m_sink(log, m_settings.id),
      m_device(&m_sink, std::move(hid)),
      m_mqtt(config.mqtt, "fenno-bridge-" + m_settings.id, log, m_settings.id) {}

// Stop joins the worker only while it is joinable, so destroying an Amplifier that was already
// stopped does not join twice.
Amplifier::~Amplifier() {
    Stop();
}

bool Amplifier::Start() {
    // The will is set before the client starts, so the broker itself publishes "offline" if this
    // connection dies without a clean goodbye.
    m_mqtt.SetWill(m_topics.Availability(), kOffline);
    m_mqtt.SetSubscriptions({m_topics.SetFilter(), m_topics.HomeAssistantStatus()});
    MqttHandlers h;
    // The handlers only queue events; all device access and publishing stays on the worker thread,
    // which owns the members below the mutex group.
    h.connected = [this] { Post({Event::MqttUp, {}, {}}); };
    h.message = [this](const std::string& topic, const std::string& payload, bool retained) {
        if (topic == m_topics.HomeAssistantStatus()) {
            if (payload == kOnline) Post({Event::Rediscover, {}, {}});
            return;
        }
        std::string object = m_topics.ObjectOfSet(topic);
        if (object.empty()) return;
        // A command left retained on the broker would be carried out again on every
        // reconnect.
        if (retained) {
            m_log.Warning(m_source, "ignored a retained command on " + topic);
            return;
        }
        Post({Event::Command, std::move(object), payload});
    };
    m_mqtt.SetHandlers(std::move(h));
    // If MQTT cannot start, no worker is launched and Start fails.
    if (!m_mqtt.Start()) return false;
    m_thread = std::thread([this] { Run(); });
    return true;
}

void Amplifier::Stop() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_cv.notify_all();
    // After the flag is set the worker finishes its own shutdown sequence, including publishing
    // "offline", before the MQTT client is stopped.
    if (m_thread.joinable()) m_thread.join();
    m_mqtt.Stop();
}

void Amplifier::Post(Event e) {
    {
        std::lock_guard lock(m_mutex);
        m_events.push_back(std::move(e));
    }
    m_cv.notify_all();
}

std::deque<Amplifier::Event> Amplifier::TakeEvents(Clock::time_point until) {
    std::unique_lock lock(m_mutex);
    // Returns early on stop or on a queued event. The queue is swapped out whole, so an empty
    // deque means the deadline passed or Stop was called.
    m_cv.wait_until(lock, until, [&] { return m_stop || !m_events.empty(); });
    return std::exchange(m_events, {});
}

void Amplifier::LogFailure(const std::string& text) {
    // The same failure every back-off step would fill the journal; say it once.
    if (text == m_lastFailure) {
        m_log.Debug(m_source, text);
        return;
    }
    // m_lastFailure is cleared when a link comes up, so the same failure after a recovery is
    // warned about again.
    m_lastFailure = text;
    m_log.Warning(m_source, text);
}

void Amplifier::Run() {
    // The first wait uses backoffMin. Each failed attempt doubles the next wait up to backoffMax.
    // For example, with 1 s and 30 s the waits are 1, 2, 4, 8, 16, 30, 30 s.
    auto backoff = m_timing.backoffMin;
    auto nextPoll = Clock::now();
    for (;;) {
        {
            std::lock_guard lock(m_mutex);
            if (m_stop) break;
        }
        if (!m_linkUp) {
            if (OpenLink()) {
                m_linkUp = true;
                m_lastFailure.clear();
                backoff = m_timing.backoffMin;
                m_log.Info(m_source, "amplifier " + m_model.model + " on " +
                                         m_settings.device.Text() + " is up (" +
                                         std::to_string(m_entities.size()) + " entities)");
                // Discovery goes out before the states and availability, and the states are forced
                // so that retained values match the freshly read memory.
                PublishDiscovery();
                PublishStates(true);
                PublishAvailability(true);
                nextPoll = Clock::now() + m_timing.poll;
                continue;
            }
            PublishAvailability(false);
            const auto until = Clock::now() + backoff;
            backoff = std::min(backoff * 2, m_timing.backoffMax);
            // Wait out the back-off, but keep answering the broker meanwhile.
            while (Clock::now() < until) {
                for (const Event& e : TakeEvents(until))
                    HandleEvent(e);
                std::lock_guard lock(m_mutex);
                if (m_stop) break;
            }
            continue;
        }
        // Waits for events only until the next poll is due. If a handler loses the link, the rest
        // of this batch is discarded with the temporary deque.
        for (const Event& e : TakeEvents(nextPoll)) {
            HandleEvent(e);
            if (!m_linkUp) break;
        }
        if (!m_linkUp) continue;
        if (!LinkAlive()) {
            LinkLost("the link to the amplifier went down");
            continue;
        }
        if (Clock::now() >= nextPoll) {
            // The next deadline is set before the busy check, so a running job postpones the poll
            // by a whole interval rather than retrying at once.
            nextPoll = Clock::now() + m_timing.poll;
            // Like the GUI: no poll while a job owns the link; a job also changes the stores.
            if (!m_device.Jobs().Busy()) {
                if (m_device.Link().statusPoll) m_device.Cmd().SendCommand({kCmdStatus});
                PublishStates(false);
            }
        }
    }
    // Shutdown order: goodbye to the device only if connected, let its jobs end, then force
    // "offline" even if it was already published.
    if (m_linkUp) m_device.Disconnect(true);
    m_device.Jobs().JoinAll();
    PublishAvailability(false, true);
    if (!m_mqtt.WaitPublished(kPublishBound))
        m_log.Warning(m_source, "the broker did not acknowledge \"offline\" in time");
}

bool Amplifier::OpenLink() {
    int r = 0;
    std::string where = m_settings.device.Text();
    if (m_settings.device.usb) {
        r = m_device.OpenUsb();
        if (r != 1) {
            const std::string why = m_device.Usb().LastOpenError();
            LogFailure("no amplifier could be opened on USB" + (why.empty() ? "" : ": " + why));
            return false;
        }
    } else {
        std::string why;
        auto address = ResolveIpv4(m_settings.device.host, why);
        if (!address) {
            LogFailure(why);
            return false;
        }
        r = m_device.ConnectTcp(*address, m_settings.device.port);
        if (r != 1) {
            // A result above 1 is shown with strerror's text as well; 0 or a negative result is
            // shown only as the number.
            LogFailure("connection to " + where + " failed: error " + std::to_string(r) +
                       (r > 1 ? std::string(" (") + std::strerror(r) + ")" : ""));
            return false;
        }
    }
    const SessionResult read = RunReadSession(m_device, kReadBounds);
    if (!read.ok) {
        std::string text =
            "reading the amplifier on " + where + " failed: " + read.check.message.en;
        if (!read.check.detail.Empty()) text += " " + read.check.detail.en;
        LogFailure(text);
        // Disconnect's argument is true only when the session check asked to refuse the version.
        // Jobs are joined so that a later retry starts without them.
        m_device.Disconnect(read.check.action == SessionCheck::Action::RefuseVersion);
        m_device.Jobs().JoinAll();
        return false;
    }
    m_model = ReadModel();
    m_entities = BuildEntities(m_model);
    // The model and entities are already replaced here, but a link that dropped while the model
    // was read still counts as a failed open.
    return m_device.IsConnected();
}

AmplifierModel Amplifier::ReadModel() {
    AmplifierModel m;
    m.id = m_settings.id;
    const DeviceInfo info = m_device.State().Info();
    m.model = std::string(info.Model());
    m.mcuVersion = std::string(info.Mcu());
    m.dspVersion = std::string(info.Dsp());
    m.commandSet = info.commandVersion;
    {
        const DeviceState& s = m_device.State();
        // machineSettings is read under the device state's mutex. Channels whose settingsByte is
        // negative keep the model's default limit.
        std::lock_guard lock(s.mutex);
        for (int c = 0; c < kLevelChannelCount; ++c) {
            const int byte = kLevelChannels[size_t(c)].settingsByte;
            if (byte >= 0) m.maxVolume[size_t(c)] = VolumeLimit(s.machineSettings[size_t(byte)]);
        }
    }
    HomeControl& home = m_device.Home();
    home.SynchronizeReadZWAVEThreadProc();
    // The job does not wait for the answer to its last read.
    if (m_device.Link().replyEvent.Wait(kZWaveAnswerBound)) m_device.Link().replyEvent.Set();
    m.zwave = home.Synced();
    if (!m.zwave) {
        m_log.Info(m_source, "no Z-Wave module answered; no plugs or scenes");
        return m;
    }
    for (int node : home.PlugNodes()) {
        const PlugRecord record = home.GetPlugRecord(node);
        std::string name = Utf16ToUtf8(PlugName(record));
        // A plug without a stored name is shown as "Plug 7" for node 7.
        if (name.empty()) name = "Plug " + std::to_string(node);
        m.plugs.push_back({node, record[0] == kPlugDimmer, std::move(name)});
    }
    for (int s = 0; s < kSceneCount; ++s)
        if (SceneStep(home.GetScene(s), 0).node != kEmptyStepNode) m.scenes.push_back(s);
    return m;
}

bool Amplifier::LinkAlive() {
    // USB keeps its connected flag after a read error until it is closed.
    return m_device.IsConnected() && !m_device.Link().readThreadEnd;
}

void Amplifier::LinkLost(const std::string& why) {
    m_log.Warning(m_source, why + "; reconnecting");
    m_device.Disconnect(false);
    m_device.Jobs().JoinAll();
    m_linkUp = false;
    PublishAvailability(false);
}

void Amplifier::HandleEvent(const Event& e) {
    switch (e.kind) {
    case Event::MqttUp:
        // A new session: the broker may have lost everything (no persistence, a restart).
        m_published.clear();
        m_configTopics.clear();
        m_availability.reset();
        if (m_linkUp) {
            PublishDiscovery();
            PublishStates(true);
        }
        PublishAvailability(m_linkUp);
        return;
    case Event::Rediscover:
        if (m_linkUp) {
            PublishDiscovery();
            PublishStates(true);
        }
        // A Home Assistant "online" forces availability even when it is unchanged, because that
        // side may have lost it.
        PublishAvailability(m_linkUp, true);
        return;
    case Event::Command:
        break;
    }
    // Commands are not kept for later; one arriving while the link is down is lost.
    if (!m_linkUp) {
        m_log.Warning(m_source,
                      "amplifier is offline; ignored " + e.object + " = '" + e.payload + "'");
        return;
    }
    const Entity* entity = FindEntity(m_entities, e.object);
    if (!entity) {
        m_log.Warning(m_source, "ignored a command for unknown entity '" + e.object + "'");
        return;
    }
    std::string why;
    const auto command = ParseCommand(*entity, e.payload, why);
    if (!command) {
        m_log.Warning(m_source, "ignored " + e.object + " = '" + e.payload + "': " + why);
        return;
    }
    m_log.Debug(m_source, e.object + " = " + e.payload);
    Execute(*entity, *command);
}

void Amplifier::Execute(const Entity& entity, const Command& c) {
    Commands& cmd = m_device.Cmd();
    switch (c.kind) {
    case EntityKind::Volume: {
        const ParamAddress a = kLevelChannels[size_t(c.index)].level;
        cmd.SetParam(a.module, a.index, c.value);
        break;
    }
    case EntityKind::Mute: {
        const ParamAddress a = kLevelChannels[size_t(c.index)].on;
        // The channel's on parameter is 0 when muted and 100 when playing, which matches
        // TakeSnapshot treating 0 as muted.
        cmd.SetParam(a.module, a.index, c.value ? 0 : 100);
        break;
    }
    case EntityKind::Pitch: {
        // The store is updated first so the following snapshot shows the new pitch. The device
        // gets value plus kMusicPitchBias in the last byte of a single four-byte word.
        m_device.Store().musicPitch = c.value;
        const uint8_t word[4] = {0, 0, 0, uint8_t(c.value + kMusicPitchBias)};
        cmd.SetParamArray(kMusicPitch.module, kMusicPitch.index, word, 1);
        break;
    }
    case EntityKind::Mode: {
        // The device answers a load and the whole memory is read again.
        const uint64_t serial = m_device.Jobs().LastEnd().serial;
        cmd.LoadDeviceMode(c.value);
        const SessionResult r = AwaitSyncJob(m_device, serial, kReadBounds);
        if (!r.ok) {
            // Modes are logged one-based: value 0 is "M1".
            m_log.Warning(m_source, "loading M" + std::to_string(c.value + 1) +
                                        " did not finish: " + r.check.message.en);
            if (!LinkAlive()) {
                LinkLost("the amplifier stopped answering");
                return;
            }
        }
        break;
    }
    case EntityKind::PlugSwitch:
        m_device.Home().ZWaveSetNode(c.index, c.value ? kPlugOn : 0);
        break;
    case EntityKind::PlugLevel:
        m_device.Home().ZWaveSetNode(c.index, uint8_t(c.value));
        break;
    case EntityKind::Scene:
        m_device.Home().StartSceneRun(c.index);
        break;
    }
    (void)entity;
    // While a job still holds the link the stores may be changing, so states wait for the next
    // poll. A mode load that lost the link has already returned above.
    if (!m_device.Jobs().Busy()) PublishStates(false);
}

Snapshot Amplifier::TakeSnapshot() {
    Snapshot s;
    for (int c = 0; c < kLevelChannelCount; ++c) {
        const LevelChannel& ch = kLevelChannels[size_t(c)];
        // Volumes are clamped to 0..kVolumeMax and pitch to kPitchMin..kPitchMax, so a stray
        // stored value cannot produce an out-of-range state.
        s.volume[size_t(c)] = std::clamp(HostInt(m_device, ch.level), 0, kVolumeMax);
        s.muted[size_t(c)] = HostInt(m_device, ch.on) == 0;
    }
    s.pitch = std::clamp(int(m_device.Store().musicPitch), kPitchMin, kPitchMax);
    s.mode = m_device.State().currentMode;
    // Plug states are only read when the Z-Wave module answered during ReadModel.
    if (m_model.zwave)
        for (const PlugInfo& p : m_model.plugs)
            s.plugStates[p.node] = m_device.Home().NodeState(p.node);
    return s;
}

void Amplifier::PublishDiscovery() {
    // Offline, nothing is sent: the next connect publishes everything anyway.
    if (!m_mqtt.Connected()) return;
    std::set<std::string> now;
    for (const Entity& e : m_entities) {
        const std::string topic = m_topics.Config(e);
        now.insert(topic);
        m_mqtt.Publish(topic, DiscoveryPayload(m_topics, m_model, e).dump(), true);
    }
    // Plugs or scenes that are gone: an empty retained config removes them from Home Assistant.
    for (const std::string& old : m_configTopics)
        if (!now.count(old)) m_mqtt.Publish(old, "", true);
    // Only a connected publish run updates the remembered topics, so a later run compares against
    // what was actually sent.
    m_configTopics = std::move(now);
}

void Amplifier::PublishStates(bool force) {
    if (!m_mqtt.Connected()) return;
    const Snapshot snap = TakeSnapshot();
    for (const Entity& e : m_entities) {
        auto payload = StatePayload(e, snap);
        if (!payload) continue;
        const std::string topic = m_topics.State(e.object);
        auto it = m_published.find(topic);
        // Unforced runs skip topics whose last sent payload is unchanged. A failed publish drops
        // the topic from the cache so the next run retries it.
        if (!force && it != m_published.end() && it->second == *payload) continue;
        if (m_mqtt.Publish(topic, *payload, true))
            m_published[topic] = *payload;
        else
            m_published.erase(topic);
    }
}

void Amplifier::PublishAvailability(bool online, bool force) {
    // m_availability starts empty, so the first call always publishes. It is recorded only when
    // the publish succeeds, so a failure is retried on the next call.
    if (!m_mqtt.Connected() || (!force && m_availability == online)) return;
    if (m_mqtt.Publish(m_topics.Availability(), online ? kOnline : kOffline, true))
        m_availability = online;
}

} // namespace fenno::bridge
