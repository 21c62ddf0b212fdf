// HomeControl against a recording transport: wire bytes, module answers, plug memory, scenes.
#include "home_test_support.h"
#include "protocol/home_control.h"

#include <functional>
#include <gtest/gtest.h>
#include <mutex>

using namespace fenno;
using namespace fenno::test;
using namespace std::chrono_literals;

namespace {

// Keeps every payload; safe when the receiver's acknowledgements come from another thread.
class LockedTransport : public Transport {
  public:
    // The network flag is all that tells the two wire forms apart: Rig::Receive pads incoming
    // payloads only when it is false, and the expected payloads below show USB sends framed as
    // 0x12 plus a length and TCP sends framed as 0x80 or 0x81.
    explicit LockedTransport(bool network) : m_network(network) {}
    bool IsNetwork() const override { return m_network; }
    // Copies the bytes and the wait flag while holding the lock, and always reports the full
    // length as sent, so no test here drives HomeControl through a failed send.
    int SendPayload(const uint8_t* payload, size_t length, bool wait) override {
        std::lock_guard lock(m_mutex);
        sent.emplace_back(payload, payload + length);
        waits.push_back(wait);
        return int(length);
    }
    // Takes the lock so a test thread can poll the count while a scene run on another thread is
    // still sending.
    size_t Count() const {
        std::lock_guard lock(m_mutex);
        return sent.size();
    }
    // Returns a copy made under the lock, so the caller never iterates the vector while another
    // thread appends to it.
    std::vector<Bytes> Sent() const {
        std::lock_guard lock(m_mutex);
        return sent;
    }
    // Read directly only while no other thread sends.
    std::vector<Bytes> sent;
    // Parallel to sent: waits[i] is the wait flag passed with sent[i], and Clear empties both
    // together to keep them aligned.
    std::vector<bool> waits;

  private:
    bool m_network;
    mutable std::mutex m_mutex;
};

// Members are built in declaration order, and the later ones take the earlier ones by reference
// (cmd uses store and state, jobs uses cmd, home uses jobs), so reordering the fields would hand
// constructors objects that are not built yet.
struct Rig {
    explicit Rig(bool network = false) : transport(network) {
        cmd.SetTransport(&transport);
        home.SetAckPause(0ms);
        // Every rig starts with the link up; the tests that need the down case set connected to
        // false after construction.
        link.connected = true;
    }
    // A module frame as the link hands it to the receiver.
    void Receive(const Bytes& frame, bool usbPadding = true, uint8_t fill = 0) {
        // USB payloads get padding after the frame, filled with the given byte, and network
        // payloads never do; the node list tests pass 0xFF so that stray padding bits would show
        // up as extra nodes.
        Bytes p = ModulePayload(frame, !transport.IsNetwork() && usbPadding, fill);
        home.ProcessZwaveMsg(p.data(), p.size());
    }
    void Request(const Bytes& data) { Receive(ModuleFrame(kZWaveTypeRequest, data)); }
    void NodeList(std::initializer_list<uint8_t> bitmap) {
        // The length byte is the number of bitmap bytes given. Bit k of byte i marks node 8*i+k+1,
        // so {0x11} is nodes 1 and 5, {0x05} is nodes 1 and 3, and {0x13, 0x00, 0x01} is nodes 1,
        // 2, 5 and 17.
        Bytes d{kZwNodeList, 5, 8, uint8_t(bitmap.size())};
        d.insert(d.end(), bitmap);
        Receive(ModuleFrame(kZWaveTypeResponse, d));
    }
    // Drops what was recorded so far, such as the acknowledgement HomeControl sends for the node
    // list frame, so later checks see only the call under test. It reads the vectors directly, so
    // it is only for single-threaded moments.
    void Clear() {
        transport.sent.clear();
        transport.waits.clear();
    }
    // Scans every slot, node 0 included, and checks that a present entry holds its own node id
    // rather than just 1; node 0 must therefore read zero.
    std::vector<int> Present() const {
        std::vector<int> out;
        NodeTable t = home.Nodes();
        for (int n = 0; n < kZWaveNodeCount; ++n)
            if (t[size_t(n)].present) {
                EXPECT_EQ(t[size_t(n)].present, n) << "present byte must be the node id";
                out.push_back(n);
            }
        return out;
    }

    ParamStore store;
    DeviceState state;
    LinkState link;
    LockedTransport transport;
    Commands cmd{store, state};
    RecordingEventSink sink;
    SyncLedger ledger;
    SyncJobs jobs{store, state, link, cmd, ledger, &sink};
    HomeControl home{cmd, link, state, jobs, &sink};
};

Bytes Frame(Bytes data) {
    return ModuleFrame(kZWaveTypeRequest, data);
}

// USB form: 0x12, the frame length, then the frame. The node list request frame 01 03 00 02 FE is
// 5 bytes, so it goes out as 12 05 01 03 00 02 FE.
Bytes UsbEnvelope(const Bytes& data) {
    Bytes f = Frame(data);
    Bytes p{0x12, uint8_t(f.size())};
    p.insert(p.end(), f.begin(), f.end());
    return p;
}

// TCP form: 0x80 and the frame, with no length byte.
Bytes TcpEnvelope(const Bytes& data) {
    Bytes f = Frame(data);
    Bytes p{0x80};
    p.insert(p.end(), f.begin(), f.end());
    return p;
}

// The payloads must match exactly, in order, and wait must hold for every recorded send; when
// nothing is sent, the wait check has nothing to test.
struct WireCase {
    const char* name;
    bool network;
    std::function<void(HomeControl&)> call;
    std::vector<Bytes> payloads;
    bool wait;
};

TEST(HomeControlWire, Payloads) {
    // The 0x63 header followed by 30 bytes of k*3; only the bytes after the header go into the key
    // table, and the TCP expectation is 0x81 followed by all of them.
    Bytes table{0x63};
    for (int k = 0; k < 30; ++k)
        table.push_back(uint8_t(k * 3));
    Bytes tcpTable{0x81};
    tcpTable.insert(tcpTable.end(), table.begin(), table.end());
    // A 28-byte plug record whose first byte is 2. The matching write is 0x13, address 0x008C (140
    // = 28*5, node 5's record), length 0x1C (28), then the record.
    Bytes record(28, 0);
    record[0] = 2;
    Bytes write{0x13, 0x00, 0x8C, 0x1C};
    write.insert(write.end(), record.begin(), record.end());

    // The plug memory write cases: over TCP the device command carries a 0x81 prefix. The refused
    // case starts at 6850, so its 28 bytes would run past 6860, where the last scene block (6524 +
    // 56*6) ends.
    const std::vector<WireCase> cases = {
        {"node list request over USB",
         false,
         [](HomeControl& h) { h.SendZWaveRequest({0x02}); },
         {{0x12, 0x05, 0x01, 0x03, 0x00, 0x02, 0xFE}},
         false},
        {"node list request over TCP: 0x80 and the bare frame",
         true,
         [](HomeControl& h) { h.SendZWaveRequest({0x02}); },
         {{0x80, 0x01, 0x03, 0x00, 0x02, 0xFE}},
         false},
        {"acknowledgement over USB",
         false,
         [](HomeControl& h) { h.SendZWaveAck(); },
         {{0x12, 0x01, 0x06}},
         false},
        {"acknowledgement over TCP",
         true,
         [](HomeControl& h) { h.SendZWaveAck(); },
         {{0x80, 0x06}},
         false},
        {"remove stop",
         false,
         [](HomeControl& h) { h.ZWaveRemoveStop(); },
         {UsbEnvelope({0x4B, 0x05})},
         false},
        {"add node is 4A 01 30",
         true,
         [](HomeControl& h) { h.ZWaveAddNode(); },
         {TcpEnvelope({0x4A, 0x01, 0x30})},
         false},
        {"add job starts with 4A 01 30",
         false,
         [](HomeControl& h) { h.SendZWaveJobStart(0x4A, 0, 0); },
         {UsbEnvelope({0x4A, 0x01, 0x30})},
         false},
        {"remove job starts with 4B 01 09",
         true,
         [](HomeControl& h) { h.SendZWaveJobStart(0x4B, 0, 0); },
         {TcpEnvelope({0x4B, 0x01, 0x09})},
         false},
        {"switch job without a node sends nothing",
         false,
         [](HomeControl& h) { h.SendZWaveJobStart(0x13, 0, 99); },
         {},
         false},
        {"cancelling an add",
         false,
         [](HomeControl& h) { h.SendZWaveJobCancel(0x4A); },
         {UsbEnvelope({0x4A, 0x05, 0x00})},
         false},
        {"cancelling a switch aborts the send, never a send to node 5",
         false,
         [](HomeControl& h) { h.SendZWaveJobCancel(0x13); },
         {UsbEnvelope({0x16})},
         false},
        {"other kinds cancel nothing",
         false,
         [](HomeControl& h) { h.SendZWaveJobCancel(0x02); },
         {},
         false},
        {"plug memory write is a device command",
         true,
         [&](HomeControl& h) { h.WritePlugMemory(28 * 5, record.data(), record.size()); },
         {[&] {
             Bytes t{0x81};
             t.insert(t.end(), write.begin(), write.end());
             return t;
         }()},
         true},
        {"plug memory past its end is refused",
         false,
         [&](HomeControl& h) { h.WritePlugMemory(6850, record.data(), 28); },
         {},
         true},
        {"remote key table",
         true,
         [&](HomeControl& h) {
             std::array<uint8_t, kRemoteKeyTableSize> t{};
             std::copy(table.begin() + 1, table.end(), t.begin());
             h.SetRemoteKeyTable(t);
             h.SendRemoteKeyTable();
         },
         {tcpTable},
         true},
    };
    for (const WireCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh rig for each case keeps one case's recordings and node table out of the next.
        Rig r(c.network);
        c.call(r.home);
        EXPECT_EQ(r.transport.sent, c.payloads);
        for (bool w : r.transport.waits)
            EXPECT_EQ(w, c.wait);
    }
}

TEST(HomeControlWire, RemoveStopReleasesAWaitingSender) {
    Rig r;
    // The reply event starts out signalled, so the first zero-time wait takes that signal. The
    // second wait then passes only if ZWaveRemoveStop signalled it again.
    ASSERT_TRUE(r.link.replyEvent.Wait(0ms)); // consume the start signal
    r.home.ZWaveRemoveStop();
    EXPECT_TRUE(r.link.replyEvent.Wait(0ms));
}

// The callback byte follows the value: 0x80 through 0xFE get 0x44, while 0x00 through 0x7F and
// 0xFF get 0x43. For example, 192 (0xC0) gets 0x44 and 0x7F gets 0x43. The stored node state takes
// the value as soon as the set is sent.
TEST(HomeControlSetNode, SendsBasicSetWithTheCallbackOfItsValueRange) {
    struct Case {
        uint8_t value;
        uint8_t callback;
    } cases[] = {{0xFF, 0x43}, {0x80, 0x44}, {0xFE, 0x44}, {0x7F, 0x43}, {0x00, 0x43}, {192, 0x44}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.value));
        Rig r;
        r.NodeList({0x11}); // nodes 1 and 5
        r.Clear();
        r.home.ZWaveSetNode(5, c.value);
        ASSERT_EQ(r.transport.sent.size(), 1u);
        EXPECT_EQ(r.transport.sent[0],
                  UsbEnvelope({0x13, 0x05, 0x03, 0x20, 0x01, c.value, 0x25, c.callback}));
        EXPECT_FALSE(r.transport.waits[0]);
        EXPECT_EQ(r.home.NodeState(5), c.value);
        EXPECT_FALSE(r.home.StepDone()); // done only when the module answers
    }
}

// Nodes 254 and 240 are step kinds rather than plugs. These cases prove that a zero-second delay,
// an absent node or an id past the table all finish the step at once, with nothing on the wire.
TEST(HomeControlSetNode, StepsThatSendNothing) {
    struct Case {
        const char* name;
        int node;
        uint8_t value;
    } cases[] = {{"HDMI step", 254, 7},
                 {"delay of 0 s", 240, 0},
                 {"absent node", 7, 99},
                 {"node id beyond the table", 250, 99}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig r;
        r.NodeList({0x11});
        r.Clear();
        r.home.ZWaveSetNode(c.node, c.value);
        EXPECT_TRUE(r.transport.sent.empty());
        EXPECT_TRUE(r.home.StepDone());
    }
}

// Node 240 with value 1 should block for about one second. The upper bound leaves room for
// scheduling without allowing a second full delay.
TEST(HomeControlSetNode, DelayStepWaitsItsSeconds) {
    Rig r;
    const auto start = std::chrono::steady_clock::now();
    r.home.ZWaveSetNode(240, 1);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, 950ms);
    EXPECT_LT(took, 1900ms);
    EXPECT_TRUE(r.transport.sent.empty());
    EXPECT_TRUE(r.home.StepDone());
}

// Only framed data gets an acknowledgement, even for an unknown function; the single-byte ACK 0x06
// and NAK 0x15 get none.
TEST(HomeControlReceive, AcknowledgesDataFramesOnly) {
    struct Case {
        const char* name;
        Bytes frame;
        size_t acks;
    } cases[] = {{"module acknowledgement", {0x06}, 0},
                 {"NAK", {0x15}, 0},
                 {"data frame", Frame({0x42, 0x02}), 1},
                 {"data frame of an unknown function", Frame({0x77, 0x01}), 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig r;
        r.Receive(c.frame);
        EXPECT_EQ(r.transport.sent.size(), c.acks);
        if (c.acks) {
            EXPECT_EQ(r.transport.sent[0], (Bytes{0x12, 0x01, 0x06}));
        }
    }
}

// A 0x42 request with 0x02 ends the current step and is posted with a zero parameter.
TEST(HomeControlReceive, ControllerResetDoneSetsStepDone) {
    Rig r;
    r.Request({0x42, 0x02});
    EXPECT_TRUE(r.home.StepDone());
    EXPECT_EQ(r.sink.EventsOf(kEvZWaveEvent),
              (std::vector<RecordingEventSink::Event>{{kEvZWaveEvent, 0x42, 0}}));
}

// Node ids run 1 to 232, so 29 bitmap bytes are all that may be read, and the 0xFF USB padding
// must never add nodes. In the short-frame case the length claims 29 bytes, but only 0x05 is
// carried, so only nodes 1 and 3 appear.
TEST(HomeControlNodeList, Bitmaps) {
    Bytes full(kNodeBitmapSize, 0xFF);
    std::vector<int> all;
    for (int n = 1; n <= 232; ++n)
        all.push_back(n);
    Bytes oversized(40, 0xFF); // bytes 29.. would name nodes 233..320
    struct Case {
        const char* name;
        Bytes bitmap;
        uint8_t claimedLength;
        std::vector<int> present;
    } cases[] = {
        {"byte 0 = 03 marks nodes 1 and 2", {0x03}, 1, {1, 2}},
        {"bit 7 of byte 1 is node 16", {0x01, 0x80}, 2, {1, 16}},
        {"last bit is node 232",
         [] {
             Bytes b(29, 0);
             b[28] = 0x80;
             return b;
         }(),
         29,
         {232}},
        {"all 29 bytes", full, 29, all},
        {"oversized bitmap is cut at node 232", oversized, 40, all},
        {"length past the frame reads only what the frame carries", {0x05}, 29, {1, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig r;
        Bytes d{kZwNodeList, 5, 8, c.claimedLength};
        d.insert(d.end(), c.bitmap.begin(), c.bitmap.end());
        // The USB report's bytes after the frame are 0xFF: none of them may count.
        r.Receive(ModuleFrame(kZWaveTypeResponse, d), true, 0xFF);
        EXPECT_EQ(r.Present(), c.present);
        EXPECT_EQ(r.home.Memory(), PlugMemory{}); // nothing written beside the node table
        EXPECT_TRUE(r.home.NodeListReceived());
        EXPECT_TRUE(r.sink.EventsOf(kEvZWaveEvent).empty());
    }
}

// Loading 0x1F and then 0x05 leaves nodes 1 and 3 rather than a union. Node 1 is missing from
// PlugNodes, so the controller node does not count as a plug.
TEST(HomeControlNodeList, NewListReplacesTheOldOne) {
    Rig r;
    r.NodeList({0x1F});
    r.NodeList({0x05});
    EXPECT_EQ(r.Present(), (std::vector<int>{1, 3}));
    EXPECT_EQ(r.home.PlugNodes(), (std::vector<int>{3}));
}

// A frame that ends before its length byte leaves the list from the earlier frame in place.
TEST(HomeControlNodeList, WithoutABitmapLengthNothingChanges) {
    Rig r;
    r.NodeList({0x03});
    r.Receive(ModuleFrame(kZWaveTypeResponse, {kZwNodeList, 5, 8}), true, 0xFF);
    EXPECT_EQ(r.Present(), (std::vector<int>{1, 2}));
}

TEST(HomeControlNodeList, GetNodeListWaitsForTheAnswer) {
    Rig r;
    // The module thread answers after 100 ms, while ZWaveGetNodeList is already blocked waiting
    // for it.
    std::thread module([&] {
        std::this_thread::sleep_for(100ms);
        r.NodeList({0x07});
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(r.home.ZWaveGetNodeList());
    // Returning well under 3 s shows the call wakes on the answer rather than running its poll to
    // the end.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s) << "not the whole 6 s poll";
    module.join();
    EXPECT_EQ(r.transport.Sent().front(), UsbEnvelope({0x02}));
}

TEST(HomeControlReports, NodeReportsAndSendDataCallbacks) {
    using E = RecordingEventSink::Event;
    // A node report is 0x04, status, node, command length, then command bytes; the stored state is
    // the last command byte, and the event parameter is node << 16 | value, e.g. 3 << 16 | 0x32. A
    // send-data callback is 0x13, callback id, then status.
    struct Case {
        const char* name;
        Bytes data;
        bool stepDone;
        bool plugChanged;
        std::vector<E> events;
        int node = 0;
        uint8_t state = 0;
    } cases[] = {
        {"basic report stores the last command byte",
         {0x04, 0x00, 3, 3, 0x20, 0x03, 0x32},
         true,
         true,
         {{kEvZWaveEvent, 0x04, 3 << 16 | 0x32}},
         3,
         0x32},
        {"key report from an infrared plug",
         {0x04, 0x00, 4, 3, 0x20, 0x03, 6},
         true,
         true,
         {{kEvZWaveEvent, 0x04, 4 << 16 | 6}},
         4,
         6},
        {"empty command carries no value", {0x04, 0x00, 3, 0}, false, false, {}},
        {"command length past the frame", {0x04, 0x00, 3, 9, 0x20, 0x03, 0x32}, false, false, {}},
        {"report from a node beyond 232", {0x04, 0x00, 240, 3, 0x20, 0x03, 0x32}, false, false, {}},
        {"switch callback, delivered",
         {0x13, 0x43, 0},
         true,
         false,
         {{kEvZWaveEvent, 0x13, 0x43 << 16}}},
        {"key callback, delivered: wait for the plug",
         {0x13, 0x44, 0},
         false,
         false,
         {{kEvZWaveEvent, 0x13, 0x44 << 16}}},
        {"callback, not acknowledged",
         {0x13, 0x44, 1},
         true,
         true,
         {{kEvZWaveEvent, 0x13, (0x44 << 16) + 1}}},
        {"callback with another status", {0x13, 0x43, 2}, false, false, {}},
        {"callback without status", {0x13, 0x43}, false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig r;
        r.Request(c.data);
        EXPECT_EQ(r.home.StepDone(), c.stepDone);
        EXPECT_EQ(r.home.PlugChanged(), c.plugChanged);
        EXPECT_EQ(r.sink.EventsOf(kEvZWaveEvent), c.events);
        if (c.node) {
            EXPECT_EQ(r.home.NodeState(c.node), c.state);
        }
    }
}

TEST(HomeControlReports, SendDataResponseIsNotACallback) {
    Rig r;
    // 01 04 01 13 01 E8: "queued"; its checksum sits where a callback has its status.
    r.Receive(ModuleFrame(kZWaveTypeResponse, {0x13, 0x01}));
    EXPECT_FALSE(r.home.StepDone());
    EXPECT_TRUE(r.sink.Events().empty());
}

TEST(HomeControlPairing, AddAndRemoveProgress) {
    using E = RecordingEventSink::Event;
    const PlugRecord tmpl = MakePlugRecord(kPlugDimmer, u"调压2");
    // Pairing frames are 0x4A or 0x4B, a session byte, status, node. Add statuses 1, 2 and 7 are
    // posted as they are, status 3 is not posted, and status 5 with a node adds that node. Remove
    // status 6 drops the node, and node 0 leaves the list unchanged.
    struct Case {
        const char* name;
        Bytes data;
        std::vector<E> events;
        std::vector<int> present; // nodes 1 and 3 are present before
    } cases[] = {
        {"add ready", {0x4A, 0x30, 1, 0, 0}, {{kEvZWaveEvent, 0x4A, 1}}, {1, 3}},
        {"add found", {0x4A, 0x30, 2, 0, 0}, {{kEvZWaveEvent, 0x4A, 2}}, {1, 3}},
        {"add adding slave is not shown", {0x4A, 0x30, 3, 7, 0}, {}, {1, 3}},
        {"add failed", {0x4A, 0x30, 7, 0, 0}, {{kEvZWaveEvent, 0x4A, 7}}, {1, 3}},
        {"node 7 added",
         {0x4A, 0x30, 5, 7, 3, 4, 16, 1},
         {{kEvZWaveEvent, 0x4A, 7 << 16 | 5}},
         {1, 3, 7}},
        {"added node beyond 232 is ignored", {0x4A, 0x30, 5, 250, 0}, {}, {1, 3}},
        {"added without a node id is ignored", {0x4A, 0x30, 5}, {}, {1, 3}},
        {"remove ready", {0x4B, 0x09, 1, 0, 0}, {{kEvZWaveEvent, 0x4B, 1}}, {1, 3}},
        {"node 3 removed", {0x4B, 0x09, 6, 3, 0}, {{kEvZWaveEvent, 0x4B, (3 << 16) + 6}}, {1}},
        {"node of no network removed", {0x4B, 0x09, 6, 0, 0}, {{kEvZWaveEvent, 0x4B, 6}}, {1, 3}},
        {"removed node beyond 232 is ignored", {0x4B, 0x09, 6, 233, 0}, {}, {1, 3}},
        {"remove failed", {0x4B, 0x09, 7, 0, 0}, {{kEvZWaveEvent, 0x4B, 7}}, {1, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig r;
        r.NodeList({0x05});
        r.home.SetNewPlugTemplate(tmpl);
        r.Request(c.data);
        EXPECT_EQ(r.sink.EventsOf(kEvZWaveEvent), c.events);
        EXPECT_EQ(r.Present(), c.present);
    }
}

TEST(HomeControlPairing, AddedNodeGetsTheTemplateAndIsWrittenAsIs) {
    Rig r;
    const PlugRecord tmpl = MakePlugRecord(kPlugDimmer, u"调压2");
    r.home.SetNewPlugTemplate(tmpl);
    // Status 5 for node 7 gives that node a copy of the template record.
    r.Request({0x4A, 0x30, 5, 7, 0});
    EXPECT_EQ(r.home.GetPlugRecord(7), tmpl);
    r.Clear();
    r.home.WritePlugRecord(7);
    // Over USB the device command has no prefix; 0xC4 is 196 = 28*7, node 7's record address.
    Bytes expected{0x13, 0x00, 0xC4, 0x1C};
    expected.insert(expected.end(), tmpl.begin(), tmpl.end());
    EXPECT_EQ(r.transport.sent, std::vector<Bytes>{expected});
}

TEST(HomeControlMemory, ReadAnswersGoToTheRecordThatHoldsTheAddress) {
    // A read answer is 0x81, 0x14, address high, address low, count, then data. The bytes land at
    // the start of the record holding the address: 143 falls in node 5's record at 140, 6523 in
    // node 232's at 6496, and 6530 in scene 0's at 6524. A node record takes at most 28 bytes.
    struct Case {
        const char* name;
        int address;
        int count;
        int start;  // where the bytes must land
        int stored; // how many of them
    } cases[] = {
        {"node record", 28 * 5, 28, 28 * 5, 28},
        {"inside a node record: from the record's start", 28 * 5 + 3, 10, 28 * 5, 10},
        {"a node record never spills into the next", 28 * 5, 56, 28 * 5, 28},
        {"last node record", 6523, 28, 28 * 232, 28},
        {"scene 0 holds 6530", 6530, 10, 6524, 10},
        {"whole scene 5", 6524 + 56 * 5, 56, 6524 + 56 * 5, 56},
        {"beyond the plug memory", 6860, 10, 0, 0},
        {"far beyond", 0xFFFF, 10, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig r;
        Bytes p{0x81, 0x14, uint8_t(c.address >> 8), uint8_t(c.address), uint8_t(c.count)};
        for (int i = 0; i < c.count; ++i)
            p.push_back(uint8_t(0xA0 + i));
        r.home.ZWaveReadMemFunc(p.data(), p.size());
        PlugMemory expected{};
        for (int i = 0; i < c.stored; ++i)
            expected[size_t(c.start + i)] = uint8_t(0xA0 + i);
        EXPECT_EQ(r.home.Memory(), expected);
    }
}

TEST(HomeControlMemory, CountPastThePayloadIsCut) {
    // Every scene is first filled with 0x5A, so a byte left unwritten stands out.
    Rig r;
    PlugMemory before{};
    std::fill(before.begin(), before.end(), 0x5A);
    for (int s = 0; s < kSceneCount; ++s) {
        SceneRecord rec;
        std::copy_n(before.begin() + SceneAddress(s), kSceneRecordSize, rec.begin());
        r.home.SetScene(s, rec);
    }
    // Says 56 bytes, carries 4: only those 4 may change.
    Bytes p{0x81, 0x14, 0x19, 0x7C, 56, 1, 2, 3, 4};
    r.home.ZWaveReadMemFunc(p.data(), p.size());
    SceneRecord s0 = r.home.GetScene(0);
    EXPECT_EQ((Bytes{s0[0], s0[1], s0[2], s0[3], s0[4]}), (Bytes{1, 2, 3, 4, 0x5A}));
}

TEST(HomeControlMemory, SetPlugRecordKeepsTheCarriedBytesAndCutsTheName) {
    Rig r;
    // A read answer for node 5's record (0x008C): type 9, then B1 B2 B3, with 0xEE filling the
    // rest of the 28 bytes.
    Bytes p{0x81, 0x14, 0x00, 0x8C, 28, 9, 0xB1, 0xB2, 0xB3};
    p.resize(5 + 28, 0xEE);
    r.home.ZWaveReadMemFunc(p.data(), p.size());
    r.Clear();
    const PlugRecord given = MakePlugRecord(kPlugSwitch, u"客厅的落地灯开关一二");
    PlugRecord withLongName = given;
    // A caller's record whose 12 units hold no terminating zero.
    for (int i = 0; i < kPlugNameUnits; ++i) {
        // The name occupies bytes 4 to 27 as twelve 16-bit units, low byte first; filling all
        // twelve leaves no terminating zero.
        withLongName[size_t(4 + 2 * i)] = uint8_t('A' + i);
        withLongName[size_t(5 + 2 * i)] = 0;
    }
    withLongName[1] = 0x77; // not taken from the caller
    r.home.SetPlugRecord(5, withLongName);
    const PlugRecord stored = r.home.GetPlugRecord(5);
    // The type byte comes from the caller, and bytes 1 to 3 keep what the module last sent. The
    // name is cut to 11 units, so the last unit (bytes 26 and 27) stays zero, and the write goes
    // out with wait set.
    EXPECT_EQ(stored[0], kPlugSwitch);
    EXPECT_EQ((Bytes{stored[1], stored[2], stored[3]}), (Bytes{0xB1, 0xB2, 0xB3}));
    EXPECT_EQ(PlugName(stored), u"ABCDEFGHIJK");
    EXPECT_EQ(stored[26], 0);
    EXPECT_EQ(stored[27], 0);
    Bytes expected{0x13, 0x00, 0x8C, 0x1C};
    expected.insert(expected.end(), stored.begin(), stored.end());
    EXPECT_EQ(r.transport.sent, std::vector<Bytes>{expected});
    EXPECT_TRUE(r.transport.waits[0]);
}

// A surrogate pair counts as two units. In "ABCDEFGHIJ" plus an emoji the pair would fill units 11
// and 12, so it is dropped whole and 10 units remain. With "ABCDEFGHI" the pair fills units 10 and
// 11 and stays.
TEST(PlugRecordName, CutsToElevenUnitsWithoutSplittingAPair) {
    struct Case {
        const char* name;
        std::u16string in;
        std::u16string out;
    } cases[] = {
        {"short", u"开关1", u"开关1"},
        {"exactly 12 keeps 11", u"ABCDEFGHIJKL", u"ABCDEFGHIJK"},
        {"a pair across the cut is dropped whole", u"ABCDEFGHIJ\U0001F600", u"ABCDEFGHIJ"},
        {"a pair before the cut stays", u"ABCDEFGHI\U0001F600Z", u"ABCDEFGHI\U0001F600"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PlugName(MakePlugRecord(1, c.in)), c.out);
    }
    EXPECT_EQ(Utf16ToUtf8(u"调压1\U0001F600"), "调压1\U0001F600");
    EXPECT_EQ(Utf8ToUtf16("调压1\U0001F600"), u"调压1\U0001F600");
    // Each byte of the cut-off sequence becomes one U+FFFD.
    EXPECT_EQ(Utf8ToUtf16("a\xE8\xB0"), u"a\uFFFD\uFFFD"); // cut-off sequence
}

// Each write is 0x13, the scene address, the length 56, then 56 zero bytes, 60 bytes in all. The
// blocks start at 6524 + 56*i for scenes 0 to 5, and the stored scene is zeroed as well.
TEST(HomeControlMemory, ClearScenesWritesSixEmptyBlocks) {
    Rig r;
    SceneRecord s{};
    s[0] = 2;
    s[1] = 99;
    r.home.SetScene(3, s);
    r.home.ClearScenes();
    EXPECT_EQ(r.home.GetScene(3), SceneRecord{});
    ASSERT_EQ(r.transport.sent.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        const int a = 6524 + 56 * i;
        Bytes expected{0x13, uint8_t(a >> 8), uint8_t(a), 56};
        expected.resize(60, 0);
        EXPECT_EQ(r.transport.sent[size_t(i)], expected) << i;
    }
}

TEST(HomeControlMemory, ReadAllAsksForPresentPlugsThenTheScenes) {
    Rig r(true);
    // Node 1 is left out as the controller, so reads go to nodes 2, 5 and 17 at 56 (0x38), 140
    // (0x8C) and 476 (0x01DC), each for 28 bytes. Then come the six 56-byte scene blocks.
    r.NodeList({0x13, 0x00, 0x01}); // nodes 1, 2, 5 and 17
    r.Clear();
    r.home.ZWAVE_ReadAll();
    std::vector<Bytes> expected = {{0x81, 0x14, 0x00, 0x38, 0x1C},
                                   {0x81, 0x14, 0x00, 0x8C, 0x1C},
                                   {0x81, 0x14, 0x01, 0xDC, 0x1C}};
    for (int s = 0; s < 6; ++s) {
        const int a = 6524 + 56 * s;
        expected.push_back({0x81, 0x14, uint8_t(a >> 8), uint8_t(a), 0x38});
    }
    EXPECT_EQ(r.transport.sent, expected);
}

// A scene is 28 pairs of node and value. Steps for absent nodes, an all-zero pair and the HDMI
// step all finish without waiting, so the whole run returns fast and sends nothing.
TEST(HomeControlScene, SkipsEmptyAndAbsentStepsAtOnce) {
    Rig r;
    r.NodeList({0x05}); // controller and node 3
    SceneRecord s{};
    SetSceneStep(s, 0, {7, 99});  // absent
    SetSceneStep(s, 2, {254, 1}); // HDMI, after an empty pair
    SetSceneStep(s, 27, {9, 0});  // absent, last pair
    r.home.SetScene(2, s);
    r.Clear();
    const auto start = std::chrono::steady_clock::now();
    r.home.ZWAVE_LoadMode(2);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s); // 3 × 20 ms pauses, no 6 s poll
    EXPECT_TRUE(r.transport.sent.empty());
}

// With the link down, step one (node 3) gets no answer, yet the run still sends step two. Node 4
// with value 0 gets callback 0x43.
TEST(HomeControlScene, UnansweredStepsAreGivenUpWhenTheLinkIsDown) {
    Rig r;
    r.NodeList({0x0D}); // nodes 1, 3, 4
    SceneRecord s{};
    SetSceneStep(s, 0, {3, 50});
    SetSceneStep(s, 1, {4, 0});
    r.home.SetScene(0, s);
    r.Clear();
    r.link.connected = false;
    const auto start = std::chrono::steady_clock::now();
    r.home.ZWAVE_LoadMode(0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s) << "no step polled its 6 s";
    ASSERT_EQ(r.transport.sent.size(), 2u); // the run went on with the next step
    EXPECT_EQ(r.transport.sent[1], UsbEnvelope({0x13, 4, 3, 0x20, 0x01, 0, 0x25, 0x43}));
}

TEST(HomeControlScene, EachStepWaitsForItsAnswer) {
    Rig r;
    r.NodeList({0x0D});
    SceneRecord s{};
    SetSceneStep(s, 0, {3, 50});
    SetSceneStep(s, 1, {4, 0});
    r.home.SetScene(1, s);
    r.Clear();
    std::thread run([&] { r.home.ZWAVE_LoadMode(1); });
    // The second request may only go out after the first one's callback.
    ASSERT_TRUE(Eventually([&] { return r.transport.Count() == 1; }));
    std::this_thread::sleep_for(150ms);
    EXPECT_EQ(r.transport.Count(), 1u);
    Bytes cb = ModulePayload(Frame({0x13, 0x43, 0}), true);
    // Value 50 is below 0x80, so 0x43 is the callback this step waits for. The same frame can
    // serve for step two, whose value 0 also maps to 0x43.
    r.home.ProcessZwaveMsg(cb.data(), cb.size()); // sends an ACK: counts as a payload
    // Three payloads are the first step, the acknowledgement of the callback, and the second step.
    ASSERT_TRUE(Eventually([&] { return r.transport.Count() == 3; }));
    // The second callback ends the last step, which is what lets run.join return.
    r.home.ProcessZwaveMsg(cb.data(), cb.size());
    run.join();
    EXPECT_EQ(r.transport.sent[2], UsbEnvelope({0x13, 4, 3, 0x20, 0x01, 0, 0x25, 0x43}));
}

// With no answer possible and an empty node list, the read job must end unsynced, post a single
// progress event with 8 and 0, and leave the link's queue enabled.
TEST(HomeControlJobs, ReadJobWithoutAnAnswerClearsSyncedAndPosts) {
    Rig r;
    r.link.connected = false; // nothing can answer; the job must not hang on it
    r.NodeList({});           // a stale empty list
    r.home.SynchronizeReadZWAVEThreadProc();
    EXPECT_FALSE(r.home.Synced());
    EXPECT_EQ(r.sink.EventsOf(kEvZWaveProgress),
              (std::vector<RecordingEventSink::Event>{{kEvZWaveProgress, 8, 0}}));
    EXPECT_TRUE(r.link.queueEnabled);
}

} // namespace
