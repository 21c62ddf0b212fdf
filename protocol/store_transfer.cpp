/*
 * Compares two parameter stores item by item: EQ band records, per-channel surround levels, the
 * surround layout and config bytes, and parameter table rows. DiffStores gathers the differing
 * items into a StoreDifference, and CopyStoreItems applies such a list locally, including the
 * decoded values kept beside the rows. SendStoreDifferences runs its own comparison in image
 * order, issues a device command for each differing item, then replaces live with target through
 * ReplaceStoresKeepingPitch. The music pitch row is skipped by every row comparison, and
 * musicPitch survives each replacement.
 */
#include "protocol/store_transfer.h"

#include "eq/eq_block.h"
#include "protocol/bytes.h"
#include "protocol/commands.h"
#include "protocol/param_address.h"

#include <algorithm>

namespace fenno {
namespace {

// Visits the bands of the kEqBlockCount blocks first, then those of the record EQ block.
// SendStoreDifferences depends on this order to send in image order.
template <typename F> void ForEachStoredBand(F&& f) {
    for (int block = 0; block < kEqBlockCount; ++block)
        for (int band = 0; band < RecordCount(block); ++band)
            f(block, band);
    // The record EQ band count comes from the size of a default-constructed store's recordEq.
    for (int band = 0; band < int(ParamStore{}.recordEq.size()); ++band)
        f(kRecordEqBlock, band);
}

// Compares kEqRecordSize raw bytes, so two records that decode to the same values but differ in
// any byte still count as different.
bool SameRecord(const ParamStore& a, const ParamStore& b, int block, int band) {
    const uint8_t* ra = a.EqRecordAt(block, band);
    return std::equal(ra, ra + kEqRecordSize, b.EqRecordAt(block, band));
}

bool SameBytes(const ParamStore& a, const ParamStore& b, int offset, int length) {
    return std::equal(a.eq.begin() + offset, a.eq.begin() + offset + length, b.eq.begin() + offset);
}

// A row without an image slot is compared by its host value alone. A row with a slot also needs
// its 4 * count image bytes at ValueOffset to match; for example, count 3 means 12 bytes.
bool SameRow(const ParamStore& a, const ParamStore& b, int row) {
    const ParamEntry& e = ParamTable()[size_t(row)];
    if (!e.hasImageSlot) return a.host[size_t(row)] == b.host[size_t(row)];
    const int off = e.ValueOffset();
    return std::equal(a.image.begin() + off, a.image.begin() + off + 4 * e.count,
                      b.image.begin() + off) &&
           a.host[size_t(row)] == b.host[size_t(row)];
}

int RowOf(int module, int index) {
    return ParamRowOf(FindParam(module, index));
}

std::vector<int> DifferingRows(const ParamStore& a, const ParamStore& b) {
    // Static, so the pitch row is looked up once, on the first call, and excluded from every later
    // diff.
    static const int pitchRow = RowOf(kMusicPitch.module, kMusicPitch.index);
    std::vector<int> rows;
    for (int r = 0; r < kParamRowCount; ++r)
        if (r != pitchRow && !SameRow(a, b, r)) rows.push_back(r);
    return rows;
}

bool Contains(const std::vector<int>& rows, int row) {
    return std::find(rows.begin(), rows.end(), row) != rows.end();
}

} // namespace

StoreDifference DiffStores(const ParamStore& a, const ParamStore& b) {
    StoreDifference d;
    ForEachStoredBand([&](int block, int band) {
        if (!SameRecord(a, b, block, band)) d.bands.emplace_back(block, band);
    });
    for (int ch = 0; ch < kOutputChannels; ++ch)
        if (!SameBytes(a, b, kSurroundLevelOffset + 4 * ch, 4)) d.surroundLevels.push_back(ch);
    d.surroundLayout = !SameBytes(a, b, kSurroundLayoutOffset, kSurroundLayoutSize);
    d.surroundConfig = !SameBytes(a, b, kSurroundConfigOffset, 1);
    d.paramRows = DifferingRows(a, b);
    return d;
}

void CopyStoreItems(ParamStore& into, const ParamStore& from, const StoreDifference& items) {
    // Bands are copied as raw bytes through StoreEqRecord, so decoding and encoding again never
    // alters them.
    for (auto [block, band] : items.bands) {
        EqRecordBytes rec{};
        const uint8_t* src = from.EqRecordAt(block, band);
        std::copy(src, src + kEqRecordSize, rec.begin());
        into.StoreEqRecord(block, band, rec);
    }
    auto copyEq = [&](int offset, int length) {
        std::copy(from.eq.begin() + offset, from.eq.begin() + offset + length,
                  into.eq.begin() + offset);
    };
    for (int ch : items.surroundLevels)
        copyEq(kSurroundLevelOffset + 4 * ch, 4);
    if (items.surroundLayout) {
        copyEq(kSurroundLayoutOffset, kSurroundLayoutSize);
        // The decoded surround copy must follow its bytes, or the two would disagree.
        into.surround = from.surround;
    }
    if (items.surroundConfig) copyEq(kSurroundConfigOffset, 1);
    for (int r : items.paramRows) {
        const ParamEntry& e = ParamTable()[size_t(r)];
        if (e.hasImageSlot) {
            const int off = e.ValueOffset();
            std::copy(from.image.begin() + off, from.image.begin() + off + 4 * e.count,
                      into.image.begin() + off);
        }
        // The host value is copied for every listed row, including rows without an image slot.
        into.host[size_t(r)] = from.host[size_t(r)];
    }
    // Values the stores keep decoded beside the rows they come from.
    const auto& rows = items.paramRows;
    // Each decoded value is copied when any row it is decoded from is among the copied rows. For
    // example, mic 1's fbcRate follows module 1 indexes 61 to 63, and mic 0's follows 38 to 40.
    for (int c = 0; c < int(into.compressor.size()); ++c)
        if (Contains(rows, RowOf(ChannelModule(c), c == kRecordChannel ? 4 : 27)))
            into.compressor[size_t(c)] = from.compressor[size_t(c)];
    if (Contains(rows, RowOf(4, 14))) into.musicCompressor = from.musicCompressor;
    for (int ch = 0; ch < kOutputChannels; ++ch)
        if (Contains(rows, RowOf(ch + 5, 17)))
            into.delayMode[size_t(ch)] = from.delayMode[size_t(ch)];
    for (int mic = 0; mic < 2; ++mic) {
        const int first = mic ? 61 : 38;
        for (int i = first; i < first + 3; ++i)
            if (Contains(rows, RowOf(1, i))) into.fbcRate[size_t(mic)] = from.fbcRate[size_t(mic)];
    }
}

int SendStoreDifferences(Commands& commands, ParamStore& live, const ParamStore& target) {
    int sent = 0;
    // The image's order: band records, the surround section, then the parameter section.
    ForEachStoredBand([&](int block, int band) {
        // Only records that still differ are sent, and each one is counted once, whether it went
        // out through the setter alone or also as raw bytes.
        if (SameRecord(live, target, block, band)) return;
        const EqRecord r = target.ReadEqBand(block, band);
        commands.SetEqBand(block, band, r.type, r.freqHz, r.gainDb, r.q);
        if (!SameRecord(live, target, block, band)) {
            // The record's own bytes, where decoding and encoding again would not give them.
            EqRecordBytes rec{};
            const uint8_t* src = target.EqRecordAt(block, band);
            std::copy(src, src + kEqRecordSize, rec.begin());
            live.StoreEqRecord(block, band, rec);
            const int off = EqRecordOffset(block, band);
            // Record EQ bands, and offsets outside the EQ section, are only stored in live; they
            // are not written to image memory.
            if (block != kRecordEqBlock && off >= 0 && off + kEqRecordSize <= kEqSectionSize)
                commands.SendMemCommandAt(kCmdWriteEqImage, off, rec);
        }
        ++sent;
    });
    for (int ch = 0; ch < kOutputChannels; ++ch) {
        if (SameBytes(live, target, kSurroundLevelOffset + 4 * ch, 4)) continue;
        commands.SetSurroundLevel(ch,
                                  LoadBeFloat(&target.eq[size_t(kSurroundLevelOffset + 4 * ch)]));
        ++sent;
    }
    if (!SameBytes(live, target, kSurroundLayoutOffset, kSurroundLayoutSize)) {
        // The record's own bytes: a factory record does not come back from decoding and encoding.
        std::copy(target.eq.begin() + kSurroundLayoutOffset,
                  target.eq.begin() + kSurroundLayoutOffset + kSurroundLayoutSize,
                  live.eq.begin() + kSurroundLayoutOffset);
        live.surround = target.surround;
        commands.SendMemCommandAt(
            kCmdWriteEqImage, kSurroundLayoutOffset,
            {&live.eq[size_t(kSurroundLayoutOffset)], size_t(kSurroundLayoutSize)});
        ++sent;
    }
    if (!SameBytes(live, target, kSurroundConfigOffset, 1)) {
        commands.SetSurroundConfig(target.eq[kSurroundConfigOffset]);
        ++sent;
    }
    // Rows the surround setters wrote are equal by now and are not sent twice.
    for (int r : DifferingRows(live, target)) {
        const ParamEntry& e = ParamTable()[size_t(r)];
        if (e.hasImageSlot) {
            commands.SetParamArray(e.module, e.index, &target.image[size_t(e.ValueOffset())],
                                   e.count);
            ++sent;
        }
    }
    // Leaves live equal to target except for musicPitch, whatever the setters above did to it.
    ReplaceStoresKeepingPitch(live, target);
    return sent;
}

void ReplaceStoresKeepingPitch(ParamStore& live, const ParamStore& from) {
    const int pitch = live.musicPitch;
    live = from;
    live.musicPitch = pitch;
}

} // namespace fenno
