/*
 * Turns an amplifier's model into its Home Assistant entities and converts between those entities
 * and MQTT text. BuildEntities lists the entities in a fixed order. DiscoveryPayload renders one
 * entity as a discovery config, StatePayload renders a Snapshot value as state text, and
 * ParseCommand checks an incoming payload against the entity's kind and range. Topics::ObjectOfSet
 * turns a command topic back into the object name that FindEntity looks up. Entity::index means a
 * channel, a plug node or a scene depending on kind, so every function switches on kind before
 * using it.
 */
#include "bridge/entities.h"

#include "protocol/device_state.h"
#include "protocol/plug_record.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace fenno::bridge {

using json = nlohmann::json;

// The position in this array is the channel index that maxVolume, Snapshot::volume and
// Snapshot::muted use. Microphone and music name a settings byte; the other three have -1 and so
// have none.
const std::array<LevelChannel, kLevelChannelCount> kLevelChannels{{
    {"mic", "Microphone", kMicVolume, kMicOn, 5},
    {"effect", "Effect", kEffectVolume, kEffectOn, -1},
    {"reverb", "Reverb", kReverbVolume, kReverbOn, -1},
    {"echo", "Echo", kEchoVolume, kEchoOn, -1},
    {"music", "Music", kMusicVolume, kMusicOn, 6},
}};

namespace {

// The index is the 0-based mode. Discovery options, state payloads and command parsing all use
// these names, so renaming one changes what Home Assistant sends and expects.
constexpr std::array<const char*, kDeviceModeCount> kModeNames{"M1", "M2", "M3", "M4"};

// The power-on and power-off constants are checked first. Any other scene is shown 1-based, so
// scene 0 becomes "Scene 1".
std::string SceneName(int scene) {
    if (scene == kPowerOnScene) return "Power-on scene";
    if (scene == kPowerOffScene) return "Power-off scene";
    return "Scene " + std::to_string(scene + 1);
}

// Strips only space, tab, CR and LF from both ends; any other whitespace is kept. An empty view
// stays empty.
std::string_view Trim(std::string_view s) {
    while (!s.empty() &&
           (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n'))
        s.remove_prefix(1);
    while (!s.empty() &&
           (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

// A whole number, also written as Home Assistant writes numbers ("42.0").
std::optional<int> ParseWhole(std::string_view s, std::string& why) {
    s = Trim(s);
    // The 32-character cap bounds the text before parsing it.
    if (s.empty() || s.size() > 32) {
        why = "not a number";
        return std::nullopt;
    }
    double v = 0;
    // from_chars reads without a locale and must consume the whole text. "42.0" passes, "42abc"
    // does not, and "inf" or "nan" parse but fail isfinite.
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) {
        why = "not a number";
        return std::nullopt;
    }
    // "42.5" is refused as not whole. The 1e6 magnitude cap keeps the cast below inside int range.
    if (v != std::trunc(v) || std::fabs(v) > 1e6) {
        why = "not a whole number";
        return std::nullopt;
    }
    return int(v);
}

} // namespace

// Examples: 0 gives 99, 150 gives 99, and 60 gives 60.
int VolumeLimit(uint8_t settingsByte) {
    if (settingsByte == 0 || settingsByte > kVolumeMax) return kVolumeMax;
    return settingsByte;
}

// Builds the entities in this order: five volumes, pitch, five mutes, then mode. Plugs and scenes
// follow only with Z-Wave data. Volume and Mute entities carry the channel index, and each
// volume's max comes from model.maxVolume for that channel.
std::vector<Entity> BuildEntities(const AmplifierModel& model) {
    std::vector<Entity> out;
    for (int c = 0; c < kLevelChannelCount; ++c) {
        const LevelChannel& ch = kLevelChannels[size_t(c)];
        out.push_back({EntityKind::Volume, std::string(ch.key) + "_volume", "number",
                       std::string(ch.name) + " volume", c, 0, model.maxVolume[size_t(c)]});
    }
    out.push_back(
        {EntityKind::Pitch, "music_pitch", "number", "Music pitch", 0, kPitchMin, kPitchMax});
    for (int c = 0; c < kLevelChannelCount; ++c) {
        const LevelChannel& ch = kLevelChannels[size_t(c)];
        out.push_back({EntityKind::Mute, std::string(ch.key) + "_mute", "switch",
                       std::string(ch.name) + " mute", c, 0, 1});
    }
    out.push_back({EntityKind::Mode, "mode", "select", "Mode", 0, 0, kDeviceModeCount - 1});
    // Without Z-Wave data, plugs and scenes are left out even when their vectors hold entries.
    if (!model.zwave) return out;
    for (const PlugInfo& p : model.plugs) {
        // Node 3 gives "plug_3" and, for a dimmer, "plug_3_level"; both carry the node as index.
        const std::string base = "plug_" + std::to_string(p.node);
        out.push_back({EntityKind::PlugSwitch, base, "switch", p.name, p.node, 0, 1});
        if (p.dimmer)
            out.push_back({EntityKind::PlugLevel, base + "_level", "number", p.name + " level",
                           p.node, 0, kPlugLevelMax});
    }
    // Scene buttons have min and max 0. The object is 1-based while the index stays 0-based, so
    // scene 2 gives "scene_3" with index 2.
    for (int s : model.scenes)
        out.push_back(
            {EntityKind::Scene, "scene_" + std::to_string(s + 1), "button", SceneName(s), s, 0, 0});
    return out;
}

// A linear search that returns the first entity whose object matches, or nullptr. The pointer
// lasts only while the vector is left unchanged.
const Entity* FindEntity(const std::vector<Entity>& entities, std::string_view object) {
    auto it = std::find_if(entities.begin(), entities.end(),
                           [&](const Entity& e) { return e.object == object; });
    return it == entities.end() ? nullptr : &*it;
}

// With base "fenno" and id "amp1", "fenno/amp1/mic_volume/set" gives "mic_volume". The strict size
// check refuses an empty object ("fenno/amp1//set"), and the '/' check refuses deeper levels.
std::string Topics::ObjectOfSet(std::string_view topic) const {
    const std::string head = m_roots.base + "/" + m_id + "/";
    constexpr std::string_view kTail = "/set";
    if (topic.size() <= head.size() + kTail.size() || topic.substr(0, head.size()) != head ||
        topic.substr(topic.size() - kTail.size()) != kTail)
        return {};
    std::string_view object = topic.substr(head.size(), topic.size() - head.size() - kTail.size());
    if (object.find('/') != std::string_view::npos) return {};
    return std::string(object);
}

// unique_id and object_id are both "fenno_<id>_<object>". Every entity, including buttons, gets
// the shared availability topic and its own command topic.
json DiscoveryPayload(const Topics& topics, const AmplifierModel& model, const Entity& e) {
    const std::string device = "fenno_" + model.id;
    json j{
        {"name", e.name},
        {"unique_id", device + "_" + e.object},
        {"object_id", device + "_" + e.object},
        {"availability_topic", topics.Availability()},
        {"payload_available", kOnline},
        {"payload_not_available", kOffline},
        {"command_topic", topics.Set(e.object)},
    };
    // A node's switch and level share the identifiers "fenno_<id>_plug_<node>", so Home Assistant
    // groups them. The loop keeps the last matching PlugInfo, and the entity's name is used when
    // none matches.
    const bool plug = e.kind == EntityKind::PlugSwitch || e.kind == EntityKind::PlugLevel;
    if (plug) {
        // A plug is a device of its own in Home Assistant, reached through the amplifier.
        const PlugInfo* info = nullptr;
        for (const PlugInfo& p : model.plugs)
            if (p.node == e.index) info = &p;
        j["device"] = {
            {"identifiers", json::array({device + "_plug_" + std::to_string(e.index)})},
            {"name", info ? info->name : e.name},
            {"model", info && info->dimmer ? "Z-Wave dimmer plug" : "Z-Wave switch plug"},
            {"via_device", device},
        };
    } else {
        j["device"] = {
            {"identifiers", json::array({device})},
            {"name", "Fenno " + model.id},
            {"model", model.model},
            {"sw_version", "MCU " + model.mcuVersion + ", DSP " + model.dspVersion +
                               ", command set " + std::to_string(model.commandSet)},
        };
    }
    // Buttons get no state topic, in line with StatePayload returning nullopt for them.
    if (e.kind != EntityKind::Scene) j["state_topic"] = topics.State(e.object);
    switch (e.kind) {
    case EntityKind::Volume:
    case EntityKind::Pitch:
    case EntityKind::PlugLevel:
        // The slider limits come from the entity, the same bounds ParseCommand enforces.
        j["min"] = e.min;
        j["max"] = e.max;
        j["step"] = 1;
        j["mode"] = "slider";
        break;
    case EntityKind::Mute:
    case EntityKind::PlugSwitch:
        j["payload_on"] = kPayloadOn;
        j["payload_off"] = kPayloadOff;
        break;
    case EntityKind::Mode:
        j["options"] = kModeNames;
        break;
    case EntityKind::Scene:
        j["payload_press"] = kPayloadPress;
        break;
    }
    if (e.kind == EntityKind::Mute) j["icon"] = "mdi:volume-off";
    return j;
}

// Volume and Mute index the arrays directly, so their index must be 0..4.
std::optional<std::string> StatePayload(const Entity& e, const Snapshot& s) {
    switch (e.kind) {
    case EntityKind::Volume:
        return std::to_string(s.volume[size_t(e.index)]);
    case EntityKind::Mute:
        return s.muted[size_t(e.index)] ? kPayloadOn : kPayloadOff;
    case EntityKind::Pitch:
        return std::to_string(s.pitch);
    case EntityKind::Mode:
        // A mode out of range is clamped: 7 shows "M4" and -1 shows "M1".
        return kModeNames[size_t(std::clamp(s.mode, 0, kDeviceModeCount - 1))];
    case EntityKind::PlugSwitch: {
        auto it = s.plugStates.find(e.index);
        // A node with no recorded state reads OFF; any non-zero value reads ON.
        return it != s.plugStates.end() && it->second != 0 ? kPayloadOn : kPayloadOff;
    }
    case EntityKind::PlugLevel: {
        auto it = s.plugStates.find(e.index);
        // A node with no recorded state shows level 0.
        const int v = it == s.plugStates.end() ? 0 : it->second;
        // 0xFF is "on at the last level", which the plug has not told: show it as full.
        return std::to_string(std::min(v, kPlugLevelMax));
    }
    case EntityKind::Scene:
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<Command> ParseCommand(const Entity& e, std::string_view payload, std::string& why) {
    // The payload is trimmed first, so " ON\n" is accepted. Matching is case-sensitive, so "on" is
    // refused.
    const std::string_view p = Trim(payload);
    Command c{e.kind, e.index, 0};
    switch (e.kind) {
    case EntityKind::Volume:
    case EntityKind::Pitch:
    case EntityKind::PlugLevel: {
        auto v = ParseWhole(p, why);
        if (!v) return std::nullopt;
        // Pitch "6" is refused with "out of range -5..5"; volume "42.0" becomes 42.
        if (*v < e.min || *v > e.max) {
            why = "out of range " + std::to_string(e.min) + ".." + std::to_string(e.max);
            return std::nullopt;
        }
        c.value = *v;
        return c;
    }
    case EntityKind::Mute:
    case EntityKind::PlugSwitch:
        if (p == kPayloadOn || p == kPayloadOff) {
            c.value = p == kPayloadOn ? 1 : 0;
            return c;
        }
        why = "expected ON or OFF";
        return std::nullopt;
    case EntityKind::Mode:
        // "M3" gives value 2.
        for (int m = 0; m < kDeviceModeCount; ++m)
            if (p == kModeNames[size_t(m)]) {
                c.value = m;
                return c;
            }
        why = "expected one of M1, M2, M3, M4";
        return std::nullopt;
    case EntityKind::Scene:
        // A scene command keeps value 0; only kind and index matter.
        if (p == kPayloadPress) return c;
        why = "expected PRESS";
        return std::nullopt;
    }
    why = "unknown entity";
    return std::nullopt;
}

} // namespace fenno::bridge
