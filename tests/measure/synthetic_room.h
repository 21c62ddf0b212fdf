// Synthetic room responses made of known resonances and dips plus ripple, for the automatic
// EQ's tests and benchmark.
#pragma once

#include "eq/filter_kind.h"
#include "measure/auto_eq.h"
#include "measure/measurement.h"

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace fenno::test {

struct RoomFeature {
    double freqHz, gainDb, q;
};

struct Room {
    const char* name;
    std::vector<RoomFeature> features; // peaking shapes: modes (+) and broad dips (-)
    double rippleDb;                   // a sine over log frequency, like seat-to-seat detail
    std::vector<RoomFeature> notches;  // narrow deep dips no EQ should chase
};

// Rows at 48 per octave from 10 Hz to 24 kHz, as REW's log-spaced export gives them.
inline Curve MakeRoom(const Room& room) {
    Curve c;
    for (double f = 10.0; f <= 24000.0; f *= std::pow(2.0, 1.0 / 48)) {
        double db = 75.0 + room.rippleDb * std::sin(2.0 * std::numbers::pi * std::log2(f) * 1.7);
        for (const RoomFeature& x : room.features)
            db += BandLevelAt(kFilterPeq, x.freqHz, x.gainDb, x.q, f);
        for (const RoomFeature& x : room.notches)
            db += BandLevelAt(kFilterPeq, x.freqHz, x.gainDb, x.q, f);
        c.freq.push_back(f);
        c.db.push_back(db);
    }
    return c;
}

// A small deterministic generator, so every run fits the same rooms.
inline std::vector<RoomFeature> RandomFeatures(uint32_t seed, int count) {
    uint32_t s = seed;
    auto next = [&s] {
        s = s * 1664525u + 1013904223u;
        return double(s >> 8) / double(1u << 24);
    };
    std::vector<RoomFeature> out;
    for (int i = 0; i < count; ++i) {
        const double f = 30.0 * std::pow(2.0, next() * 8.5);
        const bool peak = next() < 0.65;
        const double g = peak ? 2.0 + next() * 8.0 : -(1.5 + next() * 3.5);
        const double q = peak ? 1.0 + next() * 7.0 : 0.7 + next() * 1.5;
        out.push_back({f, g, q});
    }
    return out;
}

inline std::vector<Room> SyntheticRooms() {
    return {
        {"modes",
         {{42, 9, 6}, {68, 6, 5}, {115, 5, 4}, {240, -3.5, 1.2}, {2200, -2.5, 0.9}},
         0.2,
         {{160, -14, 18}}},
        {"random1", RandomFeatures(1, 7), 0.25, {{900, -12, 20}}},
        {"random2", RandomFeatures(2, 7), 0.25, {{75, -15, 15}}},
        {"random3", RandomFeatures(3, 7), 0.25, {{3100, -10, 25}}},
    };
}

} // namespace fenno::test
