// Named (module, index) addresses of the parameter table rows, grouped the way the editors use
// them, and a readable name for every row.
#pragma once

#include "protocol/param_table.h"

#include <cstdint>
#include <string_view>

namespace fenno {

struct ParamAddress {
    uint8_t module = 0;
    uint8_t index = 0;
    friend constexpr bool operator==(ParamAddress, ParamAddress) = default;
};

constexpr ParamAddress At(int module, int index) {
    return {uint8_t(module), uint8_t(index)};
}

// The ribbon's level channels: a level and an on switch (100 sounding, 0 muted) each.
inline constexpr ParamAddress kMicVolume = At(1, 14);
inline constexpr ParamAddress kMicOn = At(1, 15);
inline constexpr ParamAddress kEffectVolume = At(1, 16);
inline constexpr ParamAddress kEffectOn = At(1, 17);
inline constexpr ParamAddress kEchoVolume = At(2, 34);
inline constexpr ParamAddress kEchoOn = At(2, 35);
inline constexpr ParamAddress kReverbVolume = At(3, 24);
inline constexpr ParamAddress kReverbOn = At(3, 25);
inline constexpr ParamAddress kMusicVolume = At(4, 12);
inline constexpr ParamAddress kMusicOn = At(4, 13);
inline constexpr ParamAddress kMusicNoiseGate = At(4, 17);
// Raw: pitch + 5 as an integer word; written with SetParamArray.
inline constexpr ParamAddress kMusicPitch = At(4, 16);
inline constexpr int kMusicPitchBias = 5;

// Music input (module 4) and the features page.
inline constexpr ParamAddress kMusicEqBypass = At(4, 11);
inline constexpr ParamAddress kMusicCompressor = At(4, 14);   // Raw, seven words
inline constexpr ParamAddress kAutoMusicLevelOff = At(4, 15); // 0 when the control is on
inline constexpr ParamAddress kMusicInputSource = At(4, 18);
inline constexpr int kMusicSourceCount = 14;
// Level of music source code 0..13.
constexpr ParamAddress MusicSourceLevel(int code) {
    return At(4, 19 + code);
}
// Module 4 index 33 has no row: it mirrors EqImage byte 1827 and is sent as a word of its own.
inline constexpr ParamAddress kSurroundConfig = At(4, 33);
inline constexpr ParamAddress kMaxBassDelay = At(4, 34);
inline constexpr ParamAddress kMaxBassGain = At(4, 35);
inline constexpr ParamAddress kAutoSubDecayOn = At(1, 12);
inline constexpr ParamAddress kAutoSubDecayLevel = At(1, 13);

// Microphone sockets 1..4 (module 1).
struct MicSocketAddresses {
    ParamAddress volume, noiseGate, toChannelA, toChannelB;
};
constexpr MicSocketAddresses MicSocketParams(int socket) {
    return {At(1, 3 + socket), At(1, 7 + socket), At(1, 33 + socket), At(1, 56 + socket)};
}
inline constexpr int kMicSockets = 4;

// Microphone channels A (0) and B (1): EQ bypass and the feedback suppressor's three rows.
struct MicChannelAddresses {
    ParamAddress eqBypass, fbcShift, fbcStep, fbcOff;
};
constexpr MicChannelAddresses MicChannelParams(int channel) {
    return channel == 0 ? MicChannelAddresses{At(1, 33), At(1, 38), At(1, 39), At(1, 40)}
                        : MicChannelAddresses{At(1, 56), At(1, 61), At(1, 62), At(1, 63)};
}

// Echo units A (0) and B (1), module 2.
struct EchoAddresses {
    ParamAddress eqBypass, level, predelay, rightPredelay, rightPredelayPercent, rightDelayPercent,
        time, decay, rightTime, decay2;
};
constexpr EchoAddresses EchoParams(int unit) {
    const int b = unit == 0 ? 7 : 24;
    return {At(2, b),     At(2, b + 1), At(2, b + 2), At(2, b + 3), At(2, b + 4),
            At(2, b + 5), At(2, b + 6), At(2, b + 7), At(2, b + 8), At(2, b + 9)};
}

// Reverb units A (0) and B (1), module 3; the time goes to both time rows.
struct ReverbAddresses {
    ParamAddress eqBypass, level, predelay, time, time2;
};
constexpr ReverbAddresses ReverbParams(int unit) {
    const int b = unit == 0 ? 7 : 19;
    return {At(3, b), At(3, b + 1), At(3, b + 2), At(3, b + 3), At(3, b + 4)};
}

// Output channel k (0..7) is module k + 5.
struct OutputChannelAddresses {
    ParamAddress eqBypass;         // Byte 0/1
    ParamAddress role;             // Byte, speaker role 0..7
    ParamAddress delayMode;        // Raw, two words
    ParamAddress delayTime;        // Milliseconds
    ParamAddress delaySwitch;      // Byte, 0 = delay on
    ParamAddress directLevel;      // Hundredths
    ParamAddress reverbLevel;      // Hundredths
    ParamAddress echoLevel;        // Hundredths
    ParamAddress musicLevel;       // Hundredths
    ParamAddress surroundVolume;   // Hundredths, 0..500
    ParamAddress phase;            // Hundredths, 100 or -100
    ParamAddress mute;             // Hundredths, 100 sounding, 0 muted
    ParamAddress compressor;       // Raw, seven words
    ParamAddress compressorSwitch; // Byte, 0 = compressor on
    ParamAddress surroundFilter;   // Raw, six words
    ParamAddress advancedEqBypass; // Byte 0/1
};
constexpr OutputChannelAddresses OutputChannelParams(int k) {
    const int m = k + 5;
    return {At(m, 15), At(m, 16), At(m, 17), At(m, 18), At(m, 19), At(m, 20), At(m, 21), At(m, 22),
            At(m, 23), At(m, 24), At(m, 25), At(m, 26), At(m, 27), At(m, 28), At(m, 29), At(m, 38)};
}

// The record channel, module 13: the outputs' mix rows, compressor and a level of its own.
struct RecordChannelAddresses {
    ParamAddress directLevel, reverbLevel, echoLevel, musicLevel, compressor, compressorSwitch,
        recordLevel;
};
constexpr RecordChannelAddresses RecordChannelParams() {
    return {At(13, 0), At(13, 1), At(13, 2), At(13, 3), At(13, 4), At(13, 5), At(13, 6)};
}

// Exciter, module 14: three EQ bands, the harmonics and two switches.
struct ExciterAddresses {
    ParamAddress lowFreq, lowGain, midFreq, midGain, highFreq, highGain, harmonicGain, harmony,
        harmonicMix, level, eqOn, exciterOn;
};
constexpr ExciterAddresses ExciterParams() {
    return {At(14, 0), At(14, 1), At(14, 2), At(14, 3), At(14, 4),  At(14, 5),
            At(14, 6), At(14, 7), At(14, 8), At(14, 9), At(14, 10), At(14, 11)};
}

// The table row of an address; nullptr for a pair without one.
inline const ParamEntry* FindParam(ParamAddress a) {
    return FindParam(a.module, a.index);
}

// A readable English name of the row (module, index), e.g. "CH3 mute"; empty when the pair has
// no row.
std::string_view ParamName(int module, int index);

} // namespace fenno
