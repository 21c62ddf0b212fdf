// The bridge against a real broker and the simulated amplifier over loopback TCP.
#include "bridge/amplifier.h"
#include "bridge/config.h"
#include "protocol/commands.h"
#include "sim/sim_device.h"
#include "sim/sim_tcp_server.h"
#include "sim/sim_zwave.h"
#include "tests/bridge/mqtt_test_support.h"
#include "tests/protocol/home_test_support.h"

#include <cstring>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>

namespace fenno {
namespace {

using namespace std::chrono_literals;
using json = nlohmann::json;
namespace fs = std::filesystem;

constexpr uint8_t kMicMaximum = 60; // machine settings byte 5

SimConfig SimWithLimits() {
    SimConfig c;
    // Only bytes 5 and 6 are nonzero; byte 5 becomes mic_volume's maximum in discovery, and
    // effect_volume's maximum of 99 is checked next to it.
    c.settings = std::array<uint8_t, kMachineSettingsSize>{0, 0, 0, 0, 0, kMicMaximum, 99};
    return c;
}

// The device's value words of (module, index) as it holds them.
uint32_t SimWord(const SimDevice& d, int module, int index) {
    const DeviceImageBytes mem = d.Memory();
    const int at = FindParamRecord(mem.data(), module, index);
    // A missing record gives 0xDEADBEEF, a value that no check in these tests expects.
    if (at < 0) return 0xDEADBEEF;
    // The four bytes are read big-endian: bytes 01 02 03 04 give 0x01020304.
    return uint32_t(mem[size_t(at)]) << 24 | uint32_t(mem[size_t(at + 1)]) << 16 |
           uint32_t(mem[size_t(at + 2)]) << 8 | mem[size_t(at + 3)];
}
float SimFloat(const SimDevice& d, int module, int index) {
    const uint32_t w = SimWord(d, module, index);
    float f;
    // memcpy reinterprets the word's bits as a float; 0x3F800000 reads as 1.0f.
    std::memcpy(&f, &w, sizeof f);
    return f;
}

class BridgeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::path(::testing::TempDir()) /
              ("fenno_bridge_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        broker = std::make_unique<test::Broker>(dir);
        ASSERT_TRUE(broker->Start()) << "mosquitto did not start";
        auto zwave = std::make_unique<SimZWave>();
        // The raw pointer is kept before ownership moves into the device, so tests can read plug
        // levels and request counts.
        plugs = zwave.get();
        sim.SetHomeControl(std::move(zwave));
        // The server is optional so a test can destroy it to drop the amplifier, then emplace a
        // new one.
        server.emplace(sim, SimServerConfig{.port = 0});
        ASSERT_EQ(server->Start(), 0);
        client = std::make_unique<test::TestClient>(
            broker->Port(), std::vector<std::string>{"fenno/#", "homeassistant/#"});
        ASSERT_TRUE(client->WaitSubscribed());

        config.mqtt.host = "127.0.0.1";
        config.mqtt.port = broker->Port();
        // Short keepalive, poll and back-off times make drops and reconnects show within the
        // tests' few-second waits.
        config.mqtt.keepaliveSeconds = 5;
        config.timing.poll = 100ms;
        config.timing.backoffMin = 100ms;
        config.timing.backoffMax = 400ms;
        settings.id = "t1";
        settings.device.host = "127.0.0.1";
        settings.device.port = server->Port();
    }
    void TearDown() override {
        // The bridge stops before the client, server and broker it talks to are torn down.
        StopBridge();
        client.reset();
        server.reset();
        broker->Stop();
        fs::remove_all(dir);
    }

    void StartBridge() {
        amp = std::make_unique<bridge::Amplifier>(config, settings, logger);
        ASSERT_TRUE(amp->Start());
        // Later waits start from a bridge that has already announced itself online.
        ASSERT_TRUE(client->WaitForPayload(Availability(), "online", 10s));
    }
    void StopBridge() {
        if (amp) amp->Stop();
        amp.reset();
    }
    std::string Log() {
        StopBridge(); // the log stream is written by the bridge's threads until then
        return logText.str();
    }

    // Topics follow fenno/<id>/<object>/state and /set, and discovery uses
    // homeassistant/<component>/fenno_<id>/<object>/config.
    static std::string Availability() { return "fenno/t1/availability"; }
    static std::string State(const std::string& o) { return "fenno/t1/" + o + "/state"; }
    static std::string Set(const std::string& o) { return "fenno/t1/" + o + "/set"; }
    static std::string Config(const std::string& component, const std::string& o) {
        return "homeassistant/" + component + "/fenno_t1/" + o + "/config";
    }
    json ConfigOf(const std::string& component, const std::string& o) {
        // Waits for a non-empty payload, since an empty retained message clears a config; null
        // JSON means none arrived.
        auto p =
            client->WaitFor(Config(component, o), [](const std::string& s) { return !s.empty(); });
        return p ? json::parse(*p) : json();
    }

    fs::path dir;
    std::unique_ptr<test::Broker> broker;
    // The device starts with the limits above.
    SimDevice sim{SimWithLimits()};
    SimZWave* plugs = nullptr;
    std::optional<SimTcpServer> server;
    std::unique_ptr<test::TestClient> client;
    std::ostringstream logText;
    bridge::Logger logger{logText, bridge::LogLevel::Debug};
    bridge::BridgeConfig config;
    bridge::AmplifierSettings settings;
    std::unique_ptr<bridge::Amplifier> amp;
};

TEST_F(BridgeTest, DiscoveryDescribesTheAmplifierItsLimitsAndItsPlugs) {
    StartBridge();
    const json mic = ConfigOf("number", "mic_volume");
    ASSERT_FALSE(mic.is_null());
    EXPECT_EQ(mic["unique_id"], "fenno_t1_mic_volume");
    EXPECT_EQ(mic["min"], 0);
    EXPECT_EQ(mic["max"], kMicMaximum) << "the machine settings' maximum microphone volume";
    EXPECT_EQ(mic["step"], 1);
    EXPECT_EQ(mic["mode"], "slider");
    EXPECT_EQ(mic["state_topic"], State("mic_volume"));
    EXPECT_EQ(mic["command_topic"], Set("mic_volume"));
    EXPECT_EQ(mic["availability_topic"], Availability());
    EXPECT_EQ(mic["device"]["identifiers"], json::array({"fenno_t1"}));
    EXPECT_EQ(mic["device"]["model"], "Fenno");
    EXPECT_NE(mic["device"]["sw_version"].get<std::string>().find("2018-09-20"), std::string::npos);
    EXPECT_EQ(ConfigOf("number", "effect_volume")["max"], 99);
    EXPECT_EQ(ConfigOf("number", "music_pitch")["min"], -5);
    EXPECT_EQ(ConfigOf("select", "mode")["options"], json::array({"M1", "M2", "M3", "M4"}));
    EXPECT_EQ(ConfigOf("switch", "music_mute")["payload_on"], "ON");

    // The simulated module has a switch plug (2), a dimmer (3) and another switch (4).
    const json sw = ConfigOf("switch", "plug_2");
    EXPECT_EQ(sw["name"], "开关1");
    EXPECT_EQ(sw["device"]["via_device"], "fenno_t1");
    EXPECT_EQ(sw["device"]["identifiers"], json::array({"fenno_t1_plug_2"}));
    const json dim = ConfigOf("number", "plug_3_level");
    EXPECT_EQ(dim["max"], 99);
    EXPECT_EQ(dim["device"]["identifiers"], json::array({"fenno_t1_plug_3"}));
    EXPECT_FALSE(ConfigOf("switch", "plug_3").is_null());
    EXPECT_FALSE(ConfigOf("button", "scene_1").is_null());
    // Scene 2 holds no step; it is no button.
    EXPECT_FALSE(client->Last(Config("button", "scene_2")));

    // States start as the device has them.
    const int micNow = int(SimFloat(sim, 1, 14) * 100.0f + 0.5f);
    EXPECT_TRUE(client->WaitForPayload(State("mic_volume"), std::to_string(micNow)));
    EXPECT_TRUE(client->WaitForPayload(State("mode"), "M1"));
    // A plug's level is known once it was set or reported; until then it shows as off.
    EXPECT_TRUE(client->WaitForPayload(State("plug_3_level"), "0"));
}

TEST_F(BridgeTest, CommandsReachTheDeviceAndTheStateFollows) {
    StartBridge();
    // Each case publishes a set command, waits up to ten seconds for the echoed state, then polls
    // the simulated device for the stored value; mute is checked as gain 0 or 1, pitch -2 as the
    // raw word 3, and M3 as mode 2.
    struct Case {
        const char* object;
        const char* payload;
        const char* state;
        std::function<bool()> onDevice;
    } cases[] = {
        {"mic_volume", "42", "42", [&] { return std::abs(SimFloat(sim, 1, 14) - 0.42f) < 1e-4; }},
        {"music_volume", "17.0", "17",
         [&] { return std::abs(SimFloat(sim, 4, 12) - 0.17f) < 1e-4; }},
        {"music_mute", "ON", "ON", [&] { return SimFloat(sim, 4, 13) == 0.0f; }},
        {"music_mute", "OFF", "OFF", [&] { return std::abs(SimFloat(sim, 4, 13) - 1.0f) < 1e-4; }},
        {"music_pitch", "-2", "-2", [&] { return SimWord(sim, 4, 16) == 3; }},
        {"mode", "M3", "M3", [&] { return sim.CurrentMode() == 2; }},
        // The module's frames are acknowledged unanswered, which holds the link's write queue
        // for up to 2 s each time: Z-Wave goes last.
        {"plug_2", "ON", "ON", [&] { return plugs->Level(2) == 0xFF; }},
        {"plug_3_level", "70", "70", [&] { return plugs->Level(3) == 70; }},
    };
    for (const Case& c : cases) {
        // Labels failures with the object and payload being set.
        SCOPED_TRACE(std::string(c.object) + " = " + c.payload);
        client->Publish(Set(c.object), c.payload);
        EXPECT_TRUE(client->WaitForPayload(State(c.object), c.state, 10s));
        EXPECT_TRUE(test::Eventually(c.onDevice));
    }
}

TEST_F(BridgeTest, BadPayloadsAreLoggedAndNeverSent) {
    StartBridge();
    // Waiting for the initial 50 ensures the bridge has read the device before the baseline
    // counters are taken.
    ASSERT_TRUE(client->WaitForPayload(State("effect_volume"), "50"));
    // Baselines for parameter writes, mode loads and 0x13 requests on the plug module; none may
    // grow because of the bad payloads.
    const uint64_t params = sim.FramesIn(kCmdSetParam);
    const uint64_t loads = sim.FramesIn(kCmdLoadMode);
    const uint64_t zwave = plugs->Requests(0x13);
    // mic_volume rejects text, 61 above the maximum of 60, negatives, the fraction 4.5 and empty;
    // the rest cover out-of-range pitch and level, wrong words or case, and names that are no
    // entity.
    const std::pair<const char*, const char*> bad[] = {
        {"mic_volume", "abc"},   {"mic_volume", "61"}, // above the device's maximum
        {"mic_volume", "-1"},    {"mic_volume", "4.5"}, {"mic_volume", ""}, {"music_pitch", "6"},
        {"mic_mute", "yes"},     {"mode", "M5"},        {"mode", "m1"},     {"plug_2", "1"},
        {"plug_3_level", "100"}, {"scene_1", "GO"},     {"no_such", "1"},   {"plug_9", "ON"},
    };
    for (const auto& [object, payload] : bad)
        client->Publish(Set(object), payload);
    // Commands are carried out in order: once this one shows, the bad ones have been handled.
    client->Publish(Set("effect_volume"), "33");
    ASSERT_TRUE(client->WaitForPayload(State("effect_volume"), "33"));
    // Exactly one write, the one for effect_volume 33.
    EXPECT_EQ(sim.FramesIn(kCmdSetParam), params + 1);
    EXPECT_EQ(sim.FramesIn(kCmdLoadMode), loads);
    EXPECT_EQ(plugs->Requests(0x13), zwave);
    // mic_volume still reports 50, so no bad value reached it.
    EXPECT_TRUE(client->WaitForPayload(State("mic_volume"), "50"));
    const std::string log = Log();
    EXPECT_NE(log.find("ignored mic_volume = '61': out of range 0..60"), std::string::npos) << log;
    EXPECT_NE(log.find("unknown entity 'no_such'"), std::string::npos);
}

TEST_F(BridgeTest, AnAmplifierThatDropsGoesOfflineAndComesBack) {
    StartBridge();
    const uint16_t port = server->Port();
    // Destroying the server closes the link the bridge holds.
    server.reset();
    EXPECT_TRUE(client->WaitForPayload(Availability(), "offline", 5s));
    // Commands while it is away are not queued for later.
    client->Publish(Set("mic_volume"), "11");
    SimServerConfig again;
    again.port = port;
    // Reusing the old port lets the bridge's configured device address reach the new server.
    server.emplace(sim, again);
    ASSERT_EQ(server->Start(), 0);
    EXPECT_TRUE(client->WaitForPayload(Availability(), "online", 10s));
    // Checked after online: the 11 sent while the amplifier was away never reached the device.
    EXPECT_NE(SimFloat(sim, 1, 14), 0.11f);
    client->Publish(Set("mic_volume"), "12");
    EXPECT_TRUE(client->WaitForPayload(State("mic_volume"), "12"));
    EXPECT_TRUE(test::Eventually([&] { return std::abs(SimFloat(sim, 1, 14) - 0.12f) < 1e-4; }));
}

TEST_F(BridgeTest, ASilentAmplifierIsDroppedAndReadAgain) {
    StartBridge();
    // What one connection takes up to "online": the reads.
    const int framesToOnline = int(server->FramesReceived());
    const uint16_t port = server->Port();
    server.reset();
    ASSERT_TRUE(client->WaitForPayload(Availability(), "offline", 5s));
    // Each connection gets its reads and a few polls answered, then silence: the link's
    // watchdog has to notice, and the next connection works again.
    SimServerConfig silent;
    silent.port = port;
    // Silence starts five frames after the reads that took the first connection online, so polls
    // go unanswered soon after.
    silent.silentAfter = framesToOnline + 5;
    server.emplace(sim, silent);
    ASSERT_EQ(server->Start(), 0);
    ASSERT_TRUE(client->WaitForPayload(Availability(), "online", 10s));
    // Online, offline, then online again shows a watchdog drop and a reconnect, confirmed by at
    // least two accepted connections.
    EXPECT_TRUE(client->WaitForPayload(Availability(), "offline", 10s));
    EXPECT_TRUE(client->WaitForPayload(Availability(), "online", 10s));
    EXPECT_GE(server->ConnectionsAccepted(), 2u);
}

TEST_F(BridgeTest, ARetainedCommandIsNotCarriedOut) {
    // Left on the broker, it would run again on every reconnect of the bridge.
    client->Publish(Set("reverb_volume"), "5", true);
    // The client's own subscription sees the retained set, confirming the broker holds it before
    // the bridge starts.
    ASSERT_TRUE(client->WaitForPayload(Set("reverb_volume"), "5"));
    StartBridge();
    client->Publish(Set("echo_volume"), "7");
    // echo_volume's state proves the bridge is handling commands, so reverb_volume's unchanged 50
    // shows the retained 5 was skipped.
    ASSERT_TRUE(client->WaitForPayload(State("echo_volume"), "7"));
    EXPECT_EQ(client->Last(State("reverb_volume")), "50");
    client->Publish(Set("reverb_volume"), "", true); // clears it from the broker
    EXPECT_NE(Log().find("ignored a retained command"), std::string::npos);
}

TEST_F(BridgeTest, SurvivesABrokerRestart) {
    StartBridge();
    ASSERT_TRUE(client->WaitForPayload(State("mode"), "M1"));
    const uint16_t port = broker->Port();
    broker->Stop();
    // Forget clears what the client has seen, so only messages from the new broker count.
    client->Forget();
    // The same port lets the running bridge reconnect to the new broker.
    ASSERT_TRUE(broker->Start(port));
    // The new broker knows nothing retained: whatever arrives was published again.
    EXPECT_FALSE(ConfigOf("number", "mic_volume").is_null());
    EXPECT_TRUE(client->WaitForPayload(Availability(), "online", 10s));
    EXPECT_TRUE(client->WaitForPayload(State("mode"), "M1"));
    client->Publish(Set("echo_volume"), "21");
    EXPECT_TRUE(client->WaitForPayload(State("echo_volume"), "21", 10s));
}

TEST_F(BridgeTest, HomeAssistantComingOnlineGetsTheDiscoveryAgain) {
    StartBridge();
    ASSERT_FALSE(ConfigOf("select", "mode").is_null());
    // Config messages are counted before the status message, so any new one shows a republish.
    const int before = client->Count(Config("select", "mode"));
    // An online status on homeassistant/status is what the bridge answers with discovery.
    client->Publish("homeassistant/status", "online");
    EXPECT_TRUE(test::Eventually([&] { return client->Count(Config("select", "mode")) > before; }));
}

} // namespace
} // namespace fenno
