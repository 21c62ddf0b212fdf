// The --config file and device addresses: what is taken and what is refused, with why.
#include "bridge/config.h"

#include <gtest/gtest.h>

namespace fenno::bridge {
namespace {

TEST(BridgeConfigFile, AWholeFile) {
    BridgeConfig c;
    std::string error;
    // The parse error is streamed after the assertion, so a refused file shows ParseConfigText's
    // own message instead of a bare false.
    ASSERT_TRUE(ParseConfigText(R"({
        "mqtt": {"host": "broker.lan", "port": 1884, "username": "fenno", "keepalive": 20},
        "log_level": "debug",
        "amplifiers": [
            {"id": "room-1", "device": "tcp:192.168.1.50"},
            {"id": "room_2", "device": "tcp:192.168.1.51:4000"},
            {"id": "lounge", "device": "usb"}
        ]})",
                                c, error))
        << error;
    EXPECT_EQ(c.mqtt.host, "broker.lan");
    EXPECT_EQ(c.mqtt.port, 1884);
    EXPECT_EQ(c.mqtt.username, "fenno");
    EXPECT_EQ(c.logLevel, LogLevel::Debug);
    ASSERT_EQ(c.amplifiers.size(), 3u);
    EXPECT_EQ(c.amplifiers[0].device.port, 30303);
    // The second address spells out ":4000", which wins over the default seen on the line above.
    EXPECT_EQ(c.amplifiers[1].device.port, 4000);
    EXPECT_TRUE(c.amplifiers[2].device.usb);
}

TEST(BridgeConfigFile, FaultsNameWhere) {
    // Each case is checked only by whether its error text contains the expected piece, so
    // rewording a message in the parser can break these cases. "440e663" is valid JSON syntax but
    // overflows a double, and it is expected to be refused as "not JSON" rather than as a range
    // error. The password-file case relies on "/nonexistent/p" being unreadable on the test
    // machine.
    struct Case {
        const char* fault;
        const char* text;
        const char* error;
    } cases[] = {
        {"not JSON", "{", "not JSON"},
        {"a number beyond a double", "440e663", "not JSON"},
        {"a list", "[]", "must be a JSON object"},
        {"no amplifiers", R"({"mqtt": {}})", "amplifiers must be a non-empty list"},
        {"typo in a key", R"({"amplifers": []})", "unknown key 'amplifers'"},
        {"port as text",
         R"({"mqtt": {"port": "1883"}, "amplifiers": [{"id": "a", "device": "usb"}]})",
         "mqtt.port must be a whole number"},
        {"port out of range",
         R"({"mqtt": {"port": 70000}, "amplifiers": [{"id": "a", "device": "usb"}]})", "mqtt.port"},
        {"id with a slash", R"({"amplifiers": [{"id": "a/b", "device": "usb"}]})", "topic level"},
        {"id with a wildcard", R"({"amplifiers": [{"id": "+", "device": "usb"}]})", "topic level"},
        {"same id twice",
         R"({"amplifiers": [{"id": "a", "device": "usb"}, {"id": "a", "device": "tcp:h"}]})",
         "given twice"},
        {"two on USB",
         R"({"amplifiers": [{"id": "a", "device": "usb"}, {"id": "b", "device": "usb"}]})",
         "only one amplifier can be on USB"},
        {"no device", R"({"amplifiers": [{"id": "a"}]})", "amplifiers[0].device is missing"},
        {"bad device", R"({"amplifiers": [{"id": "a", "device": "tcp:"}]})",
         "amplifiers[0]: no host"},
        {"bad device port", R"({"amplifiers": [{"id": "a", "device": "tcp:h:0"}]})", "bad port"},
        {"missing password file",
         R"({"mqtt": {"password_file": "/nonexistent/p"}, "amplifiers": [{"id": "a", "device": "usb"}]})",
         "cannot read the password file"},
        {"wildcard topic root",
         R"({"mqtt": {"base_topic": "a/#"}, "amplifiers": [{"id": "a", "device": "usb"}]})",
         "topic roots"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        // A fresh config and error string per case keeps one case's partial result from leaking
        // into the next.
        BridgeConfig config;
        std::string error;
        EXPECT_FALSE(ParseConfigText(c.text, config, error));
        // Both checks run for every case, so a case that wrongly parses also reports whatever
        // error text was left behind.
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

// ParseDeviceSpec returns something that tests as false on refusal and whose Text() gives back the
// address it came from. The refused list covers an empty string, a device name that is neither
// "usb" nor tcp, "tcp" with no colon, an empty port, a non-numeric port, 65536 (one past the
// 16-bit range) and a host containing a space.
TEST(BridgeConfigFile, DeviceAddresses) {
    std::string error;
    auto tcp = ParseDeviceSpec("tcp:amp.lan:31000", error);
    ASSERT_TRUE(tcp);
    EXPECT_EQ(tcp->host, "amp.lan");
    EXPECT_EQ(tcp->port, 31000);
    EXPECT_EQ(tcp->Text(), "tcp:amp.lan:31000");
    for (const char* bad : {"", "usb0", "tcp", "tcp:h:", "tcp:h:x", "tcp:h:65536", "tcp:a b"})
        EXPECT_FALSE(ParseDeviceSpec(bad, error)) << bad;
}

} // namespace
} // namespace fenno::bridge
