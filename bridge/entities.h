// The bridge's Home Assistant entities: which exist for an amplifier, their topics and discovery
// payloads, their state payloads, and the validation of command payloads. No device, no MQTT.
#pragma once

#include "bridge/config.h"
#include "protocol/param_address.h"

#include <array>
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fenno::bridge {

enum class EntityKind { Volume, Mute, Pitch, Mode, PlugSwitch, PlugLevel, Scene };

// The ribbon's five level channels: a volume and a mute each.
struct LevelChannel {
    const char* key; // object ids are key_volume and key_mute
    const char* name;
    ParamAddress level;
    ParamAddress on;  // 100 sounding, 0 muted
    int settingsByte; // the machine settings byte with the channel's maximum, or -1
};
inline constexpr int kLevelChannelCount = 5;
extern const std::array<LevelChannel, kLevelChannelCount> kLevelChannels;

inline constexpr int kVolumeMax = 99; // the ribbon sliders' range
inline constexpr int kPitchMin = -5;
inline constexpr int kPitchMax = 5;
inline constexpr int kPlugLevelMax = 99;
inline constexpr uint8_t kPlugOn = 0xFF; // Basic Set "on" (a dimmer goes back to its last level)
inline constexpr const char* kPayloadOn = "ON";
inline constexpr const char* kPayloadOff = "OFF";
inline constexpr const char* kPayloadPress = "PRESS";
inline constexpr const char* kOnline = "online";
inline constexpr const char* kOffline = "offline";

struct PlugInfo {
    int node = 0;
    bool dimmer = false;
    std::string name; // UTF-8
};

// What the entities of one amplifier are made from: its identity, limits and plugs.
struct AmplifierModel {
    std::string id;
    std::string model;
    std::string mcuVersion;
    std::string dspVersion;
    int commandSet = 0;
    std::array<int, kLevelChannelCount> maxVolume{kVolumeMax, kVolumeMax, kVolumeMax, kVolumeMax,
                                                  kVolumeMax};
    bool zwave = false; // the Z-Wave module was read; plugs and scenes below are valid
    std::vector<PlugInfo> plugs;
    std::vector<int> scenes; // 0-based scene numbers that hold at least one step
};

// A channel's upper limit from the machine settings byte; 0 (settings never read) and values
// above the slider's range give the slider's range.
int VolumeLimit(uint8_t settingsByte);

struct Entity {
    EntityKind kind;
    std::string object;    // topic level and object id, e.g. "mic_volume", "plug_3_level"
    std::string component; // number, switch, select, button
    std::string name;
    int index = 0; // level channel, plug node or 0-based scene
    int min = 0, max = 0;
};

std::vector<Entity> BuildEntities(const AmplifierModel& model);
const Entity* FindEntity(const std::vector<Entity>& entities, std::string_view object);

class Topics {
  public:
    Topics(TopicRoots roots, std::string id) : m_roots(std::move(roots)), m_id(std::move(id)) {}
    std::string Availability() const { return m_roots.base + "/" + m_id + "/availability"; }
    std::string State(const std::string& object) const {
        return m_roots.base + "/" + m_id + "/" + object + "/state";
    }
    std::string Set(const std::string& object) const {
        return m_roots.base + "/" + m_id + "/" + object + "/set";
    }
    std::string SetFilter() const { return m_roots.base + "/" + m_id + "/+/set"; }
    std::string Config(const Entity& e) const {
        return m_roots.discovery + "/" + e.component + "/fenno_" + m_id + "/" + e.object +
               "/config";
    }
    std::string HomeAssistantStatus() const { return m_roots.discovery + "/status"; }
    // The object of a command topic, or empty when the topic is not one of ours.
    std::string ObjectOfSet(std::string_view topic) const;
    const std::string& Id() const { return m_id; }

  private:
    TopicRoots m_roots;
    std::string m_id;
};

nlohmann::json DiscoveryPayload(const Topics& topics, const AmplifierModel& model,
                                const Entity& entity);

// The device's values the state topics show.
struct Snapshot {
    std::array<int, kLevelChannelCount> volume{};
    std::array<bool, kLevelChannelCount> muted{};
    int pitch = 0;
    int mode = 0;                      // 0..3
    std::map<int, uint8_t> plugStates; // node -> last value set or reported
};

// The state payload of an entity; nullopt for buttons, which have none.
std::optional<std::string> StatePayload(const Entity& entity, const Snapshot& snapshot);

// A validated command: value is the volume, 1/0 for mute and switches, the pitch, the 0-based
// mode, the plug level, or unused for a scene.
struct Command {
    EntityKind kind;
    int index = 0;
    int value = 0;
};

// Checks payload against the entity (range, option, ON/OFF, PRESS). nullopt with why set when
// the payload is refused.
std::optional<Command> ParseCommand(const Entity& entity, std::string_view payload,
                                    std::string& why);

} // namespace fenno::bridge
