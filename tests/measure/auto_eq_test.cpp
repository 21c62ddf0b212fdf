// The automatic EQ: what it must hold (maximum boost, record resolution, free bands, dips left
// alone) and that it reaches the target on rooms whose faults are known.
#include "eq/eq_block.h"
#include "eq/eq_model.h"
#include "measure/auto_eq.h"
#include "protocol/eq_record.h"
#include "tests/measure/synthetic_room.h"

#include <cmath>
#include <gtest/gtest.h>

namespace fenno {
namespace {

double SumAt(std::span<const BandSetting> bands, std::span<const BandSetting> fixed, double f) {
    double s = 0;
    for (const auto* list : {&bands, &fixed})
        for (const BandSetting& b : *list)
            if (b.kind != kFilterOff) s += BandLevelAt(b.kind, b.freqHz, b.gainDb, b.q, f);
    return s;
}

TEST(AutoEq, CorrectsAKnownRoomOnAnOutputBlock) {
    const test::Room room = test::SyntheticRooms()[0];
    const ParamStore store;
    const std::vector<BandSetting> fixed = FixedBands(store, 7);
    ASSERT_EQ(fixed.size(), 4u);
    AutoEqOptions o;
    o.bands = 9;
    const AutoEqResult r = AutoEq(7, test::MakeRoom(room), fixed, o);
    ASSERT_EQ(r.bands.size(), 9u);
    EXPECT_GT(r.rmsBeforeDb, 2.0);
    EXPECT_LT(r.rmsAfterDb, 0.8);
    EXPECT_TRUE(r.boostHeld);
    for (size_t i = 0; i < r.bands.size(); ++i) {
        const BandSetting& b = r.bands[i];
        EXPECT_EQ(b.band, int(i));
        EXPECT_LT(b.band, kGroupMasterBand) << "the crossover group is never fitted";
        // Exactly what the record stores.
        const EqRecord rec =
            DecodeEqRecord(EncodeEqRecord(b.gainDb, b.freqHz, b.q, uint8_t(b.kind)).data());
        EXPECT_EQ(rec.freqHz, b.freqHz);
        EXPECT_EQ(rec.gainDb, b.gainDb);
        EXPECT_EQ(std::lround(rec.q * 1000.0f), std::lround(b.q * 1000.0f));
        EXPECT_GE(b.gainDb, -15.0f);
        EXPECT_LE(b.gainDb, 6.0f);
        EXPECT_GE(b.q, 0.1f);
        EXPECT_LE(b.q, 30.0f);
    }
    // The 42 Hz mode of +9 dB is cut.
    bool cut = false;
    for (const BandSetting& b : r.bands)
        cut |= std::fabs(std::log2(b.freqHz / 42.0)) < 0.15 && b.gainDb < -5;
    EXPECT_TRUE(cut);
}

TEST(AutoEq, MaximumBoostHoldsOnTheSummedCurve) {
    // Broad deep dips side by side tempt overlapping boosts whose sum exceeds each one.
    test::Room room{
        "dips", {{300, -9, 1.0}, {450, -9, 1.0}, {700, -9, 1.0}, {3000, -8, 0.8}}, 0, {}};
    for (double maxBoost : {0.0, 3.0, 6.0}) {
        SCOPED_TRACE(maxBoost);
        AutoEqOptions o;
        o.bands = 8;
        o.maxBoostDb = maxBoost;
        o.shelves = true;
        const AutoEqResult r = AutoEq(kMusicEqBlock, test::MakeRoom(room), {}, o);
        EXPECT_TRUE(r.boostHeld);
        EXPECT_LE(r.peakBoostDb, maxBoost + 0.01);
        double worst = -100;
        for (double f = 18; f < 23000; f *= 1.005)
            worst = std::max(worst, SumAt(r.bands, {}, f));
        EXPECT_LE(worst, maxBoost + 0.01);
    }
}

TEST(AutoEq, NarrowDipsAreLeftOut) {
    // Flat apart from one narrow 14 dB notch: nothing worth boosting.
    test::Room room{"notch", {}, 0, {{1200, -14, 20}}};
    AutoEqOptions o;
    o.bands = 5;
    const AutoEqResult r = AutoEq(kMusicEqBlock, test::MakeRoom(room), {}, o);
    EXPECT_GT(r.pointsLeftOut, 0);
    for (const BandSetting& b : r.bands)
        EXPECT_LT(std::fabs(b.gainDb), 1.5f) << b.freqHz << " Hz";
    EXPECT_LT(r.rmsAfterDb, 0.3);
}

TEST(AutoEq, OptionsShapeTheResult) {
    const Curve room = test::MakeRoom(test::SyntheticRooms()[1]);
    AutoEqOptions o;
    o.bands = 4;
    o.shelves = true;
    o.lowHz = 100;
    o.highHz = 8000;
    const AutoEqResult r = AutoEq(kMusicEqBlock, room, {}, o);
    ASSERT_EQ(r.bands.size(), 10u);
    EXPECT_EQ(r.bands[0].kind, kFilterLowShelf);
    EXPECT_EQ(r.bands[3].kind, kFilterHighShelf);
    for (int i = 0; i < 4; ++i) {
        EXPECT_GE(r.bands[i].freqHz, 100);
        EXPECT_LE(r.bands[i].freqHz, 8000);
    }
    for (int i = 4; i < 10; ++i)
        EXPECT_EQ(r.bands[i], FlatBand(kMusicEqBlock, i)) << "bands beyond the count stay flat";

    // A tilted target is followed: the fitted sum falls from the bass to the treble.
    AutoEqOptions tilt;
    tilt.target = Target{Target::Tilt, -1.0, {}};
    tilt.bands = 10;
    tilt.shelves = true;
    test::Room flat{"flat", {}, 0, {}};
    const AutoEqResult t = AutoEq(kMusicEqBlock, test::MakeRoom(flat), {}, tilt);
    EXPECT_GT(SumAt(t.bands, {}, 60) - SumAt(t.bands, {}, 8000), 4.0);
    EXPECT_GT(t.rmsBeforeDb, 2.0);
    EXPECT_LT(t.rmsAfterDb, 1.0);
}

} // namespace
} // namespace fenno
