/*
 * Gives every parameter table row a readable name. Small descriptor tables pair each ParamAddress
 * member of a grouped address struct with a name suffix. AllNames lists the single rows, then adds
 * each group under a prefix, producing (address, name) pairs. RowNames maps those pairs onto table
 * rows once, on first use, and ParamName looks a row up by (module, index).
 */
#include "protocol/param_address.h"

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace fenno {
namespace {

// The pointer to member picks one address out of a Record value; name is appended to the group's
// prefix.
template <class Record> struct Field {
    ParamAddress Record::*member;
    const char* name;
};

// Each table has one entry per ParamAddress member of its struct, and its array size equals its
// entry count.
constexpr std::array<Field<MicSocketAddresses>, 4> kMicSocketFields{{
    {&MicSocketAddresses::volume, "volume"},
    {&MicSocketAddresses::noiseGate, "noise gate"},
    {&MicSocketAddresses::toChannelA, "to channel A"},
    {&MicSocketAddresses::toChannelB, "to channel B"},
}};

constexpr std::array<Field<MicChannelAddresses>, 4> kMicChannelFields{{
    {&MicChannelAddresses::eqBypass, "EQ bypass"},
    {&MicChannelAddresses::fbcShift, "FBC shift"},
    {&MicChannelAddresses::fbcStep, "FBC step"},
    {&MicChannelAddresses::fbcOff, "FBC off"},
}};

constexpr std::array<Field<EchoAddresses>, 10> kEchoFields{{
    {&EchoAddresses::eqBypass, "EQ bypass"},
    {&EchoAddresses::level, "level"},
    {&EchoAddresses::predelay, "predelay"},
    {&EchoAddresses::rightPredelay, "right predelay"},
    {&EchoAddresses::rightPredelayPercent, "right predelay %"},
    {&EchoAddresses::rightDelayPercent, "right time %"},
    {&EchoAddresses::time, "time"},
    {&EchoAddresses::decay, "decay"},
    {&EchoAddresses::rightTime, "right time"},
    {&EchoAddresses::decay2, "decay 2"},
}};

constexpr std::array<Field<ReverbAddresses>, 5> kReverbFields{{
    {&ReverbAddresses::eqBypass, "EQ bypass"},
    {&ReverbAddresses::level, "level"},
    {&ReverbAddresses::predelay, "predelay"},
    {&ReverbAddresses::time, "time"},
    {&ReverbAddresses::time2, "time 2"},
}};

// The "delay off" and "compressor off" names fit the switch rows, where 0 means on.
constexpr std::array<Field<OutputChannelAddresses>, 16> kOutputFields{{
    {&OutputChannelAddresses::eqBypass, "EQ bypass"},
    {&OutputChannelAddresses::role, "speaker role"},
    {&OutputChannelAddresses::delayMode, "delay mode"},
    {&OutputChannelAddresses::delayTime, "delay time"},
    {&OutputChannelAddresses::delaySwitch, "delay off"},
    {&OutputChannelAddresses::directLevel, "direct level"},
    {&OutputChannelAddresses::reverbLevel, "reverb level"},
    {&OutputChannelAddresses::echoLevel, "echo level"},
    {&OutputChannelAddresses::musicLevel, "music level"},
    {&OutputChannelAddresses::surroundVolume, "surround volume"},
    {&OutputChannelAddresses::phase, "phase"},
    {&OutputChannelAddresses::mute, "mute"},
    {&OutputChannelAddresses::compressor, "compressor"},
    {&OutputChannelAddresses::compressorSwitch, "compressor off"},
    {&OutputChannelAddresses::surroundFilter, "surround filter"},
    {&OutputChannelAddresses::advancedEqBypass, "advanced EQ bypass"},
}};

constexpr std::array<Field<RecordChannelAddresses>, 7> kRecordFields{{
    {&RecordChannelAddresses::directLevel, "direct level"},
    {&RecordChannelAddresses::reverbLevel, "reverb level"},
    {&RecordChannelAddresses::echoLevel, "echo level"},
    {&RecordChannelAddresses::musicLevel, "music level"},
    {&RecordChannelAddresses::compressor, "compressor"},
    {&RecordChannelAddresses::compressorSwitch, "compressor off"},
    {&RecordChannelAddresses::recordLevel, "level"},
}};

constexpr std::array<Field<ExciterAddresses>, 12> kExciterFields{{
    {&ExciterAddresses::lowFreq, "low frequency"},
    {&ExciterAddresses::lowGain, "low gain"},
    {&ExciterAddresses::midFreq, "middle frequency"},
    {&ExciterAddresses::midGain, "middle gain"},
    {&ExciterAddresses::highFreq, "high frequency"},
    {&ExciterAddresses::highGain, "high gain"},
    {&ExciterAddresses::harmonicGain, "harmonic gain"},
    {&ExciterAddresses::harmony, "harmony"},
    {&ExciterAddresses::harmonicMix, "harmonic mix"},
    {&ExciterAddresses::level, "level"},
    {&ExciterAddresses::eqOn, "EQ on"},
    {&ExciterAddresses::exciterOn, "on"},
}};

using Named = std::vector<std::pair<ParamAddress, std::string>>;

// For OutputChannelParams(2) and prefix "CH3 ", the mute entry yields At(7, 26) named "CH3 mute".
template <class Record, size_t N>
void AddRecord(Named& out, const Record& r, const std::array<Field<Record>, N>& fields,
               const std::string& prefix) {
    for (const auto& f : fields)
        out.emplace_back(r.*f.member, prefix + f.name);
}

// Single rows come first, then the group loops add their pairs; the order only matters if two
// pairs ever named the same row, where the later name would win.
Named AllNames() {
    Named n{
        {kMicVolume, "mic volume"},
        {kMicOn, "mic on"},
        {kEffectVolume, "effect volume"},
        {kEffectOn, "effect on"},
        {kEchoVolume, "echo volume"},
        {kEchoOn, "echo on"},
        {kReverbVolume, "reverb volume"},
        {kReverbOn, "reverb on"},
        {kMusicVolume, "music volume"},
        {kMusicOn, "music on"},
        {kMusicNoiseGate, "music noise gate"},
        {kMusicPitch, "music pitch"},
        {kMusicEqBypass, "music EQ bypass"},
        {kMusicCompressor, "music compressor"},
        {kAutoMusicLevelOff, "auto music level off"},
        {kMusicInputSource, "music input source"},
        {kMaxBassDelay, "max bass delay"},
        {kMaxBassGain, "max bass gain"},
        {kAutoSubDecayOn, "auto SUB decay on"},
        {kAutoSubDecayLevel, "auto SUB decay level"},
    };
    // Codes 0..13 give (4, 19)..(4, 32), e.g. "music source 0 level".
    for (int code = 0; code < kMusicSourceCount; ++code)
        n.emplace_back(MusicSourceLevel(code), "music source " + std::to_string(code) + " level");
    // Sockets count from 1: socket 2 volume is (1, 5), named "mic socket 2 volume".
    for (int s = 1; s <= kMicSockets; ++s)
        AddRecord(n, MicSocketParams(s), kMicSocketFields, "mic socket " + std::to_string(s) + " ");
    for (int u = 0; u < 2; ++u) {
        // The trailing space keeps the unit letter apart from the field name, as in "echo A
        // level".
        const std::string letter = u == 0 ? "A " : "B ";
        AddRecord(n, MicChannelParams(u), kMicChannelFields, "mic " + letter);
        AddRecord(n, EchoParams(u), kEchoFields, "echo " + letter);
        AddRecord(n, ReverbParams(u), kReverbFields, "reverb " + letter);
    }
    // Channels are named from 1 while k starts at 0, so k = 2 is module 7 with prefix "CH3 ".
    for (int k = 0; k < kOutputChannels; ++k)
        AddRecord(n, OutputChannelParams(k), kOutputFields, "CH" + std::to_string(k + 1) + " ");
    AddRecord(n, RecordChannelParams(), kRecordFields, "record ");
    AddRecord(n, ExciterParams(), kExciterFields, "exciter ");
    return n;
}

// One name per table row, in table order; built once, read-only afterwards.
const std::array<std::string, kParamRowCount>& RowNames() {
    // Built on first use; a function-local static is initialized once even with concurrent
    // callers. Pairs whose address has no row are dropped, and rows that no pair names keep an
    // empty string.
    static const std::array<std::string, kParamRowCount> names = [] {
        std::array<std::string, kParamRowCount> out;
        for (auto& [address, name] : AllNames())
            if (const ParamEntry* e = FindParam(address)) out[size_t(ParamRowOf(e))] = name;
        return out;
    }();
    return names;
}

} // namespace

// The view points into the static array, so it stays valid for the rest of the program; a row that
// exists but got no name also gives an empty view.
std::string_view ParamName(int module, int index) {
    const ParamEntry* e = FindParam(module, index);
    if (e == nullptr) return {};
    return RowNames()[size_t(ParamRowOf(e))];
}

} // namespace fenno
