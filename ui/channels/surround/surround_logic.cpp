/*
 * Helpers for the surround page: distance levels, finding the channel that plays a role, and
 * keeping room sizes and positions in range.
 */
#include "ui/channels/surround/surround_logic.h"

#include "protocol/channel_logic.h"

#include <algorithm>
#include <cmath>

namespace fenno {

float DistanceLevel(RoomPoint listener, RoomPoint source) {
    const double d = std::hypot(source.x - listener.x, source.y - listener.y);
    // The level falls 3 dB per metre with no floor, so a source 5 m away gets −12.
    return float(3.0 - 3.0 * d);
}

int FirstChannelWithRole(const ParamStore& store, int role) {
    if (role < 0 || role >= kSpeakerRoleCount) return -1;
    for (int k = 0; k < kOutputChannels; ++k)
        if (ChannelRole(store, k) == role) return k;
    return -1;
}

RoomSize ClampedRoom(const SurroundLayout& layout) {
    return {ClampRoomSize(layout.width), ClampRoomSize(layout.length)};
}

RoomPoint ClampToRoom(RoomPoint p, RoomSize room) {
    auto clamp = [](double v, double half) {
        // Non-finite coordinates go to the centre.
        return std::isfinite(v) ? std::clamp(v, -half, half) : 0.0;
    };
    return {clamp(p.x, room.width / 2.0), clamp(p.y, room.length / 2.0)};
}

} // namespace fenno
