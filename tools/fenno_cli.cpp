// fenno-cli: scriptable access to an amplifier and to mode files, over the same core as the GUI.
#include "eq/eq_block.h"
#include "eq/filter_kind.h"
#include "link/tcp_link.h"
#include "link/usb_link.h"
#include "protocol/bytes.h"
#include "protocol/device.h"
#include "protocol/mode_file.h"
#include "protocol/param_address.h"
#include "protocol/plug_record.h"
#include "protocol/remote_file.h"

#include <CLI/CLI.hpp>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

using namespace fenno;
using json = nlohmann::json;
// Device texts need not be UTF-8 (a model name in GBK, say): print what can be printed.
constexpr auto kJsonReplace = json::error_handler_t::replace;
using namespace std::chrono_literals;

namespace {

enum Exit : int {
    kExitOk = 0,
    kExitUsage = 2,
    kExitConnect = 3,
    kExitDevice = 4,
    kExitFile = 5,
};

constexpr auto kDrainBound = 10s;
constexpr auto kReadBound = 30s; // as long as the GUI's sync dialog waits

// Global options; accepted before or after the subcommand.
struct Options {
    std::string tcp;
    bool usb = false;
    bool json = false;
};

// Events from link and job threads; the CLI waits for one id at a time, with a bound.
class CliSink : public EventSink {
  public:
    void Post(int id, intptr_t, intptr_t) override { Record(id); }
    void Send(int id, intptr_t, intptr_t) override { Record(id); }
    void PostText(int id, const std::string& text) override {
        std::cerr << text << "\n";
        Record(id);
    }
    // True when an event with this id arrived since the last wait that found one.
    bool WaitFor(int id, std::chrono::milliseconds bound) {
        std::unique_lock lock(m_mutex);
        return m_cv.wait_for(lock, bound, [&] {
            for (size_t i = m_taken; i < m_ids.size(); ++i)
                if (m_ids[i] == id) {
                    m_taken = i + 1;
                    return true;
                }
            return false;
        });
    }

  private:
    void Record(int id) {
        {
            std::lock_guard lock(m_mutex);
            m_ids.push_back(id);
        }
        m_cv.notify_all();
    }
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<int> m_ids;
    size_t m_taken = 0;
};

std::string Hex(const uint8_t* p, size_t n) {
    std::string s;
    char b[4];
    for (size_t i = 0; i < n; ++i) {
        std::snprintf(b, sizeof b, "%02X", p[i]);
        s += b;
    }
    return s;
}

int ParseMode(const std::string& s) {
    if (s.size() == 2 && (s[0] == 'M' || s[0] == 'm') && s[1] >= '1' && s[1] <= '4')
        return s[1] - '1';
    return -1;
}

// One connected session; Close drains the queue and says goodbye.
class Session {
  public:
    CliSink sink; // outlives the device, whose threads post into it
    Device device{&sink};

    int Connect(const Options& opt) {
        if (opt.usb) {
            if (device.OpenUsb() == 1) return kExitOk;
            std::string why = device.Usb().LastOpenError();
            std::cerr << "connection failed: no amplifier (2010:1031) could be opened on USB"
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
                std::cerr << "bad port in '" << host << "'\n";
                return kExitUsage;
            }
            port = uint16_t(p);
            host.erase(colon);
        }
        int r = device.ConnectTcp(host, port);
        if (r == 1) return kExitOk;
        std::cerr << "connection to " << host << ":" << port << " failed: error " << r;
        if (r > 1) std::cerr << " (" << std::strerror(r) << ")";
        std::cerr << "\n";
        return kExitConnect;
    }

    // Every queued payload out and answered, then the farewell.
    int Close(int code) {
        if (device.IsConnected() && !device.WaitQueueDrained(kDrainBound))
            std::cerr << "warning: the device did not answer every queued command\n";
        device.Disconnect(true);
        return code;
    }

    int VersionCheck() {
        DeviceInfo info = device.State().Info();
        if (!device.IsConnected()) {
            std::cerr << "the link went down while reading\n";
            return kExitDevice;
        }
        if (!IsSupportedCommandVersion(info.commandVersion)) {
            std::cerr << VersionMismatchText(info) << "\n";
            return kExitDevice;
        }
        return kExitOk;
    }

    // A full read with the GUI's time bound; the link is dropped when it runs out.
    int FullRead() {
        std::atomic<bool> done{false};
        std::thread watchdog([&] {
            auto until = std::chrono::steady_clock::now() + kReadBound;
            while (!done && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(20ms);
            if (!done) device.Disconnect(false);
        });
        bool ok = device.Jobs().SynchronizeData() == SyncOutcome::Complete;
        done = true;
        watchdog.join();
        if (int v = VersionCheck()) return v;
        if (!ok) {
            std::cerr << "reading the device timed out\n";
            return kExitDevice;
        }
        return kExitOk;
    }
};

json InfoJson(const DeviceState& s) {
    DeviceInfo info = s.Info();
    uint8_t board[6];
    std::copy(info.boardCode.begin(), info.boardCode.end(), board);
    std::copy(info.boardCodeHalf.begin(), info.boardCodeHalf.end(), board + 4);
    return {{"model", std::string(info.Model())},    {"mcuVersion", std::string(info.Mcu())},
            {"dspVersion", std::string(info.Dsp())}, {"commandSet", info.commandVersion},
            {"mode", s.currentMode.load()},          {"boardCode", Hex(board, 6)}};
}

std::string KindName(int kind) {
    const char* c = KindListCaption(kind, 1);
    return (c && *c) ? c : "kind " + std::to_string(kind);
}

json ParamValueJson(const ParamStore& s, const ParamEntry& e) {
    if (e.kind == ValueKind::Raw) {
        json words = json::array();
        for (int w = 0; w < e.count; ++w) {
            char b[12];
            std::snprintf(b, sizeof b, "%08X", s.Word(e, w));
            words.push_back(b);
        }
        return words;
    }
    double v = s.host[ParamRowOf(&e)];
    if (IsIntKind(e.kind)) return int64_t(v);
    return v;
}

std::string NameOf(const ParamEntry& e) {
    return std::string(ParamName(e.module, e.index));
}

std::string ParamLine(const ParamEntry& e, const std::string& value) {
    return "module " + std::to_string(e.module) + " index " + std::to_string(e.index) + " " +
           NameOf(e) + " (" + ValueKindName(e.kind) + "): " + value;
}

std::string BandText(const EqRecord& r) {
    char b[96];
    std::snprintf(b, sizeof b, "%s %dHz %+.1fdB Q %.2f", KindName(r.type).c_str(), r.freqHz,
                  r.gainDb, r.q);
    return b;
}

// Every band record the image holds, block by block (the record EQ lives on the PC only).
void ForEachImageBand(const std::function<void(int block, int band)>& f) {
    for (int block = 0; block < kEqBlockCount; ++block)
        for (int band = 0; band < RecordCount(block); ++band)
            f(block, band);
}

json DumpJson(const ParamStore& s, const DeviceInfo& h) {
    json out;
    out["header"] = {{"commandSet", h.commandVersion},
                     {"model", std::string(h.Model())},
                     {"mcuVersion", std::string(h.Mcu())},
                     {"dspVersion", std::string(h.Dsp())}};
    json params = json::array();
    for (const ParamEntry& e : ParamTable())
        params.push_back({{"module", e.module},
                          {"index", e.index},
                          {"name", NameOf(e)},
                          {"kind", ValueKindName(e.kind)},
                          {"value", ParamValueJson(s, e)}});
    out["params"] = params;
    json eq = json::array();
    ForEachImageBand([&](int block, int band) {
        EqRecord r = s.ReadEqBand(block, band);
        eq.push_back({{"block", block},
                      {"band", band},
                      {"kind", r.type},
                      {"freq", r.freqHz},
                      {"gain", r.gainDb},
                      {"q", r.q}});
    });
    out["eq"] = eq;
    auto comp = [](const CompressorValues& c) {
        return json{{"threshold", c.threshold},
                    {"ratio", c.ratio},
                    {"attack", c.attackMs},
                    {"release", c.releaseMs}};
    };
    json comps = json::array();
    for (const auto& c : s.compressor)
        comps.push_back(comp(c));
    json speakers = json::array();
    for (int p = 1; p < 9; ++p)
        speakers.push_back({s.surround.pos[p][0], s.surround.pos[p][1]});
    out["derived"] = {{"compressors", comps},
                      {"musicCompressor", comp(s.musicCompressor)},
                      {"delayModes", s.delayMode},
                      {"musicPitch", int(s.musicPitch)},
                      {"fbcRates", s.fbcRate},
                      {"surround",
                       {{"width", s.surround.width},
                        {"length", s.surround.length},
                        {"listener", {s.surround.pos[0][0], s.surround.pos[0][1]}},
                        {"speakers", speakers}}}};
    return out;
}

void PrintDump(const ParamStore& s, const DeviceInfo& h, const json& j) {
    std::cout << "header: command set " << h.commandVersion << ", model " << h.Model() << ", MCU "
              << h.Mcu() << ", DSP " << h.Dsp() << "\n";
    for (const ParamEntry& e : ParamTable())
        std::cout << ParamLine(e, ParamValueJson(s, e).dump(-1, ' ', false, kJsonReplace)) << "\n";
    ForEachImageBand([&](int block, int band) {
        std::cout << kEqBlocks[block].titleEn << " band " << band + 1 << ": "
                  << BandText(s.ReadEqBand(block, band)) << "\n";
    });
    std::cout << j["derived"].dump(2, ' ', false, kJsonReplace) << "\n";
}

// Loads a mode file for inspection or writing: no model correction, and a file cut short is
// refused rather than filled up with whatever the store held.
bool LoadWholeModeFile(const std::string& path, ParamStore& store, DeviceInfo& header,
                       std::string_view model = "") {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    ModeFileError err;
    if (!LoadModeFile(path, store, model, &err, &header)) {
        std::cerr << path << ": "
                  << (err.badVersion ? "not a mode file of command set 24 (" + err.message + ")"
                                     : err.message)
                  << "\n";
        return false;
    }
    if (!ec && size < uintmax_t(kModeFileSize)) {
        std::cerr << path << ": truncated: " << size << " of " << kModeFileSize << " bytes\n";
        return false;
    }
    return true;
}

constexpr const char* kSceneNames[kSceneCount] = {"TV",    "Movie",   "Karaoke",
                                                  "Music", "PowerON", "PowerOFF"};

const char* PlugTypeName(uint8_t type) {
    switch (type) {
    case kPlugSwitch:
        return "switch";
    case kPlugDimmer:
        return "dimmer";
    default:
        return "unknown";
    }
}

std::string StepText(ScenePair step) {
    if (step.node == kDelayStepNode) return "delay " + std::to_string(step.value) + "s";
    if (step.node == kHdmiStepNode) return "HDMI";
    std::string v = step.value == 0    ? "off"
                    : step.value == 99 ? "on"
                    : step.value >= 128 && step.value < 192
                        ? "key " + std::to_string(step.value - 128)
                        : std::to_string(step.value);
    return "node " + std::to_string(step.node) + " " + v;
}

json PlugsJson(const HomeControl& home) {
    json plugs = json::array();
    for (int n : home.PlugNodes()) {
        PlugRecord r = home.GetPlugRecord(n);
        plugs.push_back({{"node", n},
                         {"type", r[0]},
                         {"typeName", PlugTypeName(r[0])},
                         {"name", Utf16ToUtf8(PlugName(r))},
                         {"state", home.NodeState(n)}});
    }
    json scenes = json::array();
    for (int sc = 0; sc < kSceneCount; ++sc) {
        SceneRecord rec = home.GetScene(sc);
        json steps = json::array();
        for (int i = 0; i < kScenePairs; ++i) {
            ScenePair st = SceneStep(rec, i);
            if (st.node != kEmptyStepNode)
                steps.push_back({{"node", st.node}, {"value", st.value}});
        }
        scenes.push_back({{"scene", sc}, {"name", kSceneNames[sc]}, {"steps", steps}});
    }
    return {{"synced", home.Synced()},
            {"controller", home.IsNodePresent(kControllerNode)},
            {"plugs", plugs},
            {"scenes", scenes}};
}

void PrintPlugs(const json& j) {
    std::cout << "controller: " << (j["controller"].get<bool>() ? "present" : "absent") << "\n";
    if (j["plugs"].empty()) std::cout << "no plugs\n";
    for (const auto& p : j["plugs"])
        std::cout << "plug " << p["node"].get<int>() << ": " << p["name"].get<std::string>() << " ("
                  << p["typeName"].get<std::string>() << "), state " << p["state"].get<int>()
                  << "\n";
    for (const auto& sc : j["scenes"]) {
        std::cout << "scene " << sc["scene"].get<int>() << " " << sc["name"].get<std::string>()
                  << ":";
        if (sc["steps"].empty()) std::cout << " empty";
        bool first = true;
        for (const auto& st : sc["steps"]) {
            std::cout << (first ? " " : ", ")
                      << StepText({st["node"].get<uint8_t>(), st["value"].get<uint8_t>()});
            first = false;
        }
        std::cout << "\n";
    }
}

// ---- Commands on files alone.

int RunFactory(const Options& opt, const std::string& path) {
    ParamStore store; // starts as the factory image
    DeviceInfo header;
    header.commandVersion = kRequiredCommandVersion;
    ModeFileError err;
    if (!SaveModeFile(path, store, header, &err)) {
        std::cerr << err.message << "\n";
        return kExitFile;
    }
    if (!opt.json) std::cout << "wrote the factory image to " << path << "\n";
    return kExitOk;
}

int RunDump(const Options& opt, const std::string& path) {
    ParamStore store;
    DeviceInfo header;
    if (!LoadWholeModeFile(path, store, header)) return kExitFile;
    const json j = DumpJson(store, header);
    if (opt.json)
        std::cout << j.dump(2, ' ', false, kJsonReplace) << "\n";
    else
        PrintDump(store, header, j);
    return kExitOk;
}

int RunDiff(const Options& opt, const std::string& pathA, const std::string& pathB) {
    ParamStore a, b;
    DeviceInfo ha, hb;
    if (!LoadWholeModeFile(pathA, a, ha) || !LoadWholeModeFile(pathB, b, hb)) return kExitFile;
    json changes = json::array();
    for (const ParamEntry& e : ParamTable()) {
        json va = ParamValueJson(a, e), vb = ParamValueJson(b, e);
        if (va != vb)
            changes.push_back({{"module", e.module},
                               {"index", e.index},
                               {"name", NameOf(e)},
                               {"kind", ValueKindName(e.kind)},
                               {"a", va},
                               {"b", vb}});
    }
    json bands = json::array();
    ForEachImageBand([&](int block, int band) {
        const uint8_t* ra = a.EqRecordAt(block, band);
        if (std::equal(ra, ra + kEqRecordSize, b.EqRecordAt(block, band))) return;
        bands.push_back({{"block", block},
                         {"title", kEqBlocks[block].titleEn},
                         {"band", band},
                         {"a", BandText(a.ReadEqBand(block, band))},
                         {"b", BandText(b.ReadEqBand(block, band))}});
    });
    bool other =
        !std::equal(a.image.begin() + kSurroundLevelOffset, a.image.begin() + kParamSectionOffset,
                    b.image.begin() + kSurroundLevelOffset);
    if (opt.json) {
        std::cout << json{{"params", changes}, {"eq", bands}, {"surroundDiffers", other}}.dump(
                         2, ' ', false, kJsonReplace)
                  << "\n";
        return kExitOk;
    }
    for (const auto& c : changes) {
        const ParamEntry* e = FindParam(c["module"].get<int>(), c["index"].get<int>());
        std::cout << ParamLine(*e, c["a"].dump(-1, ' ', false, kJsonReplace) + " -> " +
                                       c["b"].dump(-1, ' ', false, kJsonReplace))
                  << "\n";
    }
    for (const auto& c : bands)
        std::cout << c["title"].get<std::string>() << " band " << c["band"].get<int>() + 1 << ": "
                  << c["a"].get<std::string>() << " -> " << c["b"].get<std::string>() << "\n";
    if (other) std::cout << "surround levels or layout differ\n";
    if (changes.empty() && bands.empty() && !other) std::cout << "no differences\n";
    return kExitOk;
}

// ---- Commands on a device; each gets a connected session and returns through Close.

int RunInfo(const Options& opt, Session& s) {
    Device& d = s.device;
    bool ok = d.Jobs().ReadIdentity() == SyncOutcome::Complete;
    if (int v = s.VersionCheck()) return s.Close(v);
    if (!ok) return s.Close(kExitDevice);
    json j = InfoJson(d.State());
    if (opt.json) {
        std::cout << j.dump(-1, ' ', false, kJsonReplace) << "\n";
    } else {
        std::cout << "model:       " << j["model"].get<std::string>() << "\n"
                  << "MCU version: " << j["mcuVersion"].get<std::string>() << "\n"
                  << "DSP version: " << j["dspVersion"].get<std::string>() << "\n"
                  << "command set: " << j["commandSet"].get<int>() << "\n"
                  << "mode:        M" << j["mode"].get<int>() + 1 << "\n"
                  << "board code:  " << j["boardCode"].get<std::string>() << "\n";
    }
    return s.Close(kExitOk);
}

int RunRead(const Options& opt, Session& s, const std::string& path) {
    Device& d = s.device;
    if (int c = s.FullRead()) return s.Close(c);
    ModeFileError err;
    if (!SaveModeFile(path, d.Store(), d.State().Info(), &err)) {
        std::cerr << err.message << "\n";
        return s.Close(kExitFile);
    }
    if (opt.json)
        std::cout << InfoJson(d.State()).dump(-1, ' ', false, kJsonReplace) << "\n";
    else
        std::cout << "saved " << path << "\n";
    return s.Close(kExitOk);
}

int RunWrite(const Options& opt, Session& s, const std::string& path) {
    Device& d = s.device;
    // The device must speak our command set before it receives an image.
    if (d.Jobs().ReadIdentity() != SyncOutcome::Complete) {
        int v = s.VersionCheck();
        return s.Close(v ? v : kExitDevice);
    }
    if (int v = s.VersionCheck()) return s.Close(v);
    DeviceInfo header;
    if (!LoadWholeModeFile(path, d.Store(), header, d.State().Info().Model()))
        return s.Close(kExitFile);
    std::optional<int> pending = PendingModeFromName(path);
    d.Jobs().StartWriteJob();
    if (!s.sink.WaitFor(kEvSyncDone, kReadBound)) {
        std::cerr << "writing the device timed out\n";
        d.Disconnect(false);
        return kExitDevice;
    }
    if (pending) {
        d.Cmd().SendCommand({kCmdSetCurrentMode, uint8_t(*pending)});
        std::this_thread::sleep_for(20ms);
        d.Cmd().SaveDeviceMode(*pending);
    }
    if (!opt.json) {
        std::cout << "wrote " << path;
        if (pending) std::cout << " and stored it as M" << *pending + 1;
        std::cout << "\n";
    }
    return s.Close(kExitOk);
}

int RunSet(Session& s, int module, int index, double value) {
    const ParamEntry* e = FindParam(module, index);
    if (!e) {
        std::cerr << "no parameter at module " << module << " index " << index << "\n";
        return s.Close(kExitUsage);
    }
    if (e->kind == ValueKind::Raw) {
        std::cerr << "module " << module << " index " << index << " (" << NameOf(*e)
                  << ") has no single value; it is written by its own editor\n";
        return s.Close(kExitUsage);
    }
    s.device.Cmd().SetParam(module, index, value);
    return s.Close(kExitOk);
}

struct EqArgs {
    int block = 0, band = 0, kind = 1, freq = 1000;
    float gain = 0, q = 1.41f;
};

int RunEq(Session& s, const EqArgs& a) {
    if (a.band < 0 || a.band >= BandCount(a.block)) {
        std::cerr << "block " << a.block << " has bands 0.." << BandCount(a.block) - 1 << "\n";
        return s.Close(kExitUsage);
    }
    s.device.Cmd().SetEqBand(a.block, a.band, a.kind, a.freq, a.gain, a.q);
    return s.Close(kExitOk);
}

int RunPlugs(const Options& opt, Session& s) {
    Device& d = s.device;
    d.Home().SynchronizeReadZWAVEThreadProc();
    // The job does not wait for the answer to its last read; the listing must.
    if (d.Link().replyEvent.Wait(2000ms)) d.Link().replyEvent.Set();
    json j = PlugsJson(d.Home());
    if (opt.json)
        std::cout << j.dump(2, ' ', false, kJsonReplace) << "\n";
    else
        PrintPlugs(j);
    if (!d.Home().Synced()) {
        std::cerr << "the Z-Wave module did not answer with a node list that holds its "
                     "controller\n";
        return s.Close(kExitDevice);
    }
    return s.Close(kExitOk);
}

int RunRemoteRead(const Options& opt, Session& s, std::string path) {
    Device& d = s.device;
    if (!d.Home().ReadRemoteKeyTable()) {
        std::cerr << "the device did not report its remote key table\n";
        return s.Close(kExitDevice);
    }
    RemoteFileError err;
    if (!SaveRemoteFile(path, d.Home().RemoteKeyTable(), &err)) {
        std::cerr << err.message << "\n";
        return s.Close(kExitFile);
    }
    const RemoteKeyTable saved = d.Home().RemoteKeyTable();
    if (opt.json)
        std::cout << json{{"file", path}, {"table", Hex(saved.data(), saved.size())}}.dump(
                         -1, ' ', false, kJsonReplace)
                  << "\n";
    else
        std::cout << "saved " << path << "\n";
    return s.Close(kExitOk);
}

int RunRemoteWrite(const Options& opt, Session& s, std::string path) {
    Device& d = s.device;
    // A short file keeps the rest of the table: start from what the device reports.
    d.Home().ReadRemoteKeyTable();
    RemoteKeyTable table = d.Home().RemoteKeyTable();
    RemoteFileError err;
    size_t got = 0;
    if (!LoadRemoteFile(path, table, &err, &got)) {
        std::cerr << err.message << "\n载入遥控文件失败\n";
        return s.Close(kExitFile);
    }
    d.Home().SetRemoteKeyTable(table);
    d.Home().SendRemoteKeyTable();
    if (opt.json)
        std::cout << json{{"file", path},
                          {"bytes", got},
                          {"table", Hex(table.data(), table.size())}}
                         .dump(-1, ' ', false, kJsonReplace)
                  << "\n";
    else
        std::cout << "sent " << got << " bytes of " << path << "\n";
    return s.Close(kExitOk);
}

int RunMode(const Options& opt, Session& s, const std::string& action, const std::string& name) {
    Device& d = s.device;
    int m = ParseMode(name);
    if (m < 0) {
        std::cerr << "mode must be M1..M4\n";
        return s.Close(kExitUsage);
    }
    if (action == "store") {
        d.Cmd().SaveDeviceMode(m);
        return s.Close(kExitOk);
    }
    // The device answers a load or restore and the program reads everything again.
    d.State().currentMode = m;
    d.Cmd().SendCommand({action == "load" ? kCmdLoadMode : kCmdRestoreMode, uint8_t(m)});
    if (!s.sink.WaitFor(kEvSyncDone, kReadBound)) {
        std::cerr << "the device did not answer the mode command\n";
        return s.Close(kExitDevice);
    }
    if (int v = s.VersionCheck()) return s.Close(v);
    if (opt.json) std::cout << InfoJson(d.State()).dump(-1, ' ', false, kJsonReplace) << "\n";
    return s.Close(kExitOk);
}

int OnDevice(const Options& opt, const std::function<int(Session&)>& run) {
    Session s;
    if (int c = s.Connect(opt)) return c;
    return run(s);
}

} // namespace

static int Run(int argc, char** argv) {
    CLI::App app{"fenno-cli: talk to a Fenno amplifier or inspect mode files"};
    app.require_subcommand(1);
    // Options a subcommand does not know go to the top level, so globals may come last.
    app.fallthrough();
    Options opt;
    auto* tcpOpt =
        app.add_option("--tcp", opt.tcp, "amplifier address HOST[:PORT] (default port 30303)");
    app.add_flag("--usb", opt.usb, "use the USB cable")->excludes(tcpOpt);
    app.add_flag("--json", opt.json, "print JSON");

    // The subcommand that ran, bound to its arguments once parsing is done.
    std::function<int()> run;
    auto on = [&](CLI::App* sub, std::function<int()> f) {
        sub->callback([&run, f = std::move(f)] { run = f; });
    };
    auto device = [&](std::function<int(Session&)> f) {
        return [&opt, f = std::move(f)] { return OnDevice(opt, f); };
    };

    auto* info = app.add_subcommand("info", "identity and current mode");
    on(info, device([&](Session& s) { return RunInfo(opt, s); }));

    std::string readPath;
    auto* read = app.add_subcommand("read", "read the whole device and save it as a mode file");
    read->add_option("FILE", readPath, "mode file to write")->required();
    on(read, device([&](Session& s) { return RunRead(opt, s, readPath); }));

    std::string writePath;
    auto* write = app.add_subcommand(
        "write", "load a mode file into the device (and its mode from the name)");
    write->add_option("FILE", writePath, "mode file to send")->required();
    on(write, device([&](Session& s) { return RunWrite(opt, s, writePath); }));

    int setModule = 0, setIndex = 0;
    double setValue = 0;
    auto* set =
        app.add_subcommand("set", "set one parameter (value as the parameter's kind takes it)");
    set->add_option("MODULE", setModule)->required();
    set->add_option("INDEX", setIndex)->required();
    set->add_option("VALUE", setValue)->required();
    on(set, device([&](Session& s) { return RunSet(s, setModule, setIndex, setValue); }));

    EqArgs eqArgs;
    auto* eq = app.add_subcommand("eq", "set one EQ band");
    eq->add_option("BLOCK", eqArgs.block)->required()->check(CLI::Range(0, 23));
    eq->add_option("BAND", eqArgs.band)->required();
    eq->add_option("KIND", eqArgs.kind)->required()->check(CLI::Range(0, 21));
    eq->add_option("FREQ", eqArgs.freq)->required()->check(CLI::Range(20, 20000));
    eq->add_option("GAIN", eqArgs.gain)->required()->check(CLI::Range(-15.0, 15.0));
    eq->add_option("Q", eqArgs.q)->required()->check(CLI::Range(0.1, 30.0));
    on(eq, device([&](Session& s) { return RunEq(s, eqArgs); }));

    std::string modeAction, modeName;
    auto* mode = app.add_subcommand("mode", "load, store or restore a device mode");
    mode->add_option("ACTION", modeAction)
        ->required()
        ->check(CLI::IsMember({"load", "store", "factory"}));
    mode->add_option("MODE", modeName, "M1..M4")->required();
    on(mode, device([&](Session& s) { return RunMode(opt, s, modeAction, modeName); }));

    std::string factoryPath;
    auto* factory = app.add_subcommand("factory", "write the factory image as a mode file");
    factory->add_option("FILE", factoryPath)->required();
    on(factory, [&] { return RunFactory(opt, factoryPath); });

    std::string dumpPath;
    auto* dump = app.add_subcommand("dump", "print a mode file, parameters by name");
    dump->add_option("FILE", dumpPath)->required();
    on(dump, [&] { return RunDump(opt, dumpPath); });

    std::string diffA, diffB;
    auto* diff =
        app.add_subcommand("diff", "the parameters and bands that differ between two mode files");
    diff->add_option("A", diffA)->required();
    diff->add_option("B", diffB)->required();
    on(diff, [&] { return RunDiff(opt, diffA, diffB); });

    auto* plugs =
        app.add_subcommand("plugs", "read the Z-Wave node list, the plug records and the scenes");
    on(plugs, device([&](Session& s) { return RunPlugs(opt, s); }));

    std::string remoteReadPath, remoteWritePath;
    auto* remoteRead = app.add_subcommand(
        "remote-read", "save the remote key table as a .remo file (the device gives bytes 0..15)");
    remoteRead
        ->add_option("FILE", remoteReadPath, "remote file to write (extension forced to .remo)")
        ->required();
    on(remoteRead, device([&](Session& s) { return RunRemoteRead(opt, s, remoteReadPath); }));

    auto* remoteWrite = app.add_subcommand("remote-write", "load a .remo file into the device");
    remoteWrite
        ->add_option("FILE", remoteWritePath, "remote file to send (extension forced to .remo)")
        ->required();
    on(remoteWrite, device([&](Session& s) { return RunRemoteWrite(opt, s, remoteWritePath); }));

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        int code = app.exit(e);
        return code == 0 ? kExitOk : kExitUsage;
    }
    return run ? run() : kExitUsage;
}

int main(int argc, char** argv) {
    // Nothing a device or a file holds may end the tool without an exit status of its own.
    try {
        return Run(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "fenno-cli: " << e.what() << "\n";
        return kExitDevice;
    } catch (...) {
        std::cerr << "fenno-cli: unexpected failure\n";
        return kExitDevice;
    }
}
