/*
 * Answers questions about output channels 0..7 from a ParamStore and turns a channel copy into
 * Commands calls. A channel's role comes from its role host value. LinkSet, LinkGroup and
 * RolePartner combine roles with the three link flags to find which channels an edit reaches.
 * ChannelsEqual and CopyChannel look at the same settings, and CopyChannel sends only the items
 * that differ in the store it is given. The compressor helpers convert between the four stored
 * compressor values and slider positions.
 */
#include "protocol/channel_logic.h"

#include "eq/eq_block.h"
#include "protocol/param_address.h"
#include "protocol/value_convert.h"

#include <cmath>
#include <limits>

namespace fenno {
namespace {

// Indexed by SpeakerRole value, so both name tables must follow the enum's order.
constexpr std::array<std::string_view, kSpeakerRoleCount> kRoleNamesZh{
    "前置左", "前置右", "侧环绕左", "侧环绕右", "超低", "中置", "后环绕左", "后环绕右"};
constexpr std::array<std::string_view, kSpeakerRoleCount> kRoleNamesEn{
    "CH-L", "CH-R", "CH-SL", "CH-SR", "CH-SUB", "CH-CEN", "CH-SBL", "CH-SBR"};

using ChannelField = ParamAddress OutputChannelAddresses::*;
using O = OutputChannelAddresses;
// The four level fields that ChannelsEqual and CopyChannel both go through.
constexpr std::array<ChannelField, 4> kLevels{&O::directLevel, &O::reverbLevel, &O::echoLevel,
                                              &O::musicLevel};
constexpr int kOutputEqBands = 13; // 0..9 listed, 10..12 the crossover's extra sections
constexpr int kAdvancedEqBands = 8;

bool IsOutputChannel(int ch) {
    return ch >= 0 && ch < kOutputChannels;
}

// ChannelField is a pointer to member, so this one helper reads any field: the channel's address
// gives the module and index, and the store supplies the host value.
double HostOf(const ParamStore& store, int ch, ChannelField field) {
    const ParamAddress a = OutputChannelParams(ch).*field;
    return store.Host(a.module, a.index);
}

bool SameCompressor(const CompressorValues& a, const CompressorValues& b) {
    return a.threshold == b.threshold && a.ratio == b.ratio && a.attackMs == b.attackMs &&
           a.releaseMs == b.releaseMs;
}

bool SameBand(const EqRecord& a, const EqRecord& b) {
    return a.gainDb == b.gainDb && a.freqHz == b.freqHz && a.q == b.q && a.type == b.type;
}

// Only zero against non-zero counts, the same split SetDelayMode makes when it stores the mode as
// 0 or 1.
bool SameDelayMode(const ParamStore& store, int a, int b) {
    return (store.delayMode[a] != 0) == (store.delayMode[b] != 0);
}

// The split row as Commands::FindDelaySplitRow finds it, for callers that hold only the store.
int SplitRow(const ParamStore& store, int ch) {
    // Band 13 of an output block holds the first split filter at 500 + 100 × row Hz, so the row is
    // recovered from its frequency: 700 Hz gives row 2. A frequency that matches no row gives row
    // 0.
    const int f = store.ReadEqBand(ch + kFirstOutputBlock, 13).freqHz;
    for (int r = 0; r < kDelaySplitRows; ++r)
        if (500 + 100 * r == f) return r;
    return 0;
}

// A record keeps Q as trunc(q × 1000) formed in float, so a decoded Q can encode one step
// below its own field (0.251 → 250). The next float up always lands on the field again.
float QForCopy(const ParamStore& store, int block, int band, const EqRecord& src) {
    // Encodes the decoded band again and compares bytes 4 and 5 with the stored record. When they
    // match, the decoded Q writes the same record. Otherwise the next float above it is returned,
    // so a field of 251 decoding to about 0.251 is not written back as 250.
    const uint8_t* raw = store.EqRecordAt(block, band);
    const EqRecordBytes again = EncodeEqRecord(src.gainDb, src.freqHz, src.q, src.type);
    if (again[4] == raw[4] && again[5] == raw[5]) return src.q;
    return std::nextafter(src.q, std::numeric_limits<float>::infinity());
}

// NaN or an infinity falls back to range.min / range.scale. Finite values pass through unchanged,
// even when they lie outside the range.
float StoredOrMin(float value, const SliderRange& range) {
    return std::isfinite(value) ? value : float(range.min / range.scale);
}

// The position goes through SafeSliderPosition with the slider's min and max before FromSlider
// turns it into a value.
float FromClampedPosition(int position, const SliderRange& range) {
    return FromSlider(SafeSliderPosition(position, 1.0, range.min, range.max), range);
}

} // namespace

std::string_view RoleName(int role, int language) {
    if (role < 0 || role >= kSpeakerRoleCount) return {};
    // Any language other than 0 picks the English captions.
    return language == 0 ? kRoleNamesZh[role] : kRoleNamesEn[role];
}

int RoleSelectorIndex(int role) {
    return role >= 0 && role < kSpeakerRoleCount ? role : -1;
}

// Pairs are adjacent even/odd roles (0/1, 2/3, 6/7), so the partner is the neighbour: SL 2 gives
// SR 3, and SBR 7 gives SBL 6. SUB and CEN are turned away first by RoleLinkPair.
int RolePartner(int role) {
    if (RoleLinkPair(role) < 0) return kNoRole;
    return role % 2 == 0 ? role + 1 : role - 1;
}

int RoleLinkPair(int role) {
    switch (role) {
    case kRoleL:
    case kRoleR:
        return 0;
    case kRoleSL:
    case kRoleSR:
        return 1;
    case kRoleSBL:
    case kRoleSBR:
        return 2;
    default:
        return -1;
    }
}

int ChannelRole(const ParamStore& store, int ch) {
    if (!IsOutputChannel(ch)) return kNoRole;
    const double v = HostOf(store, ch, &O::role);
    // The negated form also sends NaN to kNoRole. A value such as 3.7 truncates to role 3.
    if (!(v >= 0 && v < kSpeakerRoleCount)) return kNoRole;
    return int(v);
}

std::optional<LinkFlags> LinkFlagsFromQtOption(std::span<const uint8_t> record) {
    // Bytes 3..7 are not read, and any non-zero byte among 0..2 reads as linked.
    if (record.size() != kQtOptionRecordSize) return std::nullopt;
    LinkFlags flags{};
    for (int i = 0; i < kLinkPairCount; ++i)
        flags[i] = record[i] != 0 ? 1 : 0;
    return flags;
}

std::array<uint8_t, kQtOptionRecordSize> QtOptionFromLinkFlags(const LinkFlags& flags) {
    std::array<uint8_t, kQtOptionRecordSize> record{};
    for (int i = 0; i < kLinkPairCount; ++i)
        record[i] = flags[i] != 0 ? 1 : 0;
    return record;
}

// The channel is always in its own set. When its pair is linked, every channel whose role is the
// channel's role or the partner role joins: an edit of an R channel reaches all L and R channels.
// An unlinked pair, or a role outside the pairs, gives the channel alone, even if other channels
// share its role.
ChannelMask LinkSet(const ParamStore& store, const LinkFlags& flags, int channel) {
    ChannelMask mask{};
    if (!IsOutputChannel(channel)) return mask;
    mask[channel] = true;
    const int role = ChannelRole(store, channel);
    const int pair = RoleLinkPair(role);
    if (pair < 0 || flags[pair] == 0) return mask;
    const int partner = RolePartner(role);
    for (int j = 0; j < kOutputChannels; ++j) {
        const int r = ChannelRole(store, j);
        if (r == role || r == partner) mask[j] = true;
    }
    return mask;
}

std::vector<int> MaskChannels(const ChannelMask& mask) {
    std::vector<int> channels;
    for (int j = 0; j < kOutputChannels; ++j)
        if (mask[j]) channels.push_back(j);
    return channels;
}

std::vector<int> LinkGroup(const ParamStore& store, int pair) {
    std::vector<int> group;
    // A pair outside 0..2 gives an empty group. Channels with no role never match, because
    // RoleLinkPair of kNoRole is -1.
    if (pair < 0 || pair >= kLinkPairCount) return group;
    for (int j = 0; j < kOutputChannels; ++j)
        if (RoleLinkPair(ChannelRole(store, j)) == pair) group.push_back(j);
    return group;
}

bool ChannelsEqual(const ParamStore& store, int a, int b) {
    if (!IsOutputChannel(a) || !IsOutputChannel(b)) return false;
    // An invalid index is never equal, and a channel is equal to itself without reading the store.
    if (a == b) return true;
    for (ChannelField f :
         {kLevels[0], kLevels[1], kLevels[2], kLevels[3], &O::eqBypass, &O::delaySwitch,
          &O::delayTime, &O::compressorSwitch, &O::advancedEqBypass})
        if (HostOf(store, a, f) != HostOf(store, b, f)) return false;
    // The split row is compared through band 13's frequency. Bands 13 and 14 themselves lie
    // outside the band loop below, which covers bands 0..12.
    if (!SameDelayMode(store, a, b) || SplitRow(store, a) != SplitRow(store, b)) return false;
    // Both sides pass through StoredCompressor first, so two NaN thresholds compare equal instead
    // of failing the float comparison.
    if (!SameCompressor(StoredCompressor(store, a), StoredCompressor(store, b))) return false;
    for (int band = 0; band < kOutputEqBands; ++band)
        if (!SameBand(store.ReadEqBand(a + kFirstOutputBlock, band),
                      store.ReadEqBand(b + kFirstOutputBlock, band)))
            return false;
    for (int band = 0; band < kAdvancedEqBands; ++band)
        if (!SameBand(store.ReadEqBand(a + kFirstAdvancedBlock, band),
                      store.ReadEqBand(b + kFirstAdvancedBlock, band)))
            return false;
    return true;
}

void CopyChannel(Commands& commands, const ParamStore& store, int s, int d) {
    if (!IsOutputChannel(s) || !IsOutputChannel(d) || s == d) return;
    auto copyParam = [&](ChannelField f) {
        const double v = HostOf(store, s, f);
        const ParamAddress to = OutputChannelParams(d).*f;
        // Host values are compared, so an item that already reads back equal is not sent again.
        if (v != HostOf(store, d, f)) commands.SetParam(to.module, to.index, v);
    };
    auto copyBand = [&](int firstBlock, int band) {
        const EqRecord src = store.ReadEqBand(s + firstBlock, band);
        if (SameBand(src, store.ReadEqBand(d + firstBlock, band))) return;
        // QForCopy makes the new record hold the source's Q field rather than the one step below
        // it.
        commands.SetEqBand(d + firstBlock, band, src.type, src.freqHz, src.gainDb,
                           QForCopy(store, s + firstBlock, band, src));
    };
    for (ChannelField f : kLevels)
        copyParam(f);
    copyParam(&O::eqBypass);
    copyParam(&O::delaySwitch);
    // The split goes first: changing the mode rewrites the split filters from band 13.
    const int row = SplitRow(store, s);
    if (row != SplitRow(store, d)) commands.SetDelaySplit(d, row);
    // This must come after the split: SetDelayMode resends the split from the row
    // FindDelaySplitRow reads back from band 13, which by now holds the source's row.
    if (!SameDelayMode(store, s, d)) commands.SetDelayMode(d, store.delayMode[s] != 0 ? 1 : 0);
    copyParam(&O::delayTime);
    const CompressorValues c = StoredCompressor(store, s);
    // StoredCompressor replaces non-finite values, so d receives slider minimums wherever s holds
    // NaN.
    if (!SameCompressor(c, StoredCompressor(store, d)))
        commands.SetChannelCompressor(d, c.threshold, c.ratio, c.attackMs, c.releaseMs);
    copyParam(&O::compressorSwitch);
    // Bands 0..12 include the crossover sections 10..12. Bands 13 and 14 were already written
    // through the split.
    for (int band = 0; band < kOutputEqBands; ++band)
        copyBand(kFirstOutputBlock, band);
    copyParam(&O::advancedEqBypass);
    for (int band = 0; band < kAdvancedEqBands; ++band)
        copyBand(kFirstAdvancedBlock, band);
}

std::vector<int> DifferingMembers(const ParamStore& store, std::span<const int> group) {
    std::vector<int> differing;
    // Every member is compared with group[0] only. An empty group, or a group of one, gives no
    // members.
    for (size_t i = 1; i < group.size(); ++i)
        if (!ChannelsEqual(store, group[0], group[i])) differing.push_back(group[i]);
    return differing;
}

CompressorValues StoredCompressor(const ParamStore& store, int ch) {
    const CompressorValues c =
        ch >= 0 && ch < int(store.compressor.size()) ? store.compressor[ch] : CompressorValues{};
    return {StoredOrMin(c.threshold, kThresholdSlider), StoredOrMin(c.ratio, kRatioSlider),
            StoredOrMin(c.attackMs, kAttackSlider), StoredOrMin(c.releaseMs, kReleaseSlider)};
}

std::array<int, 4> CompressorPositions(const ParamStore& store, int ch) {
    return CompressorPositions(ch >= 0 && ch < int(store.compressor.size()) ? store.compressor[ch]
                                                                            : CompressorValues{});
}

std::array<int, 4> CompressorPositions(const CompressorValues& kept) {
    return {ToSlider(kept.threshold, kThresholdSlider), ToSlider(kept.ratio, kRatioSlider),
            ToSlider(kept.attackMs, kAttackSlider), ToSlider(kept.releaseMs, kReleaseSlider)};
}

CompressorValues CompressorForSend(const ParamStore& store, int ch, CompressorSlider moved,
                                   int position) {
    return CompressorForSend(ch >= 0 && ch < int(store.compressor.size()) ? store.compressor[ch]
                                                                          : CompressorValues{},
                             moved, position);
}

CompressorValues CompressorForSend(const CompressorValues& kept, CompressorSlider moved,
                                   int position) {
    // Attack and release read back as e.g. 99.997 ms; truncating would send 99 ms.
    CompressorValues v{ClampToSlider(kept.threshold, kThresholdSlider),
                       ClampToSlider(kept.ratio, kRatioSlider),
                       float(ToSlider(kept.attackMs, kAttackSlider)),
                       float(ToSlider(kept.releaseMs, kReleaseSlider))};
    // Only the moved slider's value is replaced, with the value of its clamped position. The other
    // three keep their clamped or rounded stored values.
    switch (moved) {
    case CompressorSlider::Threshold:
        v.threshold = FromClampedPosition(position, kThresholdSlider);
        break;
    case CompressorSlider::Ratio:
        v.ratio = FromClampedPosition(position, kRatioSlider);
        break;
    case CompressorSlider::Attack:
        v.attackMs = FromClampedPosition(position, kAttackSlider);
        break;
    case CompressorSlider::Release:
        v.releaseMs = FromClampedPosition(position, kReleaseSlider);
        break;
    }
    return v;
}

} // namespace fenno
