/*
 * Turns a parameter store, device identity and home-control state into JSON, and renders text for
 * the terminal from that JSON or from the store itself. Each Print function takes the JSON its
 * matching Json function built, so text and --json output share one source; PrintDump also reads
 * the store again for parameter lines and bands. Parameters are walked through ParamTable and
 * bands through ForEachImageBand, so dump and diff cover the same entries in the same order.
 * LoadWholeModeFile is the loader the inspecting commands share.
 */
#include "tools/cli/reports.h"

#include "eq/eq_block.h"
#include "protocol/mode_file.h"
#include "protocol/param_address.h"
#include "protocol/param_text.h"
#include "protocol/plug_record.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>

namespace fenno::cli {

namespace {

// Raw parameters become an array of count words, each as eight upper-case hex digits (word 0x1A
// gives "0000001A"); every other kind is read from the store's host row, with integer kinds
// truncated to int64 (3.7 gives 3) and the rest kept as doubles.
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

// One text line per parameter, such as "module 3 index 7 NAME (KIND): 1.5", used by both dump and
// diff so the two print parameters alike.
std::string ParamLine(const ParamEntry& e, const std::string& value) {
    return "module " + std::to_string(e.module) + " index " + std::to_string(e.index) + " " +
           NameOf(e) + " (" + ValueKindName(e.kind) + "): " + value;
}

// Every band record the image holds, block by block (the record EQ lives on the PC only).
void ForEachImageBand(const std::function<void(int block, int band)>& f) {
    // RecordCount gives each block its own band count, so blocks are not assumed to hold the same
    // number of bands.
    for (int block = 0; block < kEqBlockCount; ++block)
        for (int band = 0; band < RecordCount(block); ++band)
            f(block, band);
}

// Indexed by scene number in PlugsJson, so the order here is the order of scene numbers 0 to
// kSceneCount - 1.
constexpr const char* kSceneNames[kSceneCount] = {"TV",    "Movie",   "Karaoke",
                                                  "Music", "PowerON", "PowerOFF"};

// Any type byte other than the two known ones prints as "unknown" rather than failing.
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

// Delay and HDMI steps are recognised by their node alone; for other nodes the value maps 0 to
// "off", 99 to "on", 128 through 191 to "key N" with N = value - 128 (130 gives "key 2"), and
// anything else to its plain number.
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

} // namespace

// Two upper-case hex digits per byte with no separators, so n bytes give 2n characters and n = 0
// gives an empty string; the four-byte buffer holds two digits and the terminator.
std::string Hex(const uint8_t* p, size_t n) {
    std::string s;
    char b[4];
    for (size_t i = 0; i < n; ++i) {
        std::snprintf(b, sizeof b, "%02X", p[i]);
        s += b;
    }
    return s;
}

json InfoJson(const DeviceState& s) {
    DeviceInfo info = s.Info();
    // The board code is joined from two parts: boardCode is copied from offset 0 and boardCodeHalf
    // from offset 4, and the six bytes print as twelve hex digits.
    uint8_t board[6];
    std::copy(info.boardCode.begin(), info.boardCode.end(), board);
    std::copy(info.boardCodeHalf.begin(), info.boardCodeHalf.end(), board + 4);
    return {{"model", std::string(info.Model())},    {"mcuVersion", std::string(info.Mcu())},
            {"dspVersion", std::string(info.Dsp())}, {"commandSet", info.commandVersion},
            {"mode", s.currentMode.load()},          {"boardCode", Hex(board, 6)}};
}

// Expects the keys InfoJson writes; the mode is stored zero-based, so mode 0 prints as M1.
void PrintInfo(std::ostream& out, const json& j) {
    out << "model:       " << j["model"].get<std::string>() << "\n"
        << "MCU version: " << j["mcuVersion"].get<std::string>() << "\n"
        << "DSP version: " << j["dspVersion"].get<std::string>() << "\n"
        << "command set: " << j["commandSet"].get<int>() << "\n"
        << "mode:        M" << j["mode"].get<int>() + 1 << "\n"
        << "board code:  " << j["boardCode"].get<std::string>() << "\n";
}

// Header first, then every table parameter with its value, then every image band decoded, then the
// derived values the store keeps outside the parameter table.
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
    // Position 0 of surround.pos goes out as the listener below; entries 1 through 8 form the
    // speaker list, each as a pair of its two coordinates.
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

// Only the derived block is taken from j; parameters and bands are rendered from the store, and
// bands print one-based (band 0 as "band 1").
void PrintDump(std::ostream& out, const ParamStore& s, const DeviceInfo& h, const json& j) {
    out << "header: command set " << h.commandVersion << ", model " << h.Model() << ", MCU "
        << h.Mcu() << ", DSP " << h.Dsp() << "\n";
    for (const ParamEntry& e : ParamTable())
        out << ParamLine(e, Dump(ParamValueJson(s, e))) << "\n";
    ForEachImageBand([&](int block, int band) {
        out << kEqBlocks[block].titleEn << " band " << band + 1 << ": "
            << BandText(s.ReadEqBand(block, band)) << "\n";
    });
    out << Dump(j["derived"], 2) << "\n";
}

json DiffJson(const ParamStore& a, const ParamStore& b) {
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
    // The bytes from kSurroundLevelOffset up to kParamSectionOffset are compared as one range; the
    // result says only whether they differ, not where.
    bool other =
        !std::equal(a.image.begin() + kSurroundLevelOffset, a.image.begin() + kParamSectionOffset,
                    b.image.begin() + kSurroundLevelOffset);
    return {{"params", changes}, {"eq", bands}, {"surroundDiffers", other}};
}

// Each parameter change is looked up again by module and index to reuse ParamLine; "no
// differences" prints only when all three parts are empty.
void PrintDiff(std::ostream& out, const json& diff) {
    const json& changes = diff["params"];
    const json& bands = diff["eq"];
    const bool other = diff["surroundDiffers"].get<bool>();
    for (const auto& c : changes) {
        const ParamEntry* e = FindParam(c["module"].get<int>(), c["index"].get<int>());
        out << ParamLine(*e, Dump(c["a"]) + " -> " + Dump(c["b"])) << "\n";
    }
    for (const auto& c : bands)
        out << c["title"].get<std::string>() << " band " << c["band"].get<int>() + 1 << ": "
            << c["a"].get<std::string>() << " -> " << c["b"].get<std::string>() << "\n";
    if (other) out << "surround levels or layout differ\n";
    if (changes.empty() && bands.empty() && !other) out << "no differences\n";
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
            // Empty slots are dropped, so an unused scene ends up with an empty step list.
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

// Scene steps print on the scene's line, comma-separated, through StepText; a scene without steps
// prints " empty".
void PrintPlugs(std::ostream& out, const json& j) {
    out << "controller: " << (j["controller"].get<bool>() ? "present" : "absent") << "\n";
    if (j["plugs"].empty()) out << "no plugs\n";
    for (const auto& p : j["plugs"])
        out << "plug " << p["node"].get<int>() << ": " << p["name"].get<std::string>() << " ("
            << p["typeName"].get<std::string>() << "), state " << p["state"].get<int>() << "\n";
    for (const auto& sc : j["scenes"]) {
        out << "scene " << sc["scene"].get<int>() << " " << sc["name"].get<std::string>() << ":";
        if (sc["steps"].empty()) out << " empty";
        bool first = true;
        for (const auto& st : sc["steps"]) {
            out << (first ? " " : ", ")
                << StepText({st["node"].get<uint8_t>(), st["value"].get<uint8_t>()});
            first = false;
        }
        out << "\n";
    }
}

// The size is taken before loading with an error_code, so a missing file does not throw here and
// load errors are reported first. If the size could not be read the truncation check is skipped;
// otherwise a file shorter than kModeFileSize is refused even when LoadModeFile accepted it.
bool LoadWholeModeFile(std::ostream& err, const std::string& path, ParamStore& store,
                       DeviceInfo& header, std::string_view model) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    ModeFileError e;
    if (!LoadModeFile(path, store, model, &e, &header)) {
        // A version mismatch gets its own wording naming command set 24; other failures print the
        // loader's message alone.
        err << path << ": "
            << (e.badVersion ? "not a mode file of command set 24 (" + e.message + ")" : e.message)
            << "\n";
        return false;
    }
    if (!ec && size < uintmax_t(kModeFileSize)) {
        err << path << ": truncated: " << size << " of " << kModeFileSize << " bytes\n";
        return false;
    }
    return true;
}

} // namespace fenno::cli
