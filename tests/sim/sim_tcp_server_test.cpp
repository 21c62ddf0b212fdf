/*
 * Tests the simulated amplifier's TCP server end to end. Each test builds a device config and a
 * server config, starts the server on an OS-chosen loopback port through the Server or Connected
 * fixture, and drives it with a SimClient that frames commands and reads answers. Assertions check
 * the bytes on the wire and also the counters kept by the device (frames per command, journal,
 * memory) and by the server (frames received, answers, echoes, connections). Most tests exercise
 * one server or device knob, such as heartbeat interval, bad checks, dropping, silence, answer
 * delay or learn delay.
 */
#include "protocol/bytes.h"
#include "protocol/param_table.h"
#include "sim/sim_tcp_server.h"
#include "tests/sim/sim_client.h"

#include <cerrno>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace fenno {
namespace {

using test::Bytes;
using test::SimClient;
using namespace std::chrono_literals;

// A running simulator on a free loopback port with quick heartbeats.
struct Server {
    // The server is built from this->device, the member, not the moved-from parameter; this works
    // because device is declared before server and so is constructed first.
    explicit Server(SimServerConfig config = {}, SimConfig device = {})
        : device(std::move(device)), server(this->device, Fast(std::move(config))) {}
    // Port 0 lets the OS pick a free port. An interval of exactly 1000 ms is stretched to 60 s so
    // heartbeats cannot land among answers; any other value, such as 50 ms, is kept as given.
    static SimServerConfig Fast(SimServerConfig c) {
        c.port = 0;
        if (c.heartbeatInterval == 1000ms) c.heartbeatInterval = 60s; // tests that want one ask
        return c;
    }
    int Start() { return server.Start(); }
    SimDevice device;
    SimTcpServer server;
};

struct Connected : Server {
    explicit Connected(SimServerConfig config = {}, SimConfig device = {})
        : Server(std::move(config), std::move(device)) {
        // A failed start or connect is recorded, but construction goes on and the test body still
        // runs.
        EXPECT_EQ(Start(), 0);
        EXPECT_TRUE(client.Connect(server.Port()));
    }
    SimClient client;
};

TEST(SimTcpServerTest, AnswersIdentityQueriesInPrefixedFrames) {
    SimConfig dev;
    dev.identity.board = {0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x00};
    Connected rig({}, dev);
    ASSERT_TRUE(rig.client.Send({0x80}));
    // Next returns the answer with its 0x81 prefix byte, while Call, used below, returns the
    // payload without it.
    auto raw = rig.client.Next();
    ASSERT_TRUE(raw.has_value());
    EXPECT_EQ(*raw, (Bytes{0x81, 0x80, 'F', 'e', 'n', 'n', 'o', 0}));
    EXPECT_EQ(rig.client.Call({0x81}),
              (Bytes{0x81, '2', '0', '1', '8', '-', '0', '9', '-', '2', '0', 0}));
    EXPECT_EQ(rig.client.Call({0x7E}),
              (Bytes{0x7E, '2', '0', '1', '8', '-', '0', '9', '-', '2', '0', 0}));
    EXPECT_EQ(rig.client.Call({0x7F}), (Bytes{0x7F, 24, 0, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x00}));
    EXPECT_EQ(rig.client.Call({0x07}), (Bytes{0x07, 0}));
    EXPECT_EQ(rig.device.FramesIn(0x80), 1u);
    EXPECT_EQ(rig.device.FramesOut(0x7F), 1u);
    // Five frames: 0x80, 0x81, 0x7E, 0x7F and 0x07, each answered once.
    EXPECT_EQ(rig.server.FramesReceived(), 5u);
    EXPECT_EQ(rig.server.AnswerFramesSent(), 5u);
}

TEST(SimTcpServerTest, FullReadInSeventyChunksReproducesTheMemory) {
    SimConfig dev;
    DeviceImageBytes image{};
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = uint8_t(i * 131 + (i >> 8));
    dev.image = image;
    Connected rig({}, dev);

    DeviceImageBytes read{};
    // 69 chunks of 56 bytes plus a last one of 48 cover 3912 bytes.
    for (int i = 0; i < 70; ++i) {
        const int offset = 56 * i;
        const int n = i == 69 ? 48 : 56;
        // Request is 0x30, offset high, offset low, count; the answer repeats that header before
        // the data, hence 4 + n bytes.
        Bytes a = rig.client.Call({0x30, uint8_t(offset >> 8), uint8_t(offset), uint8_t(n)});
        ASSERT_EQ(a.size(), 4u + size_t(n)) << "chunk " << i;
        // For example, chunk 5 asks for offset 280, sent as 0x01 0x18.
        ASSERT_EQ(a[1] * 256 + a[2], offset);
        ASSERT_EQ(a[3], n);
        std::copy(a.begin() + 4, a.end(), read.begin() + offset);
    }
    EXPECT_EQ(read, rig.device.Memory());
    EXPECT_EQ(read, image);
    EXPECT_EQ(rig.device.FramesIn(0x30), 70u);
    EXPECT_EQ(rig.client.ChecksumErrors(), 0u);
}

TEST(SimTcpServerTest, ParamWriteAndModeLoadOverTheWire) {
    Connected rig;
    const ParamEntry* row = FindParam(1, 14);
    const DeviceImageBytes factory = rig.device.Memory();

    // Store a change into M2, go back to factory content, then load M2 again.
    EXPECT_EQ(rig.client.Call({0x09, 0x00, 0x01, 0x0E, 0x01, 0x3E, 0x80, 0x00, 0x00}), Bytes{0x09});
    // Command 0x09 to module 0x01, index 0x0E, with a count of 1 and one word, matches
    // FindParam(1, 14); the word lands big-endian at the row's value offset.
    EXPECT_EQ(LoadBe32(&rig.device.Memory()[row->ValueOffset()]), 0x3E800000u);
    EXPECT_EQ(rig.client.Call({0x04, 1}), Bytes{0x04});
    EXPECT_EQ(rig.client.Call({0x06, 0}), Bytes{0x06});
    EXPECT_EQ(rig.device.Memory(), factory);
    EXPECT_EQ(rig.client.Call({0x05, 1}), Bytes{0x05});
    // Exactly one answer: a second 0x05 would start a second full read on the PC.
    rig.client.Drain(100);
    EXPECT_EQ(rig.client.Pending(), 0u);

    // Seven bytes from the record start: module, index, one more byte, then the value word at
    // a[7].
    Bytes a =
        rig.client.Call({0x30, uint8_t(row->recordOffset >> 8), uint8_t(row->recordOffset), 7});
    ASSERT_EQ(a.size(), 4u + 7u);
    EXPECT_EQ(a[4], 1);  // module
    EXPECT_EQ(a[5], 14); // index
    EXPECT_EQ(LoadBe32(&a[7]), 0x3E800000u);
    // After loading mode 1, 0x07 answers 1 where a fresh device answers 0.
    EXPECT_EQ(rig.client.Call({0x07}), (Bytes{0x07, 1}));
}

TEST(SimTcpServerTest, SendsHeartbeatsAndSwallowsTheirEchoes) {
    SimServerConfig cfg;
    cfg.heartbeatInterval = 50ms;
    Connected rig(cfg);
    rig.client.Drain(2000, 2);
    EXPECT_GE(rig.client.Heartbeats(), 2);

    // The echo, alone and glued to a frame, never reaches the device as data.
    ASSERT_TRUE(rig.client.SendRaw({'$', 'H', 'B', '$'}));
    // One write carrying echo, frame, echo, frame; together with the lone echo above, the server
    // should count three echoes.
    Bytes glued{'$', 'H', 'B', '$'};
    const Bytes frame = SimClient::Frame({0x07});
    glued.insert(glued.end(), frame.begin(), frame.end());
    glued.insert(glued.end(), {'$', 'H', 'B', '$'});
    glued.insert(glued.end(), frame.begin(), frame.end());
    ASSERT_TRUE(rig.client.SendRaw(glued));
    for (int i = 0; i < 2; ++i) {
        auto a = rig.client.Next();
        ASSERT_TRUE(a.has_value());
        // Both 0x07 frames are answered, read raw with their 0x81 prefix.
        EXPECT_EQ(*a, (Bytes{0x81, 0x07, 0x00}));
    }
    EXPECT_EQ(rig.server.HeartbeatEchoes(), 3u);
    EXPECT_EQ(rig.server.ChecksumErrors(), 0u);
}

TEST(SimTcpServerTest, SecondClientGetsBusyNoticeAndIsClosed) {
    Connected rig;
    SimClient second;
    ASSERT_TRUE(second.Connect(rig.server.Port()));
    // The PC sends its first query at once; the notice must survive that.
    second.Send({0x80});
    // The rejected client's 0x80 is never handed to the device, as the FramesIn check below
    // confirms.
    EXPECT_EQ(second.ReadRaw(kBusyTokenSize, 2000), Bytes(kBusyToken, kBusyToken + kBusyTokenSize));
    EXPECT_TRUE(second.WaitClosed(5000));
    EXPECT_EQ(rig.server.ConnectionsRejected(), 1u);
    EXPECT_EQ(rig.device.FramesIn(0x80), 0u);

    // The first client is still served, and once it has left a new one is accepted, even one
    // that connects at once (as a script running the command-line tool twice does).
    EXPECT_EQ(rig.client.Call({0x07}), (Bytes{0x07, 0}));
    // The first client leaves without waiting for an answer. The third connects straight after and
    // must be served, so accepted counts the first and third clients and not the rejected second.
    rig.client.Send({0x8A});
    rig.client.Close();
    SimClient third;
    ASSERT_TRUE(third.Connect(rig.server.Port()));
    EXPECT_EQ(third.Call({0x07}), (Bytes{0x07, 0}));
    EXPECT_EQ(rig.server.ConnectionsAccepted(), 2u);
}

TEST(SimTcpServerTest, BadCheckKnobSpoilsEveryNthAnswer) {
    SimServerConfig cfg;
    // Over six answers, the third and sixth are spoilt, leaving four good ones.
    cfg.badCheckEvery = 3;
    Connected rig(cfg);
    int good = 0;
    for (int i = 0; i < 6; ++i) {
        // Each answer arrives either whole or spoilt; wait for one of the two.
        const unsigned spoilt = rig.client.ChecksumErrors();
        ASSERT_TRUE(rig.client.Send({0x07}));
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (rig.client.ChecksumErrors() == spoilt &&
               std::chrono::steady_clock::now() < deadline) {
            if (rig.client.Next(20)) {
                ++good;
                break;
            }
        }
    }
    EXPECT_EQ(good, 4);
    EXPECT_EQ(rig.client.ChecksumErrors(), 2u);
    EXPECT_EQ(rig.server.BadChecksSent(), 2u);
}

TEST(SimTcpServerTest, DropAfterAnswersThenCloses) {
    SimServerConfig cfg;
    cfg.dropAfter = 3;
    Connected rig(cfg);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(rig.client.Call({0x07}), (Bytes{0x07, 0}));
    // The third answer, a read of 0x38 = 56 bytes, comes back as 4 + 56 = 60; then the server
    // closes without sending more.
    EXPECT_EQ(rig.client.Call({0x30, 0x00, 0x00, 0x38}).size(), 60u);
    EXPECT_TRUE(rig.client.WaitClosed(2000));
    EXPECT_EQ(rig.client.Pending(), 0u);
}

TEST(SimTcpServerTest, SilentAfterStopsAnswersAndHeartbeats) {
    SimServerConfig cfg;
    cfg.silentAfter = 2;
    cfg.heartbeatInterval = 40ms;
    Connected rig(cfg);
    EXPECT_EQ(rig.client.Call({0x07}), (Bytes{0x07, 0}));
    EXPECT_EQ(rig.client.Call({0x07}), (Bytes{0x07, 0}));
    // A parameter write after the silence changes nothing and gets no answer.
    const DeviceImageBytes before = rig.device.Memory();
    ASSERT_TRUE(rig.client.Send({0x09, 0x00, 0x01, 0x0E, 0x01, 0x3E, 0x80, 0x00, 0x00}));
    const int beats = rig.client.Heartbeats();
    // Waits up to 5 s until the server has counted the unanswered third frame, so the checks below
    // are not made too early.
    for (int i = 0; i < 500 && rig.server.FramesReceived() < 3; ++i)
        std::this_thread::sleep_for(10ms);
    rig.client.Drain(200);
    EXPECT_EQ(rig.client.Pending(), 0u);
    // Once the device is silent, heartbeats stop too, so the count stays where it was when the
    // write was sent.
    EXPECT_EQ(rig.client.Heartbeats(), beats);
    EXPECT_FALSE(rig.client.Closed());
    EXPECT_EQ(rig.device.Memory(), before);
    EXPECT_EQ(rig.server.FramesReceived(), 3u);
}

// The journal shows what reached the device, prefix first, also what a silent device ignores.
TEST(SimTcpServerTest, JournalHoldsEveryFrameWithItsPrefix) {
    SimServerConfig cfg;
    cfg.silentAfter = 2;
    Connected rig(cfg);
    EXPECT_EQ(rig.client.Call({0x07}), (Bytes{0x07, 0}));
    ASSERT_TRUE(rig.client.Send({0x01, 0x03, 0x00, 0x02, 0xFE}, kTcpPrefixZWave));
    ASSERT_TRUE(rig.client.Send({0x09, 0x00, 0x01, 0x0E, 0x01, 0x3E, 0x80, 0x00, 0x00}));
    for (int i = 0; i < 500 && rig.device.Journal().size() < 3; ++i)
        std::this_thread::sleep_for(10ms);
    const auto journal = rig.device.Journal();
    ASSERT_EQ(journal.size(), 3u);
    EXPECT_EQ(journal[0].bytes, (Bytes{0x81, 0x07}));
    // The Z-Wave frame is journalled behind prefix 0x80, and device frames behind 0x81; the write
    // after the silence is still recorded.
    EXPECT_EQ(journal[1].bytes, (Bytes{0x80, 0x01, 0x03, 0x00, 0x02, 0xFE}));
    EXPECT_EQ(journal[2].bytes,
              (Bytes{0x81, 0x09, 0x00, 0x01, 0x0E, 0x01, 0x3E, 0x80, 0x00, 0x00}));
}

TEST(SimTcpServerTest, AnswerDelayHoldsEachAnswer) {
    SimServerConfig cfg;
    cfg.answerDelay = 80ms;
    Connected rig(cfg);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(rig.client.Call({0x07}), (Bytes{0x07, 0}));
    // The bound sits a little below the 80 ms delay.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 75ms);
}

TEST(SimTcpServerTest, LearnedKeyComesUnpromptedAfterTheDelay) {
    SimConfig dev;
    dev.learnDelay = 30ms;
    Connected rig({}, dev);
    // Learning key 7 gets no immediate answer; the answer comes unprompted after learnDelay,
    // carrying type, key and learned code, and the key table is updated.
    ASSERT_TRUE(rig.client.Send({0x60, 7}));
    auto a = rig.client.Next(2000);
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(*a, (Bytes{0x81, 0x60, SimDevice::kLearnedRemoteType, 7, SimDevice::LearnedCode(7)}));
    EXPECT_EQ(rig.device.KeyTable()[7], SimDevice::LearnedCode(7));
}

TEST(SimTcpServerTest, ZWaveFramesAreAcknowledgedByTheModule) {
    Connected rig;
    ASSERT_TRUE(rig.client.Send({0x01, 0x03, 0x00, 0x02, 0xFE}, kTcpPrefixZWave));
    auto a = rig.client.Next();
    ASSERT_TRUE(a.has_value());
    // The module's acknowledgement comes back behind the 0x81 prefix as 0x12 0x01 0x06.
    EXPECT_EQ(*a, (Bytes{0x81, 0x12, 0x01, 0x06}));
    EXPECT_EQ(rig.device.ZWaveFramesIn(), 1u);
}

TEST(SimTcpServerTest, StopReturnsPromptlyWithAClientConnected) {
    SimServerConfig cfg;
    cfg.answerDelay = 10s; // an answer is pending when the server stops
    Connected rig(cfg);
    ASSERT_TRUE(rig.client.Send({0x07}));
    // Waits up to 500 ms for the frame to be received, so a 10 s answer is really pending when
    // Stop is called.
    for (int i = 0; i < 100 && rig.server.FramesReceived() == 0; ++i)
        std::this_thread::sleep_for(5ms);
    const auto start = std::chrono::steady_clock::now();
    rig.server.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s) << "far from the pending 10 s";
    EXPECT_FALSE(rig.server.Running());
    EXPECT_TRUE(rig.client.WaitClosed(5000));
    rig.server.Stop(); // again: quiet
}

TEST(SimTcpServerTest, StartReportsBindFailures) {
    Server first;
    ASSERT_EQ(first.Start(), 0);
    // Starting an already running server reports EALREADY instead of binding again.
    EXPECT_EQ(first.Start(), EALREADY);

    SimServerConfig same;
    same.port = first.server.Port();
    SimDevice device;
    SimTcpServer clash(device, same);
    // A second server on the first one's port gets EADDRINUSE.
    EXPECT_EQ(clash.Start(), EADDRINUSE);

    SimServerConfig bad;
    bad.bind = "localhost"; // not dotted decimal
    SimTcpServer named(device, bad);
    // Bind accepts only a dotted-decimal address; a host name yields EINVAL.
    EXPECT_EQ(named.Start(), EINVAL);
}

} // namespace
} // namespace fenno
