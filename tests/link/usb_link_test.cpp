/*
 * Tests for the USB link run UsbLink over an in-memory HID backend. DeviceSide collects each
 * output report the backend hands to a device's handler. LinkRecorder's hooks collect the payloads
 * and status clears the link reports. The tests push input reports or inject open and read
 * failures to check opening, closing, the read thread and write pacing. The fixture installs the
 * recorder's hooks in SetUp, before any test opens the link. The last two tests check the
 * backend's bounded input queue, and that LinkManager routes a payload to USB or to a TCP peer
 * according to network mode.
 */
#include "link/hidapi_backend.h"
#include "link/link_manager.h"
#include "link/memory_hid_backend.h"
#include "link/usb_link.h"
#include "tests/link/link_recorder.h"
#include "tests/link/loopback_peer.h"

#include <future>
#include <gtest/gtest.h>
#include <thread>

namespace fenno {
namespace {

using Bytes = std::vector<uint8_t>;
using test::LinkRecorder;

// The device side: every output report it was given.
class DeviceSide {
  public:
    // Replaces any handler the path had. The handler may run on a thread other than the test's, so
    // each report is stored under the mutex and waiters are woken.
    void Attach(MemoryHidBackend& backend, const std::string& path) {
        backend.SetOutputHandler(path, [this](const uint8_t* r, size_t n) {
            std::lock_guard lock(m_mutex);
            m_reports.emplace_back(r, r + n);
            m_cv.notify_all();
        });
    }
    // Returns a copy taken under the lock, so the caller can inspect it while the link keeps
    // writing.
    std::vector<Bytes> Reports() {
        std::lock_guard lock(m_mutex);
        return m_reports;
    }
    // Waits until at least n reports have arrived and returns false if the timeout passes first.
    // The predicate form rechecks the count after a spurious wakeup.
    bool WaitReports(size_t n, int timeoutMs = 2000) {
        std::unique_lock lock(m_mutex);
        return m_cv.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                             [&] { return m_reports.size() >= n; });
    }

  private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<Bytes> m_reports;
};

// Builds a full kUsbReportSize report: the given leading bytes, then zeros.
Bytes Report(std::initializer_list<uint8_t> head) {
    Bytes r(kUsbReportSize, 0);
    std::copy(head.begin(), head.end(), r.begin());
    return r;
}

// Members are built in declaration order, so state and backend exist before link, which is given
// both. Link is also destroyed before them.
class UsbLinkTest : public ::testing::Test {
  protected:
    void SetUp() override { link.SetHooks(rec.Hooks()); }
    std::string AddAmplifier() {
        // The device side is attached as soon as the device exists, so no report written after
        // opening is missed.
        const std::string p = backend.AddDevice(kUsbVendorId, kUsbProductId);
        device.Attach(backend, p);
        return p;
    }

    LinkState state;
    MemoryHidBackend backend;
    LinkRecorder rec;
    DeviceSide device;
    UsbLink link{state, backend};
};

// Both IDs must match. The other product and the other vendor are never opened, and only the
// amplifier is left open.
TEST_F(UsbLinkTest, FindsTheAmplifierAmongOtherInterfaces) {
    const std::string other = backend.AddDevice(kUsbVendorId, 0x1032);
    const std::string mouse = backend.AddDevice(0x046D, kUsbProductId);
    const std::string amp = AddAmplifier();
    ASSERT_EQ(link.OpenLink(), 1);
    EXPECT_TRUE(state.connected);
    EXPECT_EQ(backend.OpenCount(other), 0) << "another product id";
    EXPECT_EQ(backend.OpenCount(mouse), 0) << "another vendor id";
    EXPECT_TRUE(backend.IsOpen(amp));
    EXPECT_TRUE(link.IsDevicePath(amp));
    // Upper-casing the path checks that IsDevicePath matches regardless of letter case.
    std::string upper = amp;
    for (auto& ch : upper)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    EXPECT_TRUE(link.IsDevicePath(upper)) << "paths compare without regard to case";
    EXPECT_EQ(link.OpenLink(), 0) << "a link is already up";
    link.UsbDisconnect(false);
    EXPECT_FALSE(backend.IsOpen(amp));
    EXPECT_FALSE(link.HasReadThread());
}

TEST_F(UsbLinkTest, OpenFailuresFallThroughToTheNextMatch) {
    EXPECT_EQ(link.OpenLink(), 0) << "no device at all";
    const std::string locked = AddAmplifier();
    // FailOpen makes opening this path fail with the permission-denied text. The error the link
    // keeps must then name the udev rules file and its directory.
    backend.FailOpen(locked, PermissionDeniedText(locked));
    EXPECT_EQ(link.OpenLink(), 0);
    EXPECT_NE(link.LastOpenError().find("70-fenno.rules"), std::string::npos);
    EXPECT_NE(link.LastOpenError().find("/usr/lib/udev/rules.d"), std::string::npos);
    EXPECT_FALSE(state.connected);
    EXPECT_FALSE(link.HasReadThread());

    // The locked interface still fails, so OpenLink has to move on to this second match.
    const std::string second = AddAmplifier();
    ASSERT_EQ(link.OpenLink(), 1);
    EXPECT_TRUE(link.IsDevicePath(second)) << "the first interface that opens wins";
}

TEST_F(UsbLinkTest, ReportsBothWays) {
    const std::string amp = AddAmplifier();
    ASSERT_EQ(link.OpenLink(), 1);

    Bytes payload(60);
    for (size_t i = 0; i < payload.size(); ++i)
        payload[i] = static_cast<uint8_t>(i + 1);
    payload.push_back(0xEE); // a 61st byte never goes out
    // Only 60 payload bytes fit after the leading 0x02. The device sees 0x02 followed by bytes 1
    // to 60, and the call returns 61, the full report size.
    EXPECT_EQ(link.WriteUsbDataNow(payload.data(), payload.size()), 61);
    ASSERT_TRUE(device.WaitReports(1));
    Bytes expected = {0x02};
    expected.insert(expected.end(), payload.begin(), payload.begin() + 60);
    EXPECT_EQ(device.Reports()[0], expected);

    // Input reports go to the dispatcher whole, 61 bytes with the report number.
    const Bytes in = Report({0x02, 0x0E, 0x11, 0x22});
    backend.PushInput(amp, in.data(), in.size());
    // A two-byte input must still reach the dispatcher as a full report, with the remaining bytes
    // zero.
    const Bytes shortIn = {0x02, 0x09};
    backend.PushInput(amp, shortIn.data(), shortIn.size());
    ASSERT_TRUE(rec.WaitPayloads(2));
    EXPECT_EQ(rec.Payloads()[0], in);
    EXPECT_EQ(rec.Payloads()[1], Report({0x02, 0x09})) << "a short read is zero-filled";
}

TEST_F(UsbLinkTest, WriteWaitsForTheAnswerToThePreviousOne) {
    const std::string amp = AddAmplifier();
    LinkHooks h = rec.Hooks();
    auto record = h.onPayload;
    // Wraps the recorder's payload hook so each delivered payload also signals replyEvent.
    h.onPayload = [this, record](const uint8_t* p, size_t L) {
        record(p, L);
        state.replyEvent.Set(); // what the dispatcher does after every payload
    };
    link.SetHooks(h);
    ASSERT_EQ(link.OpenLink(), 1);
    const uint8_t query[] = {0x80};
    // The first write takes the signalled event and goes out at once.
    EXPECT_EQ(link.WriteUsbData(query, 1), 61) << "the reply event starts signalled";
    // The second write runs on its own thread because it blocks until the event is signalled
    // again. After 300 ms it must still be waiting, with only one report sent.
    auto second = std::async(std::launch::async, [&] { return link.WriteUsbData(query, 1); });
    EXPECT_EQ(second.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
    EXPECT_EQ(device.Reports().size(), 1u);
    const Bytes answer = Report({0x02, 0x80});
    // The answer passes through the wrapped hook, which sets the event and lets the second write
    // go out.
    backend.PushInput(amp, answer.data(), answer.size());
    EXPECT_EQ(second.get(), 61);
    EXPECT_EQ(device.Reports().size(), 2u);
}

TEST_F(UsbLinkTest, ReadErrorRefusesWritesAndReleasesWaiters) {
    const std::string amp = AddAmplifier();
    ASSERT_EQ(link.OpenLink(), 1);
    state.statusPoll = true;
    // A zero-timeout Wait takes the initially signalled event, as a sender would. The later wait
    // can then succeed only if the ending read thread signals it.
    ASSERT_TRUE(state.replyEvent.Wait(std::chrono::milliseconds(0))); // a sender took it
    // The injected read failure ends the read thread. It is expected to set readThreadEnd, clear
    // statusPoll and signal replyEvent, while leaving connected true.
    backend.FailNextRead(amp);
    EXPECT_TRUE(state.replyEvent.Wait(std::chrono::milliseconds(2000)))
        << "the ended read thread releases a waiting sender";
    EXPECT_TRUE(state.readThreadEnd);
    EXPECT_FALSE(state.statusPoll);
    EXPECT_TRUE(state.connected) << "stays set until disconnect or removal";

    const uint8_t p[] = {0x0E};
    const auto start = std::chrono::steady_clock::now();
    // With the read thread ended, the write is refused with 0 before any report goes out. The 1900
    // ms bound shows it did not sit out the 2 s reply wait.
    EXPECT_EQ(link.WriteUsbData(p, 1), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1900))
        << "refused at once, not after the 2 s reply wait";
    EXPECT_TRUE(device.Reports().empty());

    // UsbRemoved returns 1 here. It clears connected, closes the handle and reaps the thread.
    EXPECT_EQ(link.UsbRemoved(), 1);
    EXPECT_FALSE(state.connected);
    EXPECT_FALSE(backend.IsOpen(amp));
    EXPECT_FALSE(link.HasReadThread());
}

TEST_F(UsbLinkTest, DisconnectWritesByeBeforeClosing) {
    const std::string amp = AddAmplifier();
    bool openAtBye = false;
    int writes = 0;
    // This handler replaces the one DeviceSide attached. It runs during the write, so it can
    // record whether the handle is still open and connected still set when the bye report goes
    // out.
    backend.SetOutputHandler(amp, [&](const uint8_t* r, size_t n) {
        ++writes;
        openAtBye = backend.IsOpen(amp) && state.connected;
        EXPECT_EQ(Bytes(r, r + n), Report({0x02, 0x8A}));
    });
    ASSERT_EQ(link.OpenLink(), 1);
    link.UsbDisconnect(true);
    // The count is checked right after UsbDisconnect returns, so the bye write has happened by
    // then.
    EXPECT_EQ(writes, 1);
    EXPECT_TRUE(openAtBye) << "the notice goes out while the link is still up";
    EXPECT_EQ(rec.StatusClears(), 1);
    EXPECT_FALSE(state.connected);
    EXPECT_FALSE(backend.IsOpen(amp));
    EXPECT_FALSE(link.HasReadThread());
    // A second disconnect while down writes nothing and causes no further status clear. A later
    // write returns 0.
    link.UsbDisconnect(true); // down: nothing
    EXPECT_EQ(rec.StatusClears(), 1);
    const uint8_t p[] = {0x0E};
    EXPECT_EQ(link.WriteUsbData(p, 1), 0);
}

TEST_F(UsbLinkTest, UnplugMidReadThenDispatcherCloseFromTheReadThread) {
    const std::string amp = AddAmplifier();
    LinkHooks h = rec.Hooks();
    auto record = h.onPayload;
    h.onPayload = [this, record](const uint8_t* p, size_t L) {
        record(p, L);
        // Called from the read thread itself, this disconnect clears the status and connected. The
        // thread is left for another thread to join.
        link.UsbDisconnect(false); // must not join its own thread
    };
    link.SetHooks(h);
    ASSERT_EQ(link.OpenLink(), 1);
    const Bytes in = Report({0x02, 0x05});
    backend.PushInput(amp, in.data(), in.size());
    ASSERT_TRUE(rec.WaitPayloads(1));
    ASSERT_TRUE(rec.WaitStatusClears(1));
    EXPECT_FALSE(state.connected);
    // A disconnect from the test thread then joins the finished read thread and releases the
    // handle.
    link.UsbDisconnect(false); // the owner reaps
    EXPECT_FALSE(link.HasReadThread());
    EXPECT_FALSE(backend.IsOpen(amp));

    // A pulled cable: the read fails, removal closes.
    ASSERT_EQ(link.OpenLink(), 1);
    // Removing the device makes the pending read fail, and UsbRemoved then closes the link. With
    // no matching device left, OpenLink returns 0.
    backend.RemoveDevice(amp);
    link.UsbRemoved();
    EXPECT_FALSE(link.HasReadThread());
    EXPECT_EQ(link.OpenLink(), 0);
}

TEST(MemoryHidBackend, InputQueueIsBounded) {
    MemoryHidBackend backend;
    const std::string p = backend.AddDevice(kUsbVendorId, kUsbProductId);
    // Fills the queue to exactly kInputQueueMax, and every push succeeds.
    for (size_t i = 0; i < MemoryHidBackend::kInputQueueMax; ++i) {
        const uint8_t r[] = {0x02, static_cast<uint8_t>(i)};
        EXPECT_TRUE(backend.PushInput(p, r, sizeof r));
    }
    const uint8_t last[] = {0x02, 0xFF};
    // One more push returns false, because the oldest report is discarded to make room.
    EXPECT_FALSE(backend.PushInput(p, last, sizeof last)) << "the oldest report had to go";
    auto dev = backend.Open(p, nullptr);
    ASSERT_TRUE(dev);
    uint8_t buf[kUsbReportSize];
    // Read returns the pushed length, 2, rather than the buffer size. The first report still
    // queued carries 1 in its second byte.
    ASSERT_EQ(dev->Read(buf, sizeof buf, 0), 2);
    EXPECT_EQ(buf[1], 1) << "report 0 was dropped";
}

TEST(LinkManager, RoutesByNetworkMode) {
    auto owned = std::make_unique<MemoryHidBackend>();
    // The reference is taken before ownership moves into LinkManager, so the test can still add
    // devices and handlers.
    MemoryHidBackend& backend = *owned;
    LinkManager links(std::move(owned));
    const std::string amp = backend.AddDevice(kUsbVendorId, kUsbProductId);
    DeviceSide device;
    device.Attach(backend, amp);

    EXPECT_FALSE(links.IsNetwork());
    ASSERT_EQ(links.OpenLink(), 1);
    const uint8_t p[] = {0x04, 0x02};
    // In USB mode SendPayload returns 61. The device receives 0x02, the two payload bytes, then
    // zeros.
    EXPECT_EQ(links.SendPayload(p, sizeof p, true), 61);
    ASSERT_TRUE(device.WaitReports(1));
    EXPECT_EQ(device.Reports()[0], Report({0x02, 0x04, 0x02}));
    links.CloseLink(false);
    EXPECT_FALSE(links.IsConnected());

    test::LoopbackPeer peer;
    links.SetNetworkMode(true);
    EXPECT_TRUE(links.IsNetwork());
    links.Tcp().SetAddress("127.0.0.1");
    links.Tcp().SetPort(peer.Port());
    ASSERT_EQ(links.OpenLink(), 1);
    ASSERT_TRUE(peer.Accept());
    // With the queue disabled, the test expects the frame to be at the peer once SendPayload
    // returns.
    links.State().queueEnabled = false;
    const uint8_t q[] = {0x81, 0x80};
    // Two payload bytes go out as a five-byte frame whose exact bytes the peer checks. The USB
    // device still holds only the report from the USB phase.
    EXPECT_EQ(links.SendPayload(q, sizeof q, false), 5);
    EXPECT_EQ(peer.Read(5, 1000), (Bytes{0x55, 0x03, 0x81, 0x80, 0xFD}));
    EXPECT_EQ(device.Reports().size(), 1u) << "nothing went to the USB device";
    // CloseLink(true) must also stop the TCP threads.
    links.CloseLink(true);
    EXPECT_FALSE(links.IsConnected());
    EXPECT_FALSE(links.Tcp().HasThreads());
}

} // namespace
} // namespace fenno
