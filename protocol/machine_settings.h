// The 14-byte machine settings record: where each setting sits and what it holds.
#pragma once

#include "protocol/device_state.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace fenno {

using MachineSettingsBytes = std::array<uint8_t, kMachineSettingsSize>;

// Byte positions; the save mode is kept in bytes 0..2 alike.
inline constexpr std::array<size_t, 3> kSettingsSaveModeBytes{0, 1, 2};
inline constexpr std::array<size_t, 2> kSettingsStartVolumeBytes{3, 4}; // microphone, music
inline constexpr std::array<size_t, 2> kSettingsMaxVolumeBytes{5, 6};
inline constexpr size_t kSettingsPanelLockByte = 7;
inline constexpr size_t kSettingsPowerOnByte = 11;
inline constexpr size_t kSettingsHdmiRouteByte = 12;
inline constexpr uint8_t kSettingsHdmiMuteMask = 0x0F;
inline constexpr int kSettingsRouteShift = 4;

// Start volume 0 means the start volume is not used (the previous volume is kept).
inline constexpr int kSettingsVolumeOff = 0;
// Power-on mode 0 is "automatic" (the last mode), 1..4 are M1..M4.
inline constexpr int kSettingsPowerOnModes = 5;
inline constexpr int kSettingsRouteCount = 3;

struct MachineSettings {
    int saveMode = 0;                 // 0 kept over power cycles, 1 kept per mode
    std::array<int, 2> startVolume{}; // microphone, music; 0 = off
    std::array<int, 2> maxVolume{};   // microphone, music
    bool panelLock = false;
    int powerOnMode = 0; // see kSettingsPowerOnModes
    bool hdmiMute = false;
    int route = 0; // 0 SL/SR, 1 SBL/SBR, 2 both; other values are unknown
};

inline MachineSettings DecodeMachineSettings(const MachineSettingsBytes& b) {
    MachineSettings s;
    s.saveMode = b[kSettingsSaveModeBytes[0]];
    for (size_t i = 0; i < 2; ++i) {
        s.startVolume[i] = b[kSettingsStartVolumeBytes[i]];
        s.maxVolume[i] = b[kSettingsMaxVolumeBytes[i]];
    }
    s.panelLock = b[kSettingsPanelLockByte] != 0;
    s.powerOnMode = b[kSettingsPowerOnByte];
    s.hdmiMute = (b[kSettingsHdmiRouteByte] & kSettingsHdmiMuteMask) != 0;
    s.route = b[kSettingsHdmiRouteByte] >> kSettingsRouteShift;
    return s;
}

} // namespace fenno
