/*
 * Connects one Device for a CLI subcommand over USB or TCP, turns each failure into an exit status
 * with a message on the error stream, and ends the session. Connect comes first, Report turns a
 * failed SessionResult into printed reasons, and Close waits up to 10 s for queued commands,
 * disconnects and returns the code it was given. Flush moves the texts the device threads posted
 * to the sink onto err; Report, Close and the destructor all call it.
 */
#include "tools/cli/cli_session.h"

#include "link/tcp_link.h"
#include "link/usb_link.h"

#include <chrono>
#include <cstdlib>
#include <cstring>

namespace fenno::cli {

using namespace std::chrono_literals;

namespace {
constexpr auto kDrainBound = 10s;
} // namespace

int Session::Connect(const Options& opt) {
    if (opt.usb) {
        // OpenUsb must return exactly 1; any other value takes the failure path.
        if (device.OpenUsb() == 1) return kExitOk;
        std::string why = device.Usb().LastOpenError();
        m_io.err << "connection failed: no amplifier (2010:1031) could be opened on USB"
                 << (why.empty() ? "" : ": " + why) << "\n";
        return kExitConnect;
    }
    std::string host = opt.tcp.empty() ? std::string(kDefaultDeviceAddress) : opt.tcp;
    uint16_t port = kDefaultDevicePort;
    if (auto colon = host.rfind(':'); colon != std::string::npos) {
        const std::string digits = host.substr(colon + 1);
        char* end = nullptr;
        const long p = std::strtol(digits.c_str(), &end, 10);
        if (digits.empty() || *end != '\0' || p <= 0 || p > 65535) {
            m_io.err << "bad port in '" << host << "'\n";
            return kExitUsage;
        }
        port = uint16_t(p);
        host.erase(colon);
    }
    // ConnectTcp returns 1 on success. Values above 1 are printed through strerror as errno
    // values.
    int r = device.ConnectTcp(host, port);
    if (r == 1) return kExitOk;
    m_io.err << "connection to " << host << ":" << port << " failed: error " << r;
    if (r > 1) m_io.err << " (" << std::strerror(r) << ")";
    m_io.err << "\n";
    return kExitConnect;
}

int Session::Close(int code) {
    // The drain only runs on a live link. A timeout only warns and leaves code unchanged.
    if (device.IsConnected() && !device.WaitQueueDrained(kDrainBound))
        m_io.err << "warning: the device did not answer every queued command\n";
    device.Disconnect(true);
    // Flushing after the disconnect also prints texts posted during the drain and the farewell.
    Flush();
    return code;
}

int Session::Report(const SessionResult& result) {
    // Device texts are printed even on success, and they come before the failure summary.
    Flush();
    if (result.ok) return kExitOk;
    const SessionCheck& c = result.check;
    // The English text; the version box keeps the device's own wording.
    if (!c.message.Empty()) m_io.err << c.message.en << "\n";
    if (!c.detail.Empty()) m_io.err << c.detail.en << "\n";
    if (result.timedOut) m_io.err << "the device stopped answering\n";
    return kExitDevice;
}

void Session::Flush() {
    for (const std::string& t : sink.TakeTexts())
        m_io.err << t << "\n";
}

} // namespace fenno::cli
