/*
 * Tests the TCP device link and its write queue against a loopback peer that plays the device.
 * NetWriteQueue merges payloads by a key built from their first bytes, so a burst collapses to one
 * entry that holds the newest value. TcpLink drains that queue one frame per device answer, and
 * falls back to sending after about 2 s of silence. The connection tests cover refused and
 * unparsable addresses, heartbeat echo, the busy notice, disconnect with a bye frame, peer close,
 * closing from the dispatcher, destruction while connected and the silence timeout. A
 * LinkRecorder, wired in through the hooks, records dispatched payloads and events.
 */
#include "link/tcp_link.h"
#include "tests/link/link_recorder.h"
#include "tests/link/loopback_peer.h"

#include <atomic>
#include <cerrno>
#include <gtest/gtest.h>
#include <thread>

namespace fenno {
namespace {

using Bytes = std::vector<uint8_t>;
using test::LinkRecorder;
using test::LoopbackPeer;

// Sizes the buffer for the payload plus the framing overhead, then trims it to the length
// EncodeLinkFrame returns; for example, 81 80 becomes the five bytes 55 03 81 80 FD.
Bytes Frame(const Bytes& payload) {
    Bytes out(payload.size() + kFrameOverhead);
    out.resize(EncodeLinkFrame(payload.data(), payload.size(), out.data(), out.size()));
    return out;
}

// a is taken by value, so the joined bytes come back without changing the caller's vector.
Bytes Cat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A dispatched TCP payload is reported with L bytes; the last one is the check.
Bytes PayloadOf(const Bytes& recorded) {
    return Bytes(recorded.begin(), recorded.end() - 1);
}

// Each case lists puts in order and the entries expected afterwards. A put whose key is already
// queued replaces that entry's payload in place, so the entry keeps its first position.
TEST(NetWriteQueue, KeysAndReplacement) {
    struct Put {
        Bytes payload;
    };
    struct Case {
        const char* fault;
        std::vector<Bytes> puts;
        std::vector<Bytes> expected; // queued payloads in order
    };
    // The parameter index sits at byte 4, inside the key, and the value at byte 7, outside it, so
    // a new value replaces the old one.
    auto param = [](uint8_t index, uint8_t value) {
        return Bytes{0x81, 0x09, 0x00, 0x01, index, 0x01, 0x3F, value, 0x00, 0x00};
    };
    // The node sits at byte 5, outside the key, so sends to different nodes replace each other.
    auto zwaveSend = [](uint8_t node, uint8_t cmd) {
        return Bytes{0x80, 0x01, 0x09, 0x00, 0x13, node, 0x03, 0x20, 0x01, cmd};
    };
    const std::vector<Case> cases = {
        {"a burst for one parameter must leave one entry, newest value, first position",
         {param(4, 1), param(5, 9), param(4, 2), param(4, 3), param(4, 4), param(4, 5), param(4, 6),
          param(4, 7), param(4, 8), param(4, 9), param(4, 10)},
         {param(4, 10), param(5, 9)}},
        {"different parameters are separate entries",
         {param(4, 1), param(5, 1)},
         {param(4, 1), param(5, 1)}},
        {"Z-Wave send-data of equal length for different nodes share a key",
         {zwaveSend(2, 0xFF), zwaveSend(3, 0x00)},
         {zwaveSend(3, 0x00)}},
        {"short payloads are keyed zero-filled, and differ from longer ones",
         {{0x81, 0x80}, {0x81, 0x80, 0x00, 0x00, 0x00, 0x07}, {0x81, 0x80}},
         {{0x81, 0x80}}},
        {"the key is five bytes: a change in byte 5 replaces",
         {{0x81, 0x0B, 0x00, 0x10, 0x20, 0x01}, {0x81, 0x0B, 0x00, 0x10, 0x20, 0x02}},
         {{0x81, 0x0B, 0x00, 0x10, 0x20, 0x02}}},
    };
    for (const auto& c : cases) {
        NetWriteQueue q;
        for (const auto& p : c.puts)
            EXPECT_TRUE(q.Put(p.data(), p.size())) << c.fault;
        std::vector<Bytes> got;
        for (const auto& e : q.Snapshot())
            got.emplace_back(e.payload.begin(), e.payload.begin() + e.length);
        EXPECT_EQ(got, c.expected) << c.fault;
    }
}

TEST(NetWriteQueue, KeyLayoutLimitsAndPop) {
    const Bytes p = {0x81, 0x09, 0x00, 0x01, 0x0E, 0x01, 0x3E};
    EXPECT_EQ(MakeNetQueueKey(p.data(), p.size()),
              (NetQueueKey{0x81, 0x09, 0x00, 0x01, 0x0E, 0x00}));
    NetWriteQueue q;
    // Payloads of 1 up to kNetQueuePayloadMax bytes are accepted; one byte more, or zero bytes, is
    // refused.
    Bytes tooLong(kNetQueuePayloadMax + 1, 0x81);
    EXPECT_FALSE(q.Put(tooLong.data(), tooLong.size()));
    EXPECT_FALSE(q.Put(p.data(), 0));
    Bytes longest(kNetQueuePayloadMax, 0x81);
    EXPECT_TRUE(q.Put(longest.data(), longest.size()));
    EXPECT_TRUE(q.Put(p.data(), p.size()));
    NetQueueEntry e;
    // PopFront returns entries in put order and returns false once the queue is empty.
    ASSERT_TRUE(q.PopFront(e));
    EXPECT_EQ(e.length, kNetQueuePayloadMax);
    ASSERT_TRUE(q.PopFront(e));
    EXPECT_EQ(Bytes(e.payload.begin(), e.payload.begin() + e.length), p);
    EXPECT_FALSE(q.PopFront(e));
}

// The link is declared last, so it is built after the state, recorder and peer it uses and
// destroyed before them.
class TcpLinkTest : public ::testing::Test {
  protected:
    void SetUp() override {
        link.SetHooks(rec.Hooks());
        link.SetAddress("127.0.0.1");
        link.SetPort(peer.Port());
    }
    void Connect() {
        // NetConnect returns 1 on success and an errno value on failure, as the connect-failure
        // test shows.
        ASSERT_EQ(link.NetConnect(), 1);
        ASSERT_TRUE(peer.Accept());
        EXPECT_TRUE(state.connected);
    }

    LinkState state;
    LinkRecorder rec;
    LoopbackPeer peer;
    TcpLink link{state};
};

TEST_F(TcpLinkTest, DefaultsAndConnectFailures) {
    TcpLink fresh(state);
    EXPECT_EQ(fresh.Address(), "192.168.1.123");
    EXPECT_EQ(fresh.Port(), 30303);

    // A bound socket that does not listen refuses connections and keeps its port ours.
    const int holder = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    socklen_t len = sizeof addr;
    ::getsockname(holder, reinterpret_cast<sockaddr*>(&addr), &len);
    link.SetPort(ntohs(addr.sin_port));
    EXPECT_EQ(link.NetConnect(), ECONNREFUSED);
    EXPECT_EQ(ECONNREFUSED, 111);
    ::close(holder);
    EXPECT_FALSE(state.connected);
    // A failed connect leaves no link threads behind.
    EXPECT_FALSE(link.HasThreads());

    link.SetAddress("not-an-address");
    // An address that does not parse makes NetConnect return EINVAL.
    EXPECT_EQ(link.NetConnect(), EINVAL);
}

TEST_F(TcpLinkTest, HeartbeatIsEchoedExactly) {
    Connect();
    ASSERT_TRUE(peer.Send("$HB$"));
    EXPECT_EQ(peer.Read(4, 5000), Bytes({'$', 'H', 'B', '$'}));
    // Any further bytes within 100 ms would mean the heartbeat was echoed twice.
    EXPECT_TRUE(peer.ReadQuiet(100).empty()) << "echoed exactly once";
    EXPECT_TRUE(rec.Payloads().empty());

    // Heartbeat and a frame in one chunk: echo, then the frame is dispatched.
    ASSERT_TRUE(peer.Send(Cat({'$', 'H', 'B', '$'}, Frame({0x81, 0x09}))));
    ASSERT_TRUE(rec.WaitPayloads(1));
    EXPECT_EQ(PayloadOf(rec.Payloads()[0]), (Bytes{0x81, 0x09}));
    // The echo arrives even though the heartbeat shared its chunk with a frame.
    EXPECT_EQ(peer.ReadQuiet(200), Bytes({'$', 'H', 'B', '$'}));
}

TEST_F(TcpLinkTest, BusyNoticePostsOnceAndIsNotParsed) {
    Connect();
    const std::string busy = "ISCONNECTED";
    ASSERT_TRUE(peer.Send(Cat(Bytes(busy.begin(), busy.end()), Frame({0x81, 0x09}))));
    ASSERT_TRUE(rec.WaitEvent(kLinkEvBusy));
    // A frame sent afterwards is dispatched alone: the busy chunk left nothing behind.
    ASSERT_TRUE(peer.Send(Frame({0x81, 0x0E})));
    ASSERT_TRUE(rec.WaitPayloads(1));
    EXPECT_EQ(rec.Payloads().size(), 1u);
    EXPECT_EQ(PayloadOf(rec.Payloads()[0]), (Bytes{0x81, 0x0E}));
    EXPECT_EQ(rec.Count(kLinkEvBusy), 1);
    // The busy notice is only reported; it does not close the link.
    EXPECT_TRUE(link.IsUp()) << "the link stays up after a busy notice";
}

TEST_F(TcpLinkTest, QueuedBurstSendsNewestValueOncePerAnswer) {
    Connect();
    auto param = [](uint8_t index, uint8_t value) {
        return Bytes{0x81, 0x09, 0x00, 0x01, index, 0x01, 0x3F, value, 0x00, 0x00};
    };
    // A lead command goes out at once; the silent device then holds the write thread back.
    const Bytes lead = {0x81, 0x80};
    // The lead goes out at once and SendPayload returns 0. Later payloads stay queued until an
    // answer arrives or the 2 s fallback fires.
    EXPECT_EQ(link.SendPayload(lead.data(), lead.size(), true), 0);
    ASSERT_EQ(peer.Read(5, 1000), Frame(lead));
    EXPECT_EQ(link.SendPayload(param(14, 0).data(), 10, true), 0);
    EXPECT_EQ(link.SendPayload(param(15, 7).data(), 10, true), 0);
    for (uint8_t v = 1; v <= 9; ++v)
        link.SendPayload(param(14, v).data(), 10, true);
    // Parameter 14's burst collapsed into one entry holding value 9 at byte 7, still ahead of
    // parameter 15.
    ASSERT_EQ(link.WriteQueue().Size(), 2u);
    EXPECT_EQ(link.WriteQueue().Snapshot()[0].payload[7], 9);

    // The write thread gives up waiting 2 s after the lead and sends the first entry.
    const Bytes first = Frame(param(14, 9));
    EXPECT_EQ(peer.Read(first.size(), 5000), first);
    // No second frame goes out before the device answers.
    EXPECT_TRUE(peer.ReadQuiet(300).empty()) << "one frame per answer";
    ASSERT_TRUE(peer.Send(Frame({0x81, 0x09})));
    const Bytes second = Frame(param(15, 7));
    // Well before the next 2 s fallback.
    EXPECT_EQ(peer.Read(second.size(), 1500), second) << "an answer releases the next entry";
}

TEST_F(TcpLinkTest, QueueDisabledSendsDirectly) {
    Connect();
    state.queueEnabled = false;
    const Bytes p = {0x81, 0x80};
    // With the queue off, SendPayload writes the frame itself and returns the bytes written: 5 for
    // a 2-byte payload.
    EXPECT_EQ(link.SendPayload(p.data(), p.size(), false), 5);
    EXPECT_EQ(peer.Read(5, 1000), (Bytes{0x55, 0x03, 0x81, 0x80, 0xFD}));
    // Expecting a reply does not delay the first send, because the reply event starts signalled.
    EXPECT_EQ(link.SendPayload(p.data(), p.size(), true), 5) << "reply event starts signalled";
    EXPECT_EQ(peer.Read(5, 1000), (Bytes{0x55, 0x03, 0x81, 0x80, 0xFD}));
    EXPECT_EQ(link.WriteQueue().Size(), 0u);
}

TEST_F(TcpLinkTest, DisconnectSendsByeAndJoinsEveryThread) {
    Connect();
    link.NetDisconnect(true);
    EXPECT_FALSE(state.connected);
    EXPECT_FALSE(link.HasThreads());
    EXPECT_EQ(rec.StatusClears(), 1);
    // The bye frame carries payload 81 8A and goes out before the socket closes.
    EXPECT_EQ(peer.ReadQuiet(300), Frame({0x81, 0x8A}));
    EXPECT_TRUE(peer.SeesClose(500));
    // The link is already down, so this call clears no status.
    link.NetDisconnect(true); // not connected: nothing
    EXPECT_EQ(rec.StatusClears(), 1);
    EXPECT_EQ(link.SendPayload(Bytes{0x81, 0x80}.data(), 2, true), 0) << "down: nothing sent";
}

TEST_F(TcpLinkTest, PeerCloseDropsQuietlyAndTheLinkCanReconnect) {
    Connect();
    // statusPoll is set so the test can see the drop clear it.
    state.statusPoll = true;
    peer.CloseClient();
    ASSERT_TRUE(rec.WaitStatusClears(1));
    EXPECT_FALSE(link.IsUp());
    EXPECT_FALSE(state.connected);
    EXPECT_FALSE(state.statusPoll);
    EXPECT_TRUE(state.readThreadEnd);
    // A peer close is not reported as a timeout.
    EXPECT_EQ(rec.Count(kLinkEvTimeout), 0);
    // NetDisconnect(false) reaps threads that have already ended, and afterwards none remain.
    link.NetDisconnect(false); // reaps the threads that ended on their own
    EXPECT_FALSE(link.HasThreads());

    Connect();
    ASSERT_TRUE(peer.Send(Frame({0x81, 0x05, 0x01})));
    ASSERT_TRUE(rec.WaitPayloads(1));
}

TEST_F(TcpLinkTest, DispatcherMayCloseTheLinkFromTheReceiveThread) {
    LinkHooks h = rec.Hooks();
    auto record = h.onPayload;
    h.onPayload = [this, record](const uint8_t* p, size_t L) {
        record(p, L);
        // This runs on the receive thread, so NetDisconnect closes the socket there; the later
        // call from the test thread reaps the thread.
        link.NetDisconnect(false); // must not join its own thread
    };
    link.SetHooks(h);
    Connect();
    ASSERT_TRUE(peer.Send(Frame({0x81, 0x09})));
    ASSERT_TRUE(rec.WaitPayloads(1));
    EXPECT_TRUE(peer.SeesClose(1000));
    link.NetDisconnect(false);
    EXPECT_FALSE(link.HasThreads());
}

TEST_F(TcpLinkTest, DestroyWhileConnectedJoins) {
    auto local = std::make_unique<TcpLink>(state);
    local->SetAddress("127.0.0.1");
    local->SetPort(peer.Port());
    ASSERT_EQ(local->NetConnect(), 1);
    ASSERT_TRUE(peer.Accept());
    // Destroying a connected link closes the connection, and the peer sees the close within 1 s.
    local.reset();
    EXPECT_TRUE(peer.SeesClose(1000));
}

TEST_F(TcpLinkTest, SilentDeviceIsDroppedAfterAboutThreePointSixSeconds) {
    Connect();
    const auto start = std::chrono::steady_clock::now();
    // The peer sends nothing, so the link drops itself; the bounds of 3.4 s to 6 s bracket the
    // expected drop at about 3.6 s.
    ASSERT_TRUE(rec.WaitEvent(kLinkEvTimeout, 8000));
    const double s =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GT(s, 3.4);
    EXPECT_LT(s, 6.0);
    EXPECT_FALSE(state.connected);
    EXPECT_TRUE(peer.SeesClose(3000));
    // Waiting 300 ms more confirms the timeout event is posted only once.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(rec.Count(kLinkEvTimeout), 1);
    link.NetDisconnect(false);
    EXPECT_FALSE(link.HasThreads());
}

} // namespace
} // namespace fenno
