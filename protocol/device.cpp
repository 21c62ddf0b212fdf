/*
 * Wires one device together and routes its traffic. Received link payloads go through OnPayload to
 * the dispatcher. The dispatcher's hooks start the read job or hand Z-Wave data to home control.
 * Commands send through the link manager. The connect, open and disconnect calls switch between
 * TCP and USB before touching a link. WaitQueueDrained polls the TCP queue state, and
 * ResetToFactory restores the stores and identity.
 */
#include "protocol/device.h"

#include <thread>

namespace fenno {

// The hook lambdas reach m_jobs and m_home only when invoked, so they may name members that are
// constructed after m_dispatcher.
Device::Device(EventSink* sink, std::unique_ptr<HidBackend> hid)
    : m_sink(sink), m_links(std::move(hid)),
      m_dispatcher(
          m_store, m_state, m_links.State(), sink,
          DispatcherHooks{[this] { m_jobs.StartReadJob(); },
                          [this](const uint8_t* p, size_t n) { m_home.ProcessZwaveMsg(p, n); },
                          [this](const uint8_t* p, size_t n) { m_home.ZWaveReadMemFunc(p, n); }},
          &m_ledger),
      m_jobs(m_store, m_state, m_links.State(), m_commands, m_ledger, sink) {
    // The start-up identity and settings copies are in place before any link can deliver an
    // answer.
    ResetDeviceDefaults(m_state);
    m_commands.SetTransport(&m_links);
    // An event id is posted to the sink with both arguments zero, and is dropped when no sink was
    // given.
    m_links.SetHooks(LinkHooks{[this](const uint8_t* p, size_t L) { OnPayload(p, L); },
                               [this](int id) {
                                   if (m_sink) m_sink->Post(id, 0, 0);
                               },
                               [this] { m_home.ClearSynced(); },
                               [this] { m_state.ClearStatus(); }});
}

Device::~Device() {
    // Links first, so that running jobs see the link down and end at their next step.
    m_links.CloseLink(false);
    m_jobs.JoinAll();
}

void Device::OnPayload(const uint8_t* payload, size_t L) {
    // A TCP frame carries L - 1 payload bytes; a HID report is always whole.
    size_t available = m_links.IsNetwork() ? (L > 0 ? L - 1 : 0) : L;
    m_dispatcher.DispatchReceived(payload, L, available);
}

int Device::ConnectTcp(const std::string& address, uint16_t port) {
    // USB is closed without a bye before network mode is set, so the two links are never up
    // together.
    if (Usb().IsUp()) Usb().UsbDisconnect(false);
    m_links.SetNetworkMode(true);
    Tcp().SetAddress(address);
    Tcp().SetPort(port);
    return Tcp().NetConnect();
}

int Device::OpenLink() {
    return m_links.OpenLink();
}

int Device::OpenUsb() {
    // When already connected, this returns 0 without leaving network mode.
    if (m_links.IsConnected()) return 0;
    m_links.SetNetworkMode(false);
    return Usb().OpenLink();
}

void Device::Disconnect(bool sendBye) {
    m_links.CloseLink(sendBye);
}

bool Device::WaitQueueDrained(std::chrono::milliseconds bound) {
    auto until = std::chrono::steady_clock::now() + bound;
    while (std::chrono::steady_clock::now() < until) {
        // A down link or a USB link has no TCP queue to wait for, so it counts as drained.
        if (!IsConnected() || !IsNetwork()) return true;
        // In this order: a payload leaves the queue marked in flight, then awaits its answer.
        if (Tcp().WriteQueue().Size() == 0 && !Tcp().WriteInFlight() && !Link().awaitingReply)
            return true;
        // Polls every 10 ms, so a 25 ms bound gives about three checks.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

void Device::ResetToFactory() {
    // The factory image is loaded before it is applied; the identity is reset after that.
    m_store.LoadFactoryImage();
    m_store.ApplyDeviceImage();
    ResetDeviceDefaults(m_state);
}

} // namespace fenno
