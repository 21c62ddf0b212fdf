// Placing file filters on a block's free bands: the band rules, the crossover group and the
// hidden split records left alone, and APO sections sent to channels by speaker role.
#include "eq/eq_block.h"
#include "eq/filter_kind.h"
#include "measure/placement.h"
#include "protocol/channel_logic.h"
#include "protocol/eq_record.h"
#include "protocol/param_address.h"

#include <cmath>
#include <gtest/gtest.h>

namespace fenno {
namespace {

FileFilter Peq(int line, double f, double g, double q) {
    return {line, "Filter: ON PK", kFilterPeq, f, g, q};
}

// FreeBands(block) lists the band indices an import may fill. Output blocks 7 and 14 are expected
// to offer nine bands, ending at band 8. The music EQ block offers ten bands, block 0 fifteen and
// block 16 eight.
TEST(FreeBands, OutputBlocksOfferBandsOneToNineOnly) {
    EXPECT_EQ(FreeBands(7).size(), 9u);
    EXPECT_EQ(FreeBands(14).back(), 8);
    EXPECT_EQ(FreeBands(kMusicEqBlock).size(), 10u);
    EXPECT_EQ(FreeBands(0).size(), 15u);
    EXPECT_EQ(FreeBands(16).size(), 8u);
}

TEST(PlaceFilters, FillsFreeBandsInOrderAndFlattensTheRest) {
    const std::vector<FileFilter> filters{Peq(3, 63.1, -8.7, 4), Peq(4, 125, 2.5, 1.5)};
    const BlockImport r = PlaceFilters(7, filters);
    ASSERT_EQ(r.bands.size(), 9u);
    EXPECT_EQ(r.bands[0], (BandSetting{0, kFilterPeq, 63, -8.7f, 4.0f}));
    EXPECT_EQ(r.bands[1].freqHz, 125);
    for (int b = 2; b < 9; ++b) {
        EXPECT_EQ(r.bands[b].band, b);
        EXPECT_EQ(r.bands[b].gainDb, 0.0f);
        EXPECT_EQ(r.bands[b].freqHz, kOutputDefaultFreqs[b]);
        EXPECT_FLOAT_EQ(r.bands[b].q, 1.41f);
    }
    // gtest evaluates the streamed message only when the check fails, which is when notes holds an
    // entry, so reading notes[0] stays in range.
    EXPECT_TRUE(r.notes.empty()) << r.notes[0].en; // 63.1 → 63 is file rounding, not news
}

TEST(PlaceFilters, ClampsToTheBandRulesAndSaysWhat) {
    const struct {
        const char* fault;
        FileFilter filter;
        BandSetting expected;
        const char* noteFragment;
    } cases[] = {
        {"gain above +15",
         Peq(1, 1000, 20, 2),
         {0, 1, 1000, 15.0f, 2.0f},
         "gain 20.00 dB set to 15.0 dB"},
        {"Q above 30", Peq(1, 1000, -3, 40), {0, 1, 1000, -3.0f, 30.0f}, "Q 40 set to 30.000"},
        {"frequency below 20 Hz",
         Peq(1, 10, -3, 2),
         {0, 1, 20, -3.0f, 2.0f},
         "frequency 10.00 Hz set to 20 Hz"},
        {"shelf Q above 2",
         {1, "x", kFilterLowShelf, 100, 3, 3},
         {0, 4, 100, 3.0f, 2.0f},
         "Q 3 set to 2.000"},
        {"half a hertz at 31.5",
         Peq(1, 31.5, -3, 2),
         {0, 1, 32, -3.0f, 2.0f},
         "frequency 31.50 Hz set to 32 Hz"},
        {"gain finer than 0.1 dB",
         Peq(1, 500, -3.25, 2),
         {0, 1, 500, -3.3f, 2.0f},
         "gain -3.25 dB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        // std::span over the one filter passes it without building a vector.
        const BlockImport r = PlaceFilters(7, std::span(&c.filter, 1));
        EXPECT_EQ(r.bands[0].kind, c.expected.kind);
        EXPECT_EQ(r.bands[0].freqHz, c.expected.freqHz);
        EXPECT_NEAR(r.bands[0].gainDb, c.expected.gainDb, 1e-6);
        EXPECT_NEAR(r.bands[0].q, c.expected.q, 1e-6);
        ASSERT_EQ(r.notes.size(), 1u);
        EXPECT_NE(r.notes[0].en.find(c.noteFragment), std::string::npos) << r.notes[0].en;
        EXPECT_TRUE(r.notes[0].en.starts_with("line 1: ")) << r.notes[0].en;
    }
}

TEST(PlaceFilters, FiltersBeyondTheFreeBandsAreSkippedWithANote) {
    std::vector<FileFilter> filters;
    for (int i = 0; i < 11; ++i)
        filters.push_back(Peq(i + 1, 100 + 100 * i, -1, 2));
    const BlockImport r = PlaceFilters(7, filters);
    ASSERT_EQ(r.bands.size(), 9u);
    EXPECT_EQ(r.bands[8].freqHz, 900);
    ASSERT_EQ(r.notes.size(), 2u);
    EXPECT_TRUE(r.notes[0].en.starts_with("line 10: ")) << r.notes[0].en;
    EXPECT_NE(r.notes[1].en.find("only 9 free bands"), std::string::npos);
}

// StoredBand is expected to keep Q to the nearest thousandth, within 0.00025. Encoding the band as
// a record and decoding it must return the same thousandths. For example, 1.0089 comes back as
// 1.009 both times.
TEST(PlaceFilters, StoredValuesSurviveTheRecord) {
    // Q values whose thousandths a plain float truncation would lose.
    for (double q : {0.707, 1.41, 4.321, 0.1, 29.999, 2.003, 1.009, 1.0089}) {
        const BandSetting s = StoredBand(0, kFilterPeq, 1000, -2.3, q);
        EXPECT_NEAR(s.q, std::round(q * 1000.0) / 1000.0, 0.00025) << q;
        const EqRecordBytes rec = EncodeEqRecord(s.gainDb, s.freqHz, s.q, 1);
        EXPECT_EQ(std::lround(DecodeEqRecord(rec.data()).q * 1000.0), std::lround(q * 1000.0)) << q;
        EXPECT_NEAR(s.gainDb, -2.3, 1e-6);
    }
}

// The first ApplyBandsToStore writes non-default values into bands 9, 10 and 13 of block 8. The
// 7-byte records of bands 9 to 14 are then snapshotted and a one-filter import is applied. Each
// snapshotted record must stay byte-identical. Band 0 takes the 50 Hz filter, and band 1 reads
// back at its flat default of 62 Hz.
TEST(ApplyBands, ImportTouchesNeitherTheCrossoverNorTheSplitRecords) {
    ParamStore store;
    // Non-default crossover and split, so a write over them would show.
    ApplyBandsToStore(store, 8,
                      std::vector<BandSetting>{
                          {9, 18, 90, 0, 0.7f}, {10, 20, 90, 0, 0.7f}, {13, 3, 700, 0, 0.707f}});
    // One snapshot per band 9 to 14, indexed b - 9.
    std::array<EqRecordBytes, 6> before{};
    for (int b = 9; b < 15; ++b)
        std::copy_n(store.EqRecordAt(8, b), 7, before[b - 9].begin());
    const BlockImport r = PlaceFilters(8, std::vector<FileFilter>{Peq(1, 50, -6, 5)});
    ApplyBandsToStore(store, 8, r.bands);
    for (int b = 9; b < 15; ++b)
        EXPECT_TRUE(std::equal(before[b - 9].begin(), before[b - 9].end(), store.EqRecordAt(8, b)))
            << "band " << b;
    EXPECT_EQ(store.ReadEqBand(8, 0).freqHz, 50);
    EXPECT_FLOAT_EQ(store.ReadEqBand(8, 0).gainDb, -6.0f);
    EXPECT_EQ(store.ReadEqBand(8, 1).freqHz, 62); // flat at its default
}

// Sets parameter 16 of modules 5 to 12, one per output channel in loop order, through a local
// Commands and DeviceState. Only the store is returned.
ParamStore StoreWithRoles(std::array<int, 8> roles) {
    ParamStore store;
    DeviceState state;
    Commands commands(store, state);
    for (int ch = 0; ch < 8; ++ch)
        commands.SetParam(ch + 5, 16, roles[ch]);
    return store;
}

// Sections pick channels by speaker role. One section may name several channels ("C LFE"), a bare
// number picks a channel by its position whatever its role, and repeated names add up. An unknown
// name produces a note on the first returned import. The expected blocks are channel index plus 7:
// L to 7, channel 2 to 8, C to 9, LFE to 10, RR to 14. Only the five blocks named by some section
// are returned.
TEST(PlaceFileOnOutputs, SectionsGoToTheChannelsOfTheirSpeakerRoles) {
    const ParamStore store =
        StoreWithRoles({kRoleL, kRoleR, kRoleCen, kRoleSub, kRoleSL, kRoleSR, kRoleSBL, kRoleSBR});
    const FilterFile file = ParseFilterFile("Channel: L\n"
                                            "Filter: ON PK Fc 100 Hz Gain -1 dB Q 1\n"
                                            "Channel: C LFE\n"
                                            "Filter: ON PK Fc 200 Hz Gain -2 dB Q 1\n"
                                            "Channel: RR 2\n"
                                            "Filter: ON PK Fc 300 Hz Gain -3 dB Q 1\n"
                                            "Channel: L\n"
                                            "Filter: ON PK Fc 400 Hz Gain -4 dB Q 1\n"
                                            "Channel: XYZ\n"
                                            "Filter: ON PK Fc 500 Hz Gain -5 dB Q 1\n");
    const std::vector<BlockImport> r = PlaceFileOnOutputs(file, store);
    // Only bands with non-zero gain are collected, so the flat fill bands drop out; every filter
    // in this file has non-zero gain.
    std::map<int, std::vector<int>> freqs;
    for (const BlockImport& b : r) {
        for (const BandSetting& s : b.bands)
            if (s.gainDb != 0) freqs[b.block].push_back(s.freqHz);
    }
    EXPECT_EQ(freqs[7], (std::vector<int>{100, 400})) << "L collects both of its sections";
    EXPECT_EQ(freqs[9], (std::vector<int>{200})) << "C is the centre channel";
    EXPECT_EQ(freqs[10], (std::vector<int>{200})) << "LFE is the sub";
    EXPECT_EQ(freqs[14], (std::vector<int>{300})) << "RR is SBR";
    EXPECT_EQ(freqs[8], (std::vector<int>{300})) << "2 is channel 2 whatever its role";
    EXPECT_EQ(r.size(), 5u) << "SL and SR are named by no section and stay as they are";
    bool unknown = false;
    for (const TextPair& n : r.front().notes)
        unknown |= n.en.find("no output channel has the name XYZ") != std::string::npos;
    EXPECT_TRUE(unknown);
}

// Filters before the first Channel line count as the common part and take the first bands. The
// first section's filters follow them. Each later section is skipped with one note that begins
// with its line number and the Channel line text, so band 2 stays flat.
TEST(PlaceFileOnBlock, TakesTheCommonPartAndTheFirstSectionOnly) {
    const FilterFile file = ParseFilterFile("Filter: ON PK Fc 50 Hz Gain -1 dB Q 1\n"
                                            "Channel: L\n"
                                            "Filter: ON PK Fc 100 Hz Gain -1 dB Q 1\n"
                                            "Channel: R\n"
                                            "Filter: ON PK Fc 200 Hz Gain -2 dB Q 1\n");
    const BlockImport r = PlaceFileOnBlock(kMusicEqBlock, file);
    EXPECT_EQ(r.bands[0].freqHz, 50);
    EXPECT_EQ(r.bands[1].freqHz, 100);
    EXPECT_EQ(r.bands[2].gainDb, 0.0f);
    ASSERT_EQ(r.notes.size(), 1u);
    EXPECT_TRUE(r.notes[0].en.starts_with("line 4: Channel: R: section skipped")) << r.notes[0].en;
}

} // namespace
} // namespace fenno
