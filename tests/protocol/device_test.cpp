// A client Device against the simulated amplifier over real loopback TCP.
#include "link/memory_hid_backend.h"
#include "link/tcp_link.h"
#include "link/usb_link.h"
#include "protocol/bytes.h"
#include "protocol/device.h"
#include "sim/sim_device.h"
#include "sim/sim_hid_adapter.h"
#include "sim/sim_tcp_server.h"
#include "tests/protocol/sim_bench.h"
#include "tests/support/recording_event_sink.h"

#include <gtest/gtest.h>
#include <thread>

using namespace fenno;
using namespace std::chrono_literals;

namespace {

using test::Bench;
using test::Eventually;

// A matching device receives one of each identity and mode query, 70 chunk reads and two trailing
// reads: 77 frames in all. Afterwards the client image must equal the simulator memory.
TEST(DeviceSim, FullReadSendsExactlyTheReadSequenceAndCopiesTheMemory) {
    SimConfig cfg;
    ParamStore changed;
    // Two changed bytes make the image comparison meaningful, because a client that skipped the
    // read would still hold the factory image.
    changed.image[FindParam(1, 14)->ValueOffset()] = 0x3E; // differs from the factory image
    changed.image[EqRecordOffset(12, 4) + 3] = 0x42;
    cfg.image = changed.image;
    Bench b(cfg);
    ASSERT_EQ(b.Connect(), 1);
    ASSERT_EQ(b.device->Jobs().SynchronizeData(), SyncOutcome::Complete);

    struct Count {
        uint8_t cmd;
        uint64_t n;
    } expected[] = {{0x80, 1}, {0x7F, 1},  {0x81, 1}, {0x7E, 1},
                    {0x07, 1}, {0x30, 70}, {0x92, 1}, {0x62, 1}};
    // Frames reach the simulator asynchronously, so the test waits for the total before checking
    // the exact counts.
    ASSERT_TRUE(Eventually([&] { return b.sim.TotalFramesIn() >= 77; }));
    for (const Count& c : expected)
        EXPECT_EQ(b.sim.FramesIn(c.cmd), c.n) << std::hex << int(c.cmd);
    EXPECT_EQ(b.sim.TotalFramesIn(), 77u);
    EXPECT_EQ(b.device->Store().image, b.sim.Memory());
    EXPECT_EQ(b.device->Store().Host(1, 14),
              DeviceToHost(ValueKind::Hundredths, b.device->Store().Word(*FindParam(1, 14))));
    // After a complete read the queue is enabled and settingsChanged is clear.
    EXPECT_TRUE(b.device->Link().queueEnabled);
    EXPECT_FALSE(b.device->State().settingsChanged);
}

TEST(DeviceSim, OtherCommandSetGetsTheIdentityQueriesTwiceAndNoImageRead) {
    SimConfig cfg;
    // Command set 23 is refused. Each identity query goes out twice, and neither the mode query
    // nor the image read follows.
    cfg.identity.commandSet = 23;
    Bench b(cfg);
    ASSERT_EQ(b.Connect(), 1);
    EXPECT_EQ(b.device->Jobs().SynchronizeData(), SyncOutcome::VersionRefused);
    ASSERT_TRUE(Eventually([&] { return b.sim.FramesIn(0x7E) == 2; }));
    for (uint8_t cmd : {0x80, 0x7F, 0x81, 0x7E})
        EXPECT_EQ(b.sim.FramesIn(cmd), 2u) << int(cmd);
    EXPECT_EQ(b.sim.FramesIn(0x07), 0u);
    EXPECT_EQ(b.sim.FramesIn(0x30), 0u);
    EXPECT_EQ(b.device->State().Info().commandVersion, 23);
    EXPECT_FALSE(b.device->Link().queueEnabled); // stays off until the GUI drops the link
}

TEST(DeviceSim, ReadJobPostsSyncDoneAndRestartsThePoll) {
    Bench b;
    ASSERT_EQ(b.Connect(), 1);
    b.device->Jobs().StartReadJob();
    test::RecordingEventSink::Event done{};
    ASSERT_TRUE(b.sink.WaitFor(kEvSyncDone, 10s, &done));
    // w is 0 for a read job; the write-job test below expects 1.
    EXPECT_EQ(done.w, 0);
    EXPECT_TRUE(Eventually([&] { return b.device->Link().statusPoll.load(); }));
}

// Stores 20 into mode 2, changes the host value to 70, then sends a raw load of mode 2. The
// device's answer must start a re-read that brings 20 back.
TEST(DeviceSim, ModeLoadAnswerStartsAReRead) {
    Bench b;
    ASSERT_EQ(b.Connect(), 1);
    ASSERT_EQ(b.device->Jobs().SynchronizeData(), SyncOutcome::Complete);
    b.device->Cmd().SetParam(1, 15, 20);
    b.device->Cmd().SaveDeviceMode(2);
    // Draining the queue makes the save land before the next edit.
    ASSERT_TRUE(b.device->WaitQueueDrained(5s));
    b.device->Cmd().SetParam(1, 15, 70);
    b.device->Cmd().SendCommand({kCmdLoadMode, 2});
    ASSERT_TRUE(b.sink.WaitFor(kEvSyncDone, 10s));
    EXPECT_EQ(b.device->Store().Host(1, 15), 20);
    EXPECT_EQ(b.device->State().currentMode, 2);
}

TEST(DeviceSim, WriteJobSendsTheImageThenEndsTheWrite) {
    Bench b;
    ASSERT_EQ(b.Connect(), 1);
    // Two flipped bytes give the write something to carry. The simulator must end up with the
    // client image, written as 70 chunk frames and one end frame.
    b.device->Store().image[3000] ^= 0x5A;
    b.device->Store().image[10] ^= 0x11;
    b.device->Jobs().StartWriteJob();
    test::RecordingEventSink::Event done{};
    ASSERT_TRUE(b.sink.WaitFor(kEvSyncDone, 10s, &done));
    EXPECT_EQ(done.w, 1);
    ASSERT_TRUE(Eventually([&] { return b.sim.FramesIn(0x32) == 1; }));
    EXPECT_EQ(b.sim.FramesIn(0x31), 70u);
    EXPECT_EQ(b.sim.Memory(), b.device->Store().image);
}

TEST(DeviceSim, BurstOfSetParamsLeavesTheLastValueWithFewFrames) {
    SimServerConfig slow;
    slow.answerDelay = 300ms; // answers lag, so the whole burst piles up in the queue
    Bench b({}, slow);
    ASSERT_EQ(b.Connect(), 1);
    for (int v = 1; v <= 10; ++v)
        b.device->Cmd().SetParam(1, 14, v * 5);
    ASSERT_TRUE(b.device->WaitQueueDrained(5s));
    ASSERT_TRUE(Eventually([&] {
        int off = FindParamRecord(b.sim.Memory().data(), 1, 14);
        return LoadBe32(&b.sim.Memory()[off]) == HostToDevice(ValueKind::Hundredths, 50);
    }));
    // Ten edits of one row reach the device as at most three frames, and the last value, 50 (10 ×
    // 5), is the one stored.
    EXPECT_LE(b.sim.FramesIn(0x09), 3u);
}

TEST(DeviceSim, LinkLostMidReadKeepsTheHostValues) {
    SimConfig cfg;
    ParamStore changed;
    changed.image[FindParam(1, 15)->ValueOffset()] = 0x3E;
    cfg.image = changed.image;
    SimServerConfig drop;
    drop.dropAfter = 30; // inside the image chunks
    Bench b(cfg, drop);
    ASSERT_EQ(b.Connect(), 1);
    ParamStore factory;
    EXPECT_EQ(b.device->Jobs().SynchronizeData(), SyncOutcome::Interrupted);
    EXPECT_FALSE(b.device->IsConnected());
    // The interrupted read leaves the host values at factory, although the device held a changed
    // value.
    EXPECT_EQ(b.device->Store().host, factory.host);
}

TEST(DeviceSim, HeartbeatIsEchoed) {
    SimServerConfig fast;
    fast.heartbeatInterval = 50ms;
    Bench b({}, fast);
    ASSERT_EQ(b.Connect(), 1);
    // The server sends a heartbeat every 50 ms. At least two echoes must come back, and the link
    // must stay up.
    EXPECT_TRUE(Eventually([&] { return b.tcp->HeartbeatEchoes() >= 2; }));
    EXPECT_TRUE(b.device->IsConnected());
}

TEST(DeviceSim, SecondHostIsToldTheDeviceIsBusy) {
    Bench b;
    ASSERT_EQ(b.Connect(), 1);
    ASSERT_TRUE(Eventually([&] { return b.tcp->ClientConnected(); }));
    test::RecordingEventSink otherSink;
    Device other(&otherSink);
    // A second Device connecting to the same server gets a busy event while the first holds the
    // link.
    ASSERT_EQ(other.ConnectTcp("127.0.0.1", b.tcp->Port()), 1);
    EXPECT_TRUE(otherSink.WaitFor(kEvBusy, 3s));
    other.Disconnect(false);
}

TEST(DeviceSim, SilentDeviceIsDroppedByTheWatchdogOnce) {
    SimServerConfig silent;
    // The simulator stops answering after one frame and sends no heartbeat within the test's
    // window, so only the watchdog can drop the link.
    silent.silentAfter = 1;
    silent.heartbeatInterval = 10s;
    Bench b({}, silent);
    ASSERT_EQ(b.Connect(), 1);
    auto start = std::chrono::steady_clock::now();
    b.device->Cmd().SendCommand({kCmdModel});
    ASSERT_TRUE(b.sink.WaitFor(kEvTimeout, 8s));
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The timeout must land between 3 and 6 s after the unanswered command.
    EXPECT_GT(s, 3.0);
    EXPECT_LT(s, 6.0);
    EXPECT_FALSE(b.device->IsConnected());
    // Waiting longer shows the watchdog fires once, not on every tick.
    std::this_thread::sleep_for(300ms);
    int timeouts = 0;
    for (const auto& e : b.sink.Events())
        timeouts += e.id == kEvTimeout;
    EXPECT_EQ(timeouts, 1);
}

// The same device behind the in-memory HID backend: the USB link's real code paths.
struct UsbBench {
    UsbBench() {
        auto backend = std::make_unique<MemoryHidBackend>();
        hid = backend.get();
        hid->AddDevice(0x2010, 0x1032); // another product of the maker: never opened
        device = std::make_unique<Device>(&sink, std::move(backend));
        adapter = std::make_unique<SimHidAdapter>(sim, *hid);
        // Attach plugs the simulator into the backend and returns its path, which IsDevicePath
        // must recognise.
        path = adapter->Attach();
    }
    ~UsbBench() {
        adapter.reset(); // before the device, which owns the backend it is plugged into
        device.reset();
    }
    test::RecordingEventSink sink;
    SimDevice sim;
    MemoryHidBackend* hid = nullptr;
    std::unique_ptr<Device> device;
    std::unique_ptr<SimHidAdapter> adapter;
    std::string path;
};

TEST(DeviceUsb, FullReadAndEditsOverHid) {
    UsbBench b;
    ASSERT_EQ(b.device->OpenUsb(), 1);
    EXPECT_TRUE(b.device->Usb().IsDevicePath(b.path));
    ASSERT_EQ(b.device->Jobs().SynchronizeData(), SyncOutcome::Complete);
    EXPECT_EQ(b.device->Store().image, b.sim.Memory());
    EXPECT_EQ(b.sim.FramesIn(0x30), 70u);

    b.device->Cmd().SetParam(1, 14, 40);
    b.device->Cmd().SetEqBand(7, 2, 1, 130, 3.5f, 2.0f);
    // Edits travel through the queue, so the test waits until byte 3 of band 2's record in block 7
    // reaches 130.
    ASSERT_TRUE(Eventually([&] { return b.sim.Memory()[EqRecordOffset(7, 2) + 3] == 130; }));
    int off = FindParamRecord(b.sim.Memory().data(), 1, 14);
    EXPECT_EQ(LoadBe32(&b.sim.Memory()[off]), HostToDevice(ValueKind::Hundredths, 40));
}

TEST(DeviceUsb, UnpluggedCableEndsWritesAtOnce) {
    UsbBench b;
    ASSERT_EQ(b.device->OpenUsb(), 1);
    b.adapter->Detach();
    ASSERT_TRUE(Eventually([&] { return b.device->Link().readThreadEnd.load(); }));
    auto t0 = std::chrono::steady_clock::now();
    // After the detach, a send fails at once with 0.
    EXPECT_EQ(b.device->Cmd().SendCommand({kCmdGetMode}), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 1900ms) << "not after the 2 s reply wait";
    EXPECT_EQ(b.device->Usb().UsbRemoved(), 1);
    EXPECT_FALSE(b.device->IsConnected());
}

} // namespace
