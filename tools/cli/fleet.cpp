/*
 * Runs one subcommand on many amplifiers listed in a devices file. ParseDevicesText checks each
 * HOST[:PORT] line and refuses duplicates. RunFleet then starts up to jobs threads that take file
 * indices from a shared atomic counter. Each thread gives its device its own Session and string
 * streams, and prints one result line under a mutex as that device ends. The Fleet* factories wrap
 * the single-device subcommands as FleetAction lambdas. Write adds a byte-by-byte read-back, and
 * set and mode send plain commands directly and then wait for the queue to drain.
 */
#include "tools/cli/fleet.h"

#include "protocol/mode_file.h"
#include "protocol/param_table.h"
#include "protocol/session.h"
#include "tools/cli/reports.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

namespace fenno::cli {

namespace {

// Only space, tab and CR are trimmed, so files with CRLF line ends parse like LF files.
std::string_view Trim(std::string_view s) {
    const auto space = [](char ch) { return ch == ' ' || ch == '\t' || ch == '\r'; };
    while (!s.empty() && space(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && space(s.back()))
        s.remove_suffix(1);
    return s;
}

// The port is the text after the last colon: 1 to 5 digits with a value of 1..65535. The host must
// be non-empty and hold no control character, space, DEL or further colon. For example, "::1"
// gives port "1" and host ":", which is refused.
bool ValidAddress(std::string_view a, std::string& why) {
    std::string_view host = a;
    if (const size_t colon = a.rfind(':'); colon != std::string_view::npos) {
        const std::string_view port = a.substr(colon + 1);
        long p = 0;
        const bool digits =
            !port.empty() && port.size() <= 5 &&
            std::all_of(port.begin(), port.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
        // At most five digits keeps p at or below 99999, so the sum cannot overflow.
        if (digits)
            for (char ch : port)
                p = p * 10 + (ch - '0');
        if (!digits || p < 1 || p > 65535) {
            why = "bad port";
            return false;
        }
        host = a.substr(0, colon);
    }
    if (host.empty()) {
        why = "no host";
        return false;
    }
    if (std::any_of(host.begin(), host.end(),
                    [](char ch) { return ch <= ' ' || ch == 0x7F || ch == ':'; })) {
        why = "not a HOST[:PORT] address";
        return false;
    }
    return true;
}

// The device's error output as one line.
std::string OneLine(std::string text) {
    // Trailing newlines and spaces go first, so no "; " is left at the end: "a\nb\n" becomes "a;
    // b".
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    std::string out;
    for (char ch : text)
        out += ch == '\n' ? std::string("; ") : std::string(1, ch);
    return out;
}

} // namespace

std::string FleetFileName(const std::string& address) {
    std::string name = address;
    std::replace(name.begin(), name.end(), ':', '_');
    return name + ".mode";
}

bool ParseDevicesText(std::string_view text, std::vector<std::string>& addresses,
                      std::string& error) {
    addresses.clear();
    std::set<std::string> seen;
    int lineNo = 0;
    while (!text.empty()) {
        // Every line is counted, blank and comment lines included, so reported numbers match the
        // file. A last line without '\n' is still read.
        ++lineNo;
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // The comment is cut before trimming, so "  # note" ends empty and is skipped.
        if (const size_t hash = line.find('#'); hash != std::string_view::npos)
            line = line.substr(0, hash);
        line = Trim(line);
        if (line.empty()) continue;
        std::string why;
        if (!ValidAddress(line, why)) {
            error = "line " + std::to_string(lineNo) + ": " + why + ": '" + std::string(line) + "'";
            return false;
        }
        std::string a(line);
        // Duplicates are compared as the exact trimmed text.
        if (!seen.insert(a).second) {
            error = "line " + std::to_string(lineNo) + ": " + a + " is listed twice";
            return false;
        }
        addresses.push_back(std::move(a));
    }
    // A file of only comments and blank lines is refused.
    if (addresses.empty()) {
        error = "no amplifier address in the file";
        return false;
    }
    return true;
}

int RunFleet(const Context& c, const std::string& devicesPath, int jobs,
             const FleetAction& action) {
    std::ifstream in(devicesPath, std::ios::binary);
    if (!in) {
        c.io.err << "cannot read the devices file " << devicesPath << "\n";
        return kExitFile;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> addresses;
    std::string error;
    if (!ParseDevicesText(text, addresses, error)) {
        c.io.err << devicesPath << ": " << error << "\n";
        return kExitUsage;
    }
    // Status is kept by file position, so the final result is the first failure in file order,
    // whatever order the threads finished in.
    std::vector<int> status(addresses.size(), kExitOk);
    std::mutex printMutex;
    std::atomic<size_t> next{0};
    auto worker = [&] {
        // fetch_add gives each index to exactly one worker. A worker stops once the counter passes
        // the last address.
        for (size_t i; (i = next.fetch_add(1)) < addresses.size();) {
            const std::string& address = addresses[i];
            std::ostringstream out, err;
            // Each device gets a copy of the options, with tcp set to its address and usb and json
            // off. Its output is then plain text captured in out and err.
            Context dc{c.opt, {out, err}};
            dc.opt.tcp = address;
            dc.opt.usb = false;
            dc.opt.json = false;
            nlohmann::json report{{"address", address}};
            int code = kExitOk;
            {
                Session s(dc.io);
                code = s.Connect(dc.opt);
                if (code == kExitOk) code = action(dc, s, address, report);
            } // the session prints the device's last texts into err as it ends
            // Written without the lock: only this thread ever touches index i.
            status[i] = code;
            report["ok"] = code == kExitOk;
            if (code != kExitOk) {
                report["status"] = code;
                report["error"] = OneLine(err.str());
            }
            // The lock covers only printing, so lines from different threads do not interleave.
            std::lock_guard lock(printMutex);
            if (c.opt.json) {
                c.io.out << Dump(report) << "\n";
            } else if (code == kExitOk) {
                c.io.out << address << ": ok";
                if (std::string o = OneLine(out.str()); !o.empty()) c.io.out << ": " << o;
                c.io.out << "\n";
            } else {
                c.io.out << address << ": FAILED: " << report["error"].get<std::string>() << "\n";
            }
            c.io.out.flush();
        }
    };
    // jobs is clamped to 1..kMaxFleetJobs, then capped by the device count: jobs 16 with 3
    // addresses starts 3 threads, and jobs 0 starts 1.
    const size_t n = std::min(addresses.size(), size_t(std::clamp(jobs, 1, kMaxFleetJobs)));
    std::vector<std::thread> pool;
    for (size_t t = 0; t < n; ++t)
        pool.emplace_back(worker);
    for (std::thread& t : pool)
        t.join();
    const size_t failed =
        size_t(std::count_if(status.begin(), status.end(), [](int s) { return s != kExitOk; }));
    if (failed > 0) {
        c.io.err << failed << " of " << addresses.size() << " amplifiers failed\n";
        return *std::find_if(status.begin(), status.end(), [](int s) { return s != kExitOk; });
    }
    return kExitOk;
}

// RunInfo runs with JSON forced on into a private stream. That text is parsed into the report, and
// the plain-text line shows only the model value.
FleetAction FleetInfo() {
    return [](const Context& dc, Session& s, const std::string&, nlohmann::json& report) {
        std::ostringstream json;
        Context jc{dc.opt, {json, dc.io.err}};
        jc.opt.json = true;
        const int code = RunInfo(jc, s);
        if (code == kExitOk) {
            // Parsing without exceptions gives a discarded value on bad text, which the is_object
            // check then passes over.
            report["info"] = nlohmann::json::parse(json.str(), nullptr, false);
            const auto& info = report["info"];
            if (info.is_object() && info.contains("model"))
                dc.io.out << info["model"].dump(-1, ' ', false, kJsonReplace);
        }
        return code;
    };
}

// Each amplifier's mode is saved in dir under its FleetFileName. RunRead's own messages are
// swallowed, while its errors still reach err.
FleetAction FleetRead(const std::string& dir) {
    return
        [dir](const Context& dc, Session& s, const std::string& address, nlohmann::json& report) {
            const std::string path = (std::filesystem::path(dir) / FleetFileName(address)).string();
            std::ostringstream quiet;
            Context qc{dc.opt, {quiet, dc.io.err}};
            const int code = RunRead(qc, s, path);
            if (code == kExitOk) {
                report["file"] = path;
                dc.io.out << "saved " << path;
            }
            return code;
        };
}

// The order is: identity check, load the file for the device's model into the store, keep a copy
// of the image, write, optionally save into the mode slot named by the file, read back, and
// compare.
FleetAction FleetWrite(const std::string& path) {
    return [path](const Context& dc, Session& s, const std::string&, nlohmann::json& report) {
        Device& d = s.device;
        if (int v = s.Report(RunIdentitySession(d))) return s.Close(v);
        DeviceInfo header;
        if (!LoadWholeModeFile(dc.io.err, path, d.Store(), header, d.State().Info().Model()))
            return s.Close(kExitFile);
        // A copy, because the read-back below replaces the store's image.
        const auto written = d.Store().image;
        const std::optional<int> pending = PendingModeFromName(path);
        // The last finished job's serial is taken before the write starts, and AwaitSyncJob is
        // given it for the write job.
        uint64_t serial = d.Jobs().LastEnd().serial;
        d.Jobs().StartWriteJob();
        if (int v = s.Report(AwaitSyncJob(d, serial))) return s.Close(v);
        // The pending slot is zero-based: 2 selects the mode, pauses 20 ms, saves, and is reported
        // as "M3".
        if (pending) {
            d.Cmd().SendCommand({kCmdSetCurrentMode, uint8_t(*pending)});
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            d.Cmd().SaveDeviceMode(*pending);
            report["stored_as"] = "M" + std::to_string(*pending + 1);
        }
        // The read-back: what the device now holds must be the file's image, byte for byte.
        if (int v = s.Report(RunReadSession(d))) {
            dc.io.err << "the read-back after writing did not finish\n";
            return s.Close(v);
        }
        const auto& back = d.Store().image;
        size_t differ = 0, first = 0;
        // differ++ == 0 is true only at the first mismatch, so first keeps the lowest differing
        // offset while differ counts them all.
        for (size_t i = 0; i < back.size(); ++i)
            if (back[i] != written[i] && differ++ == 0) first = i;
        report["verified"] = differ == 0;
        if (differ) {
            dc.io.err << "read-back differs from " << path << " in " << differ
                      << " bytes, the first at offset " << first << "\n";
            return s.Close(kExitDevice);
        }
        dc.io.out << "wrote and verified " << path;
        return s.Close(kExitOk);
    };
}

namespace {

// A command that is only queued says nothing about the device: it must speak our command set
// first, and answer the command before the session ends.
constexpr auto kAnswerBound = std::chrono::seconds(10);

// Fails if the queue does not empty within 10 s or the link is gone afterwards. Either way the
// session is closed with the status.
int Drained(const Context& dc, Session& s) {
    if (!s.device.WaitQueueDrained(kAnswerBound) || !s.device.IsConnected()) {
        dc.io.err << "the device did not answer the command\n";
        return s.Close(kExitDevice);
    }
    return s.Close(kExitOk);
}

} // namespace

// Unknown parameters and raw ones go through RunSet. Any other is sent with SetParam and must be
// answered.
FleetAction FleetSet(int module, int index, double value) {
    return [=](const Context& dc, Session& s, const std::string&, nlohmann::json&) {
        if (int v = s.Report(RunIdentitySession(s.device))) return s.Close(v);
        const ParamEntry* e = FindParam(module, index);
        if (!e || e->kind == ValueKind::Raw) return RunSet(dc, s, module, index, value);
        s.device.Cmd().SetParam(module, index, value);
        return Drained(dc, s);
    };
}

// Only "store" with a mode ParseMode accepts (non-negative) is sent here. Every other action or
// mode, errors included, goes to RunMode.
FleetAction FleetMode(const std::string& action, const std::string& mode) {
    return [=](const Context& dc, Session& s, const std::string&, nlohmann::json&) {
        if (int v = s.Report(RunIdentitySession(s.device))) return s.Close(v);
        const int m = ParseMode(mode);
        if (action == "store" && m >= 0) {
            s.device.Cmd().SaveDeviceMode(m);
            return Drained(dc, s);
        }
        return RunMode(dc, s, action, mode);
    };
}

} // namespace fenno::cli
