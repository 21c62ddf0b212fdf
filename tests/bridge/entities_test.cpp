// The entity rules alone: which entities an amplifier gets, command validation and states.
#include "bridge/entities.h"

#include <gtest/gtest.h>

namespace fenno::bridge {
namespace {

// Z-Wave is on, so plugs and scenes appear. Plug 2 has the flag false and plug 5 has it true, and
// only plug 5 gets a "_level" entity. Scenes 0 and 4 show up as scene_1 and scene_5, so scene
// objects are numbered from one. maxVolume[0] = 60 is what caps mic_volume at 60 in the payload
// cases.
AmplifierModel ModelWithPlugs() {
    AmplifierModel m;
    m.id = "room1";
    m.model = "Fenno";
    m.maxVolume[0] = 60;
    m.zwave = true;
    m.plugs = {{2, false, "Lamp"}, {5, true, "Spots"}};
    m.scenes = {0, 4};
    return m;
}

TEST(BridgeEntities, PlugsAndScenesOnlyWithASynchronisedModule) {
    AmplifierModel m = ModelWithPlugs();
    // FindEntity returns nullptr for an object that was not built, which is what the presence and
    // absence checks below rely on.
    const auto with = BuildEntities(m);
    for (const char* o : {"plug_2", "plug_5", "plug_5_level", "scene_1", "scene_5"})
        EXPECT_NE(FindEntity(with, o), nullptr) << o;
    EXPECT_EQ(FindEntity(with, "plug_2_level"), nullptr) << "a switch plug has no level";
    EXPECT_EQ(FindEntity(with, "scene_5")->name, "Power-on scene");
    // With the module off, the same plugs and scenes yield no entities at all, leaving only the
    // fixed set counted below.
    m.zwave = false;
    const auto without = BuildEntities(m);
    EXPECT_EQ(FindEntity(without, "plug_2"), nullptr);
    EXPECT_EQ(FindEntity(without, "scene_1"), nullptr);
    EXPECT_EQ(without.size(), 12u); // 5 volumes, pitch, 5 mutes, mode
}

// A limit of 0 means the settings were never read and falls back to the full kVolumeMax; a limit
// above kVolumeMax is clamped to it.
TEST(BridgeEntities, VolumeLimitFromTheMachineSettings) {
    EXPECT_EQ(VolumeLimit(60), 60);
    EXPECT_EQ(VolumeLimit(0), kVolumeMax) << "settings never read";
    EXPECT_EQ(VolumeLimit(200), kVolumeMax) << "beyond what the slider can reach";
}

TEST(BridgeEntities, CommandPayloads) {
    const auto entities = BuildEntities(ModelWithPlugs());
    // The cases show the numeric rules. A whole number written as a decimal ("42.0") and
    // surrounding whitespace are accepted, and "-0" becomes 0. Fractions, hex, nan, overflow and
    // empty text are refused. mic_volume stops at its device limit of 60, effect_volume stops at
    // 99, and music_pitch accepts -5 but not 6. Switches take only upper-case ON/OFF. Mode maps
    // M1..M4 to 0..3. Buttons take only "PRESS", which yields 0.
    struct Case {
        const char* object;
        const char* payload;
        std::optional<int> value; // nullopt: refused
    } cases[] = {
        {"mic_volume", "60", 60},
        {"mic_volume", "61", std::nullopt}, // over the device's maximum
        {"effect_volume", "99", 99},
        {"effect_volume", "100", std::nullopt},
        {"mic_volume", "42.0", 42}, // Home Assistant writes numbers like this
        {"mic_volume", " 7\n", 7},
        {"mic_volume", "4.5", std::nullopt},
        {"mic_volume", "-0", 0},
        {"mic_volume", "-1", std::nullopt},
        {"mic_volume", "0x10", std::nullopt},
        {"mic_volume", "nan", std::nullopt},
        {"mic_volume", "1e400", std::nullopt},
        {"mic_volume", "", std::nullopt},
        {"music_pitch", "-5", -5},
        {"music_pitch", "6", std::nullopt},
        {"mic_mute", "ON", 1},
        {"mic_mute", "OFF", 0},
        {"mic_mute", "on", std::nullopt},
        {"mic_mute", "1", std::nullopt},
        {"mode", "M4", 3},
        {"mode", "M5", std::nullopt},
        {"mode", "m1", std::nullopt},
        {"plug_5_level", "99", 99},
        {"plug_5_level", "255", std::nullopt},
        {"plug_2", "OFF", 0},
        {"scene_1", "PRESS", 0},
        {"scene_1", "press", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.object) + " = '" + c.payload + "'");
        const Entity* e = FindEntity(entities, c.object);
        ASSERT_NE(e, nullptr);
        std::string why;
        const auto cmd = ParseCommand(*e, c.payload, why);
        // A refused payload must come back as nullopt with a non-empty reason, and an accepted one
        // must carry exactly the expected value.
        ASSERT_EQ(cmd.has_value(), c.value.has_value()) << why;
        if (cmd) {
            EXPECT_EQ(cmd->value, *c.value);
        } else {
            EXPECT_FALSE(why.empty());
        }
    }
}

// Volumes are indexed in entity order, so echo_volume reads index 3 (40). The stored mode 2 shows
// as "M3", one higher, the reverse of the command mapping. A plug state of 0xFF reads as ON for a
// switch and as "99" for a level. A scene button has no state, so its payload is nullopt.
TEST(BridgeEntities, StatesFromASnapshot) {
    const auto entities = BuildEntities(ModelWithPlugs());
    Snapshot s;
    s.volume = {10, 20, 30, 40, 50};
    s.muted = {true, false, false, false, false};
    s.pitch = -3;
    s.mode = 2;
    s.plugStates = {{2, 0xFF}, {5, 0xFF}};
    auto state = [&](const char* o) { return StatePayload(*FindEntity(entities, o), s); };
    EXPECT_EQ(state("echo_volume"), "40");
    EXPECT_EQ(state("mic_mute"), "ON");
    EXPECT_EQ(state("music_mute"), "OFF");
    EXPECT_EQ(state("music_pitch"), "-3");
    EXPECT_EQ(state("mode"), "M3");
    EXPECT_EQ(state("plug_2"), "ON");
    EXPECT_EQ(state("plug_5_level"), "99") << "on at an untold level shows as full";
    EXPECT_EQ(state("scene_1"), std::nullopt);
    // plugStates is keyed by plug number, so this sets plug 5's raw level to 0, which reads as
    // OFF.
    s.plugStates[5] = 0;
    EXPECT_EQ(state("plug_5"), "OFF");
}

// Topics gets a base of "fenno" and the id "room1". ObjectOfSet returns the object only for
// base/id/object/set with exactly one non-empty object level. Another id, a state topic, an empty
// object, two levels or no object level all give an empty string.
TEST(BridgeEntities, OnlyOwnCommandTopicsNameAnObject) {
    const Topics t({"fenno", "homeassistant"}, "room1");
    EXPECT_EQ(t.ObjectOfSet("fenno/room1/mic_volume/set"), "mic_volume");
    for (const char* other : {"fenno/room2/mic_volume/set", "fenno/room1/mic_volume/state",
                              "fenno/room1//set", "fenno/room1/a/b/set", "fenno/room1/set"})
        EXPECT_EQ(t.ObjectOfSet(other), "") << other;
}

} // namespace
} // namespace fenno::bridge
