// Output channel logic shared by the output-section pages: roles, link sets, compare and copy.
#pragma once

#include "protocol/commands.h"
#include "protocol/param_store.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace fenno {

// Speaker roles, the value of index 16 of an output channel's module.
enum SpeakerRole : int {
    kRoleL = 0,
    kRoleR = 1,
    kRoleSL = 2,
    kRoleSR = 3,
    kRoleSub = 4,
    kRoleCen = 5,
    kRoleSBL = 6,
    kRoleSBR = 7,
};
inline constexpr int kSpeakerRoleCount = 8;
inline constexpr int kNoRole = -1;

// A role's caption for the language (0 Chinese, else English); empty outside 0..7.
std::string_view RoleName(int role, int language);
// The role selector's item for a role, or -1 when the selector has none for it.
int RoleSelectorIndex(int role);
// The other role of the role's pair, or kNoRole (SUB, CEN and anything outside 0..7).
int RolePartner(int role);
// 0 FL+FR, 1 SL+SR, 2 SBL+SBR, or -1 for a role that belongs to no pair.
int RoleLinkPair(int role);
// The role of output channel ch (0..7) from its host value; kNoRole when it is not 0..7.
int ChannelRole(const ParamStore& store, int ch);

// One flag per role pair, in RoleLinkPair order; non-zero means linked.
using LinkFlags = std::array<uint8_t, 3>;
// All three pairs linked: a fresh install and a machine reset.
inline constexpr LinkFlags kDefaultLinkFlags{1, 1, 1};
inline constexpr int kLinkPairCount = 3;
inline constexpr int kQtOptionRecordSize = 8;

// The flags from a "QtOption" record (normalised to 0/1); nullopt when it is not 8 bytes long.
std::optional<LinkFlags> LinkFlagsFromQtOption(std::span<const uint8_t> record);
// The 8-byte record: the flags as 0/1 in bytes 0..2, the rest zero.
std::array<uint8_t, kQtOptionRecordSize> QtOptionFromLinkFlags(const LinkFlags& flags);

using ChannelMask = std::array<bool, kOutputChannels>;

// The channels an edit of `channel` applies to: itself, plus every channel whose role is its
// role or the partner role when that pair is linked. All false for a channel outside 0..7.
ChannelMask LinkSet(const ParamStore& store, const LinkFlags& flags, int channel);
// The marked channels, ascending.
std::vector<int> MaskChannels(const ChannelMask& mask);
// The channels whose role is in link pair `pair`, ascending: the group of a link box.
std::vector<int> LinkGroup(const ParamStore& store, int pair);

// True when the two output channels carry the same settings: levels, EQ bypass, delay mode,
// switch, split and time, compressor values and switch, EQ bands 0..12, and the advanced EQ
// (bands 0..7 and its bypass). Mute, phase and role are not compared.
bool ChannelsEqual(const ParamStore& store, int a, int b);
// Makes channel d equal to channel s, sending only the items that differ. `store` is the
// store `commands` writes to.
void CopyChannel(Commands& commands, const ParamStore& store, int s, int d);
// The members after the first that differ from the first (what a link box would overwrite).
std::vector<int> DifferingMembers(const ParamStore& store, std::span<const int> group);

// The four compressor sliders of the output page.
enum class CompressorSlider { Threshold, Ratio, Attack, Release };

// A channel's compressor values as a copy carries them: a non-finite value becomes its
// slider's minimum, the others are kept exactly.
CompressorValues StoredCompressor(const ParamStore& store, int ch);
// Slider positions for threshold, ratio (tenths), attack and release.
std::array<int, 4> CompressorPositions(const ParamStore& store, int ch);
// The four values to pass to SetChannelCompressor when `moved` went to `position`: the moved
// value from the position, the others from the store, kept inside their sliders' ranges with
// attack and release rounded to the nearest ms.
CompressorValues CompressorForSend(const ParamStore& store, int ch, CompressorSlider moved,
                                   int position);
// The same two for four values kept elsewhere (the music input's automatic level).
std::array<int, 4> CompressorPositions(const CompressorValues& kept);
CompressorValues CompressorForSend(const CompressorValues& kept, CompressorSlider moved,
                                   int position);

} // namespace fenno
