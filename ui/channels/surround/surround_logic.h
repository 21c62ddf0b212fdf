// Surround layout rules: the sources and their roles, distance levels, and where a level goes.
#pragma once

#include "protocol/param_store.h"
#include "ui/channels/surround/room_geometry.h"

#include <array>

namespace fenno {

inline constexpr int kSurroundSources = 8;
// Point 0 is the listener, points 1..8 the sources.
inline constexpr int kSurroundPoints = kSurroundSources + 1;
// The locate value that marks no speaker.
inline constexpr int kLocateNone = 8;

struct SurroundSource {
    const char* panelLabel; // drawn as it stands in both languages
    const char* captionZh;
    const char* captionEn;
    int role;
};

// Sources 1..8 in order (index 0 is source 1).
inline constexpr std::array<SurroundSource, kSurroundSources> kSurroundSourceTable{{
    {"前置左(L)", "前置左", "L", 0},
    {"中置(CEN)", "中置", "CEN", 5},
    {"前置右(R)", "前置右", "R", 1},
    {"后环绕左(SBL)", "后环绕左", "SBL", 6},
    {"超低(SUB)", "超低", "SUB", 4},
    {"后环绕右(SBR)", "后环绕右", "SBR", 7},
    {"侧环绕左(SL)", "侧环绕左", "SL", 2},
    {"侧环绕右(SR)", "侧环绕右", "SR", 3},
}};

// 3 dB at the listener, 3 dB less for every metre away; no limit either way.
float DistanceLevel(RoomPoint listener, RoomPoint source);

// The first output channel (0..7) whose role is `role`, else -1.
int FirstChannelWithRole(const ParamStore& store, int role);

// The room as the page uses it: width and length inside 1..10, whatever the store holds.
struct RoomSize {
    int width;
    int length;
};
RoomSize ClampedRoom(const SurroundLayout& layout);

// A typed position kept inside the room (±W/2, ±L/2); non-finite gives 0.
RoomPoint ClampToRoom(RoomPoint p, RoomSize room);

} // namespace fenno
