/*
 * The CLI's EQ commands: importing a filter file into one block or the outputs, exporting a block
 * as text, and fitting automatic EQ to a measurement. Each command checks its arguments and reads
 * its text files first. It then hands a StoreWork lambda to OnStore, which takes a ParamStore from
 * a --mode file or by reading the connected device and runs the lambda on it. OnStore then saves
 * the bands the lambda returns to -o OUT.mode or sends them to the device. Results print as a band
 * table or as JSON.
 */
#include "tools/cli/measure_commands.h"

#include "eq/eq_block.h"
#include "measure/auto_eq.h"
#include "measure/filter_file.h"
#include "measure/placement.h"
#include "protocol/file_io.h"
#include "protocol/mode_file.h"
#include "protocol/session.h"
#include "tools/cli/reports.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <optional>

namespace fenno::cli {
namespace {

// Filter, measurement and curve files are small; anything larger is not one of them.
constexpr size_t kMaxTextFile = 8u << 20;

// Reading at most one byte past the limit tells an exactly 8 MiB file from a larger one without
// loading all of it. Every failure is printed here and returns nullopt.
std::optional<std::string> ReadText(const Context& c, const std::string& path, const char* what) {
    std::vector<uint8_t> bytes;
    if (int e = ReadFileUpTo(path, kMaxTextFile + 1, bytes)) {
        c.io.err << path << ": cannot read the " << what << ": " << std::strerror(e) << "\n";
        return std::nullopt;
    }
    if (bytes.size() > kMaxTextFile) {
        c.io.err << path << ": too large for a " << what << "\n";
        return std::nullopt;
    }
    return std::string(bytes.begin(), bytes.end());
}

bool WriteText(const Context& c, const std::string& path, const std::string& text) {
    if (int e =
            WriteFileAtomically(path, reinterpret_cast<const uint8_t*>(text.data()), text.size())) {
        c.io.err << WriteFailText(e, path) << "\n";
        return false;
    }
    return true;
}

// Gain is rounded to 0.1 dB and Q to 0.001, so gain 3.14159 and q 0.70712 become 3.1 and 0.707.
json BandsJson(int block, const std::vector<BandSetting>& bands) {
    json list = json::array();
    for (const BandSetting& b : bands)
        list.push_back({{"band", b.band},
                        {"kind", b.kind},
                        {"freq", b.freqHz},
                        {"gain", std::round(b.gainDb * 10.0) / 10.0},
                        {"q", std::round(b.q * 1000.0) / 1000.0}});
    return {{"block", block}, {"bands", list}};
}

// Bands print one-based. snprintf cuts a line that would pass the 96-byte buffer.
void PrintBands(std::ostream& out, int block, const std::vector<BandSetting>& bands) {
    out << EqBlockTitle(block, 1) << " (block " << block << ")\n";
    char line[96];
    for (const BandSetting& b : bands) {
        std::snprintf(line, sizeof line, "  band %2d  %-3s %5d Hz  %+5.1f dB  Q %.3f\n", b.band + 1,
                      KindListCaption(b.kind, 1), b.freqHz, double(b.gainDb), double(b.q));
        out << line;
    }
}

// Runs `work` on the bands of a store, loaded from the mode file or read from the device, and
// saves or sends what it changed. work returns the blocks and bands to set, or an exit status.
using StoreWork = std::function<int(const ParamStore&, std::vector<BlockImport>&)>;

// The lambda always runs, so its printed preview appears even when nothing is saved. A file store
// is saved only when changes is set and -o is given. A device store is changed by commands, and
// Close then waits for them to be answered.
int OnStore(const Context& c, const ModeTarget& mode, bool changes, const StoreWork& work) {
    if (!mode.modeIn.empty()) {
        ParamStore store;
        DeviceInfo header;
        if (!LoadWholeModeFile(c.io.err, mode.modeIn, store, header)) return kExitFile;
        std::vector<BlockImport> set;
        if (int code = work(store, set)) return code;
        // This is reached by auto-eq with --mode but no -o, which only prints the fit.
        if (!changes || mode.modeOut.empty()) return kExitOk;
        for (const BlockImport& b : set)
            ApplyBandsToStore(store, b.block, b.bands);
        ModeFileError err;
        if (!SaveModeFile(mode.modeOut, store, header, &err)) {
            c.io.err << err.message << "\n";
            return kExitFile;
        }
        return kExitOk;
    }
    Session s(c.io);
    if (int code = s.Connect(c.opt)) return code;
    Device& d = s.device;
    // The whole store is read first, so work sees the device's current bands.
    if (int v = s.Report(RunReadSession(d))) return s.Close(v);
    std::vector<BlockImport> set;
    if (int code = work(d.Store(), set)) return s.Close(code);
    if (changes)
        for (const BlockImport& b : set)
            ApplyBands(d.Cmd(), b.block, b.bands);
    return s.Close(kExitOk);
}

// "--mode IN -o OUT": a change needs both, or neither for the device.
bool CheckModeArgs(const Context& c, const ModeTarget& m, bool outputRequired) {
    if (!m.modeOut.empty() && m.modeIn.empty()) {
        c.io.err << "-o needs --mode IN.mode: the device is changed directly\n";
        return false;
    }
    if (outputRequired && !m.modeIn.empty() && m.modeOut.empty()) {
        c.io.err << "--mode needs -o OUT.mode for the changed mode file\n";
        return false;
    }
    return true;
}

// The whole string must be a number that IsValidBlock accepts, so "7x" and " 7" are refused.
std::optional<int> ParseBlock(const std::string& s) {
    int v = -1;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || !IsValidBlock(v)) return std::nullopt;
    return v;
}

void PrintNotes(const Context& c, const std::vector<TextPair>& notes) {
    for (const TextPair& n : notes)
        c.io.err << "note: " << n.en << "\n";
}

bool ParseRange(const std::string& s, double& lo, double& hi) {
    // The search starts at index 1, so a leading sign is not taken as the separator. Example:
    // "20-16000" has its dash at 2, and the sides use 2 and 5 characters, so both are fully
    // consumed.
    const size_t dash = s.find('-', 1);
    if (dash == std::string::npos) return false;
    try {
        size_t a = 0, b = 0;
        lo = std::stod(s.substr(0, dash), &a);
        hi = std::stod(s.substr(dash + 1), &b);
        if (a != dash || b != s.size() - dash - 1) return false;
    } catch (...) {
        return false;
    }
    // The upper bound must pass 1.5 times the lower, so "1000-1400" fails and "1000-1600" passes.
    return lo >= 20 && hi <= 20000 && hi > lo * 1.5;
}

} // namespace

int RunEqImport(const Context& c, const std::string& target, const std::string& file,
                const ModeTarget& mode) {
    const bool outputs = target == "outputs";
    const std::optional<int> block = outputs ? std::nullopt : ParseBlock(target);
    if (!outputs && !block) {
        c.io.err << "BLOCK must be 0..23 or \"outputs\", not '" << target << "'\n";
        return kExitUsage;
    }
    if (!CheckModeArgs(c, mode, true)) return kExitUsage;
    const std::optional<std::string> text = ReadText(c, file, "filter file");
    if (!text) return kExitFile;
    const FilterFile parsed = ParseFilterFile(*text);
    size_t filters = 0;
    for (const FilterSection& s : parsed.sections)
        filters += s.filters.size();
    // No Filter lines means the file is of another kind. Filter lines with no usable filter mean
    // nothing can be set.
    if (parsed.filterLines == 0 || filters == 0) {
        PrintNotes(c, parsed.notes);
        c.io.err << file
                 << (parsed.filterLines == 0
                         ? ": not a REW or Equalizer APO filter file (no Filter lines)\n"
                         : ": none of its filters can be set on the device\n");
        return kExitFile;
    }
    return OnStore(c, mode, true, [&](const ParamStore& store, std::vector<BlockImport>& set) {
        if (outputs) {
            set = PlaceFileOnOutputs(parsed, store);
            // A negative block on the first entry is how the outputs placement is read as naming
            // no output channel.
            if (!set.empty() && set.front().block < 0) {
                PrintNotes(c, parsed.notes);
                PrintNotes(c, set.front().notes);
                c.io.err << file << ": no section of the file names an output channel\n";
                // Both returns are int, so the lambda's deduced return type matches.
                return int(kExitFile);
            }
        } else {
            set.push_back(PlaceFileOnBlock(*block, parsed));
        }
        PrintNotes(c, parsed.notes);
        json j = json::array();
        for (const BlockImport& b : set) {
            PrintNotes(c, b.notes);
            if (c.opt.json)
                j.push_back(BandsJson(b.block, b.bands));
            else
                PrintBands(c.io.out, b.block, b.bands);
        }
        if (c.opt.json) c.io.out << Dump(j, 2) << "\n";
        return int(kExitOk);
    });
}

int RunEqExport(const Context& c, int block, const std::string& format, const std::string& outPath,
                const ModeTarget& mode) {
    if (!CheckModeArgs(c, {mode.modeIn, {}}, false)) return kExitUsage;
    // A failed write is kept apart and returned only when OnStore itself succeeded.
    int written = kExitOk;
    const int code =
        OnStore(c, mode, false, [&](const ParamStore& store, std::vector<BlockImport>&) {
            std::vector<FilterBand> bands = ReadBlockBands(store, block);
            const std::string title = EqBlockTitle(block, 1);
            // "rew" and "biquad" select their writers. Any other format gives the APO text.
            const std::string text = format == "rew"      ? WriteRew(bands, title)
                                     : format == "biquad" ? WriteBiquads(bands)
                                                          : WriteApo(bands, title);
            if (outPath.empty()) {
                c.io.out << text;
            } else if (!WriteText(c, outPath, text)) {
                written = kExitFile;
            } else if (!c.opt.json) {
                c.io.out << "wrote " << outPath << "\n";
            }
            return int(kExitOk);
        });
    return code ? code : written;
}

int RunAutoEq(const Context& c, const AutoEqArgs& a) {
    AutoEqOptions o;
    if (!ParseRange(a.range, o.lowHz, o.highHz)) {
        c.io.err << "--range must be LO-HI in Hz within 20-20000, e.g. 20-16000\n";
        return kExitUsage;
    }
    const int free = int(FreeBands(a.block).size());
    // The default is 10 bands capped by the free ones: with 6 free bands it is 6.
    const int bands = a.bands == 0 ? std::min(10, free) : a.bands;
    if (bands < 1 || bands > free) {
        c.io.err << "--bands must be 1.." << free << " for block " << a.block << "\n";
        return kExitUsage;
    }
    if (!CheckModeArgs(c, a.mode, false)) return kExitUsage;
    o.bands = bands;
    o.maxBoostDb = a.maxBoost;
    o.shelves = a.shelves;
    o.smoothing = a.smoothing;
    std::string houseFile;
    if (a.target == "flat") {
        o.target.kind = Target::Flat;
    } else if (a.target.starts_with("tilt:")) {
        try {
            size_t used = 0;
            const std::string v = a.target.substr(5);
            o.target.tiltDbPerOctave = std::stod(v, &used);
            if (used != v.size() || std::fabs(o.target.tiltDbPerOctave) > 6) throw 0;
        } catch (...) {
            c.io.err << "--target tilt:DB_PER_OCT takes a number within -6..6\n";
            return kExitUsage;
        }
        o.target.kind = Target::Tilt;
    } else {
        houseFile = a.target;
    }

    // The measurement and house curve are read before OnStore, so a bad file fails before any
    // connection.
    const std::optional<std::string> text = ReadText(c, a.measurement, "measurement");
    if (!text) return kExitFile;
    TextPair why;
    const std::optional<Curve> measured = ReadMeasurement(*text, &why);
    if (!measured) {
        c.io.err << a.measurement << ": " << why.en << "\n";
        return kExitFile;
    }
    if (!houseFile.empty()) {
        const std::optional<std::string> house = ReadText(c, houseFile, "house curve");
        if (!house) return kExitFile;
        const std::optional<Curve> curve = ReadHouseCurve(*house, &why);
        if (!curve) {
            c.io.err << houseFile << ": " << why.en << "\n";
            return kExitFile;
        }
        o.target.kind = Target::House;
        o.target.house = *curve;
    }

    return OnStore(c, a.mode, true, [&](const ParamStore& store, std::vector<BlockImport>& set) {
        const AutoEqResult r = AutoEq(a.block, *measured, FixedBands(store, a.block), o);
        // Only the first `bands` settings are printed, while the whole r.bands list is passed on
        // to be set.
        const std::vector<BandSetting> fitted(r.bands.begin(), r.bands.begin() + bands);
        if (c.opt.json) {
            json j = BandsJson(a.block, fitted);
            // RMS errors and peak boost are rounded to 0.01 dB.
            j["rms_before_db"] = std::round(r.rmsBeforeDb * 100.0) / 100.0;
            j["rms_after_db"] = std::round(r.rmsAfterDb * 100.0) / 100.0;
            j["peak_boost_db"] = std::round(r.peakBoostDb * 100.0) / 100.0;
            j["boost_held"] = r.boostHeld;
            j["range"] = {o.lowHz, o.highHz};
            c.io.out << Dump(j, 2) << "\n";
        } else {
            PrintBands(c.io.out, a.block, fitted);
            char line[160];
            std::snprintf(line, sizeof line,
                          "RMS error %.2f dB before, %.2f dB after (%.0f-%.0f Hz); highest boost "
                          "%+.1f dB\n",
                          r.rmsBeforeDb, r.rmsAfterDb, o.lowHz, o.highHz, r.peakBoostDb);
            c.io.out << line;
        }
        if (!r.boostHeld)
            c.io.err << "warning: the block's other bands alone exceed the maximum boost\n";
        set.push_back({a.block, r.bands, {}});
        return int(kExitOk);
    });
}

} // namespace fenno::cli
