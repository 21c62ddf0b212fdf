/*
 * Turns filters read from a filter file into band settings for EQ blocks, and reads blocks back as
 * bands to write out. PlaceFileOnBlock gathers the filters of one file for a single block;
 * PlaceFileOnOutputs gathers them per output channel named by the file's sections. Both hand their
 * filters to PlaceFilters, which puts them on FreeBands in order through the editors' setters and
 * StoredBand, notes every line skipped or changed, and resets the bands left over with FlatBand.
 * ApplyBands turns the results into SetEqBand calls; ApplyBandsToStore routes them through a
 * Commands with no link, and ReadBlockBands reads those same free bands back.
 */
#include "measure/placement.h"

#include "eq/eq_band.h"
#include "eq/eq_block.h"
#include "eq/eq_model.h"
#include "protocol/channel_logic.h"
#include "protocol/device_state.h"
#include "protocol/eq_record.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>

namespace fenno {
namespace {

std::string Format(const char* fmt, double a, double b = 0) {
    // Text longer than the 160-byte buffer is cut; both numbers are always passed and the format
    // uses what it needs.
    std::array<char, 160> buf{};
    std::snprintf(buf.data(), buf.size(), fmt, a, b);
    return buf.data();
}

// Rounding smaller than this share of the frequency is what any file writer's decimals give
// and is not worth a note; a band moved further is reported.
constexpr double kFreqNoteShare = 0.002;

} // namespace

std::vector<int> FreeBands(int block) {
    // Output blocks offer bands 0..kGroupMasterBand-1; other blocks offer all BandCount bands.
    const int count = IsOutputBlock(block) ? kGroupMasterBand : BandCount(block);
    std::vector<int> bands(count);
    for (int b = 0; b < count; ++b)
        bands[b] = b;
    return bands;
}

BandSetting StoredBand(int band, int kind, double freqHz, double gainDb, double q) {
    BandSetting s;
    s.band = band;
    s.kind = kind;
    const int freq =
        int(std::lround(std::clamp(freqHz, double(kBandFreqMin), double(kBandFreqMax))));
    // Gain to a tenth of a dB, halves away from zero: -3.25 becomes -3.3.
    const float gain = float(std::round(gainDb * 10.0) / 10.0);
    // Q to the nearest thousandth. The record truncates q * 1000 in single precision, which
    // turns some thousandths (1.009) into the one below; those get a nudge that SetEqBand
    // passes on, so the record holds the thousandth meant.
    const double thousandths = std::round(q * 1000.0);
    float qr = float(thousandths / 1000.0);
    // For q = 1.009, thousandths is 1009; if the decoded record falls below 1008.5 thousandths, qr
    // becomes 1.0092, enough to land on 1009 without reaching 1010.
    if (DecodeEqRecord(EncodeEqRecord(gain, freq, qr, uint8_t(kind)).data()).q * 1000.0f <
        float(thousandths) - 0.5f)
        qr = float((thousandths + 0.2) / 1000.0);
    const EqRecord r = DecodeEqRecord(EncodeEqRecord(gain, freq, qr, uint8_t(kind)).data());
    // Frequency and gain come from the decoded record, so they are what the device will hold; q is
    // returned as the possibly nudged qr.
    s.freqHz = r.freqHz;
    s.gainDb = r.gainDb;
    s.q = qr;
    return s;
}

BandSetting FlatBand(int block, int band) {
    const auto freqs = DefaultFreqs(block);
    // Bands past the default list fall back to 1000 Hz.
    const int f = band < int(freqs.size()) ? freqs[band] : 1000;
    return StoredBand(band, kFilterPeq, f, 0.0, kDefaultPeqQ);
}

BlockImport PlaceFilters(int block, std::span<const FileFilter> filters) {
    BlockImport out;
    out.block = block;
    const std::vector<int> free = FreeBands(block);
    size_t next = 0;
    for (const FileFilter& f : filters) {
        // Each filter beyond the free bands gets its own note and is not placed.
        if (next >= free.size()) {
            out.notes.push_back(LineNote(
                f.line, f.text,
                {"已跳过：该均衡只有 " + std::to_string(free.size()) + " 个可用频段",
                 "skipped: the EQ has only " + std::to_string(free.size()) + " free bands"}));
            continue;
        }
        // The band rules, through the same setters the editors use.
        EqBand band;
        band.kind = f.kind;
        SetBandFrequency(band, float(f.freqHz));
        SetBandGain(band, float(f.gainDb));
        SetBandQ(band, float(f.q));
        const BandSetting s = StoredBand(free[next++], f.kind, band.frequency, band.gain, band.q);
        std::vector<std::string> zh, en;
        // The threshold is 0.2% of the file's frequency: a 31.5 Hz filter stored at 32 Hz moves
        // 0.5 Hz, above 0.063 Hz, and is noted.
        if (std::fabs(f.freqHz - s.freqHz) > kFreqNoteShare * f.freqHz) {
            zh.push_back(Format("频率 %.2f Hz 改为 %.0f Hz", f.freqHz, s.freqHz));
            en.push_back(Format("frequency %.2f Hz set to %.0f Hz", f.freqHz, s.freqHz));
        }
        if (std::fabs(f.gainDb - s.gainDb) > 0.001) {
            zh.push_back(Format("增益 %.2f dB 改为 %.1f dB", f.gainDb, s.gainDb));
            en.push_back(Format("gain %.2f dB set to %.1f dB", f.gainDb, s.gainDb));
        }
        // Half a thousandth of tolerance keeps StoredBand's nudge of 0.0002 out of the notes.
        if (std::fabs(f.q - s.q) > 0.0005) {
            zh.push_back(Format("Q %.4g 改为 %.3f", f.q, s.q));
            en.push_back(Format("Q %.4g set to %.3f", f.q, s.q));
        }
        if (!en.empty()) {
            std::string z = "已修改（设备频段范围：20–20000 Hz，±15 dB，Q 0.1–30，架式与通滤 Q "
                            "0.1–2）：",
                        e = "changed to fit the device's bands (20-20000 Hz, ±15 dB, Q 0.1-30, "
                            "shelves and pass filters Q 0.1-2): ";
            for (size_t k = 0; k < en.size(); ++k) {
                z += (k ? "，" : "") + zh[k];
                e += (k ? ", " : "") + en[k];
            }
            out.notes.push_back(LineNote(f.line, f.text, {z, e}));
        }
        out.bands.push_back(s);
    }
    // Free bands no filter reached become flat PEQs, so applying the import overwrites whatever
    // they held.
    for (; next < free.size(); ++next)
        out.bands.push_back(FlatBand(block, free[next]));
    return out;
}

BlockImport PlaceFileOnBlock(int block, const FilterFile& file) {
    std::vector<FileFilter> filters;
    std::vector<TextPair> notes;
    bool namedTaken = false;
    for (const FilterSection& s : file.sections) {
        // A section whose only channel is "ALL", the part before any Channel: line among them, is
        // always taken; of the named sections only the first with filters is taken.
        const bool all = s.channels.size() == 1 && s.channels[0] == "ALL";
        if (all || (!namedTaken && !s.filters.empty())) {
            filters.insert(filters.end(), s.filters.begin(), s.filters.end());
            if (!all) namedTaken = true;
        } else if (!s.filters.empty()) {
            notes.push_back(LineNote(s.line, s.text,
                                     {"已跳过该声道段：导入到全部输出时才使用",
                                      "section skipped: it is used when importing into all "
                                      "outputs"}));
        }
    }
    BlockImport r = PlaceFilters(block, filters);
    // Section notes go before the notes of individual filters.
    r.notes.insert(r.notes.begin(), notes.begin(), notes.end());
    return r;
}

std::vector<int> ChannelsForName(const ParamStore& store, const std::string& name) {
    std::vector<int> out;
    if (name == "ALL") {
        for (int ch = 0; ch < kOutputChannels; ++ch)
            out.push_back(ch);
        return out;
    }
    // A digit 1..8 names a channel directly: "3" is channel 2.
    if (name.size() == 1 && name[0] >= '1' && name[0] <= '8') return {name[0] - '1'};
    static const std::map<std::string, int> roles{
        {"L", kRoleL},     {"R", kRoleR},     {"C", kRoleCen},  {"CEN", kRoleCen},
        {"LFE", kRoleSub}, {"SUB", kRoleSub}, {"SL", kRoleSL},  {"SR", kRoleSR},
        {"RL", kRoleSBL},  {"SBL", kRoleSBL}, {"RR", kRoleSBR}, {"SBR", kRoleSBR}};
    const auto it = roles.find(name);
    if (it == roles.end()) return out;
    // A role name selects every output channel holding that role, so one name may select several
    // channels or none.
    for (int ch = 0; ch < kOutputChannels; ++ch)
        if (ChannelRole(store, ch) == it->second) out.push_back(ch);
    return out;
}

std::vector<BlockImport> PlaceFileOnOutputs(const FilterFile& file, const ParamStore& store) {
    std::array<std::vector<FileFilter>, kOutputChannels> perChannel;
    std::array<bool, kOutputChannels> named{};
    std::vector<TextPair> notes;
    for (const FilterSection& s : file.sections) {
        std::array<bool, kOutputChannels> sel{};
        for (const std::string& name : s.channels) {
            const std::vector<int> chs = ChannelsForName(store, name);
            if (chs.empty() && s.line > 0)
                notes.push_back(LineNote(
                    s.line, s.text,
                    {"未找到声道 " + name + "，其滤波器未使用",
                     "no output channel has the name " + name + "; its filters are not used"}));
            for (int ch : chs)
                sel[ch] = true;
        }
        // The part before any Channel: line only counts when it holds filters.
        if (s.line == 0 && s.filters.empty()) continue;
        for (int ch = 0; ch < kOutputChannels; ++ch) {
            if (!sel[ch]) continue;
            named[ch] = true;
            perChannel[ch].insert(perChannel[ch].end(), s.filters.begin(), s.filters.end());
        }
    }
    std::vector<BlockImport> out;
    for (int ch = 0; ch < kOutputChannels; ++ch) {
        // Channels no section selected get no import, so their blocks are left unchanged.
        if (!named[ch]) continue;
        out.push_back(PlaceFilters(kFirstOutputBlock + ch, perChannel[ch]));
    }
    if (!out.empty())
        out.front().notes.insert(out.front().notes.begin(), notes.begin(), notes.end());
    else if (!notes.empty()) {
        // Nothing matched: the notes still have to reach the user.
        BlockImport none;
        // Block -1 marks a result that only carries notes.
        none.block = -1;
        none.notes = notes;
        out.push_back(std::move(none));
    }
    return out;
}

void ApplyBands(Commands& commands, int block, std::span<const BandSetting> bands) {
    // One SetEqBand per setting, in the order given.
    for (const BandSetting& b : bands)
        commands.SetEqBand(block, b.band, b.kind, b.freqHz, b.gainDb, b.q);
}

void ApplyBandsToStore(ParamStore& store, int block, std::span<const BandSetting> bands) {
    DeviceState state;
    Commands commands(store, state); // no link: the setters only update the store
    ApplyBands(commands, block, bands);
}

std::vector<FilterBand> ReadBlockBands(const ParamStore& store, int block) {
    std::vector<FilterBand> out;
    // The same FreeBands as placement, so reading back covers exactly the bands an import writes.
    for (int b : FreeBands(block)) {
        const EqRecord r = store.ReadEqBand(block, b);
        out.push_back({r.type, double(r.freqHz), double(r.gainDb), double(r.q)});
    }
    return out;
}

} // namespace fenno
