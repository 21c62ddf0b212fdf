// Input source rows: the fourteen music sources, the layouts chosen by model and the rows an
// input board code arranges at run time. Plain data, tested apart from the dialogs.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace fenno {

struct DeviceInfo;

inline constexpr int kInputSourceCount = 14;
// Rows of the board-code layout sit on slots this many pixels apart.
inline constexpr int kInputSlotHeight = 35;
inline constexpr int kInputBoardCodeSize = 5;
using InputBoardCode = std::array<uint8_t, kInputBoardCodeSize>;

// Control ids and default caption of one source code.
struct InputSourceIds {
    int button;
    int slider;
    int text;
    const char* caption;
};
extern const std::array<InputSourceIds, kInputSourceCount> kInputSources;

// One visible row: the code its button sends, its caption and its slot (0 = top).
struct InputRow {
    int code = 0;
    std::string caption;
    int slot = 0;
    // Created hidden; shown only when the device asks for it (see InputPageExtraControls).
    bool optional = false;
    friend bool operator==(const InputRow&, const InputRow&) = default;
};

struct InputLayout {
    int templateId = 0;
    std::vector<InputRow> rows;
    // The slot of the first row whether or not that row is shown (board layout: code 0).
    int slotCount() const;
    const InputRow* find(int code) const;
};

// The layout of a model-chosen template (512 and the model variants); unknown ids give 512.
InputLayout ModelInputLayout(int templateId);

// Rows arranged from the five-byte input board code; without the 'U' marker, every row.
InputLayout BoardInputLayout(const InputBoardCode& code);

// The five bytes as the device reported them: the board code word and the first byte after it.
InputBoardCode InputBoardCodeOf(const DeviceInfo& info);

// The source code a host value names, or -1 when it names none (non-finite, fractional, or
// outside 0..13).
int InputSourceCode(double hostValue);

} // namespace fenno
