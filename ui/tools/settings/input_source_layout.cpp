/*
 * Builds the input source rows that the dialogs show. It keeps a fixed table of control ids and
 * default captions for the fourteen source codes and fixed layouts keyed by template id, and
 * derives a layout at run time from the five-byte board code. Every layout is a list of rows, each
 * with a code, a caption, a slot and an optional flag; slotCount and find query that list.
 * InputSourceCode turns a stored host value into the source code whose button should be checked.
 */
#include "ui/tools/settings/input_source_layout.h"

#include "protocol/device_info.h"
#include "protocol/model_rules.h"

#include <algorithm>
#include <cmath>

namespace fenno {

// Indexed by source code 0..13. The code is the array position and is not stored in the entry.
const std::array<InputSourceIds, kInputSourceCount> kInputSources{{
    {1243, 1257, 1267, "HDMI1"},
    {1244, 1258, 1268, "HDMI2"},
    {1245, 1259, 1269, "HDMI3"},
    {1246, 1260, 1270, "HDMI4"},
    {1247, 1261, 1271, "HDMI5"},
    {1248, 1049, 1272, "SPDIF1"},
    {1249, 1262, 1273, "SPDIF2"},
    {1250, 1263, 1274, "SPDIF3"},
    {1251, 1264, 1275, "COAX1"},
    {1252, 1265, 1276, "COAX2"},
    {1253, 1054, 1277, "COAX3"},
    {1254, 1052, 1278, "AUX1"},
    {1255, 1266, 1279, "AUX2"},
    {1256, 1053, 1280, "AUX3"},
}};

namespace {

// One fixed layout row: the code its button sends and the caption shown on that button.
struct LayoutRow {
    int code;
    const char* caption;
};

struct ModelLayout {
    int templateId;
    std::vector<LayoutRow> rows;
};

// The panels of the models, top to bottom. A caption names the socket on that panel; the code
// is what the device switches to.
const std::vector<ModelLayout>& ModelLayouts() {
    // Built once, on the first call. Codes need not be in order: layout 541 lists 11, 12, 13 and
    // then 5, and rows take their slots in list order.
    static const std::vector<ModelLayout> layouts = {
        {527, {{3, "Android"}, {0, "HDMI1"}, {1, "HDMI2"}, {2, "HDMI3"}}},
        {528, {{11, "AUX"}, {5, "SPDIF"}, {8, "COAX"}}},
        {529, {{5, "SPDIF1"}, {11, "AUX"}}},
        {530,
         {{0, "HDMI1"}, {1, "HDMI2"}, {2, "HDMI3"}, {3, "HDMI4"}, {5, "SPDIF1"}, {11, "AUX1"}}},
        {532,
         {{0, "Android"},
          {1, "HDMI1"},
          {2, "HDMI2"},
          {3, "HDMI3"},
          {5, "SPDIF1"},
          {6, "SPDIF2"},
          {11, "AUX1"}}},
        {534,
         {{0, "HDMI1"},
          {1, "HDMI2"},
          {2, "HDMI3"},
          {3, "HDMI4"},
          {5, "SPDIF1"},
          {6, "SPDIF2"},
          {11, "AUX1"},
          {12, "Bluetooth"}}},
        {535, {{5, "SPDIF1"}, {6, "SPDIF2"}, {8, "COAX1"}, {9, "COAX2"}, {11, "AUX1"}}},
        {536, {{0, "Android"}, {1, "HDMI1"}, {2, "HDMI2"}, {5, "SPDIF1"}}},
        {537,
         {{0, "HDMI1"},
          {1, "HDMI2"},
          {2, "HDMI3"},
          {3, "HDMI4"},
          {4, "HDMI5"},
          {5, "SPDIF1"},
          {6, "SPDIF2"},
          {11, "AUX"},
          {12, "Bluetooth"}}},
        {538, {{5, "SPDIF1"}, {11, "AUX1"}}},
        {539, {{5, "SPDIF1"}, {11, "AUX1"}}},
        {540,
         {{0, "HDMI1"}, {1, "HDMI2"}, {2, "HDMI3"}, {3, "HDMI4"}, {5, "SPDIF1"}, {11, "AUX1"}}},
        {541, {{11, "RCA"}, {12, "SC-USB"}, {13, "Bluetooth"}, {5, "Digital"}}},
    };
    return layouts;
}

// Layout 527 keeps a SPDIF1 row below its four rows for the one firmware that has the socket.
constexpr int kOptionalRowTemplate = 527;
// The optional row sends code 5 and takes its caption, SPDIF1, from kInputSources[5].
constexpr int kOptionalRowCode = 5;

// Fallback layout: one row per source code, each on the slot equal to its code, none of them
// optional.
InputLayout AllRows(int templateId) {
    InputLayout layout{templateId, {}};
    for (int code = 0; code < kInputSourceCount; ++code)
        layout.rows.push_back({code, kInputSources[size_t(code)].caption, code, false});
    return layout;
}

// Bit 0 is the lowest bit, so Bit(0b100, 2) is true.
bool Bit(uint8_t mask, int bit) {
    return (mask >> bit) & 1;
}

} // namespace

// The highest slot plus one, so an empty slot 0 still counts. Rows on slots 1 and 2 give 3, and an
// empty layout gives 0.
int InputLayout::slotCount() const {
    int n = 0;
    for (const InputRow& r : rows)
        n = std::max(n, r.slot + 1);
    return n;
}

// Returns the first row that sends this code, or null. The pointer stays valid only until rows
// changes.
const InputRow* InputLayout::find(int code) const {
    auto it = std::find_if(rows.begin(), rows.end(),
                           [code](const InputRow& r) { return r.code == code; });
    return it == rows.end() ? nullptr : &*it;
}

InputLayout ModelInputLayout(int templateId) {
    for (const ModelLayout& m : ModelLayouts()) {
        if (m.templateId != templateId) continue;
        InputLayout layout{templateId, {}};
        int slot = 0;
        // Slots follow list order from 0, so a model with four rows gets slots 0..3.
        for (const LayoutRow& r : m.rows)
            layout.rows.push_back({r.code, r.caption, slot++, false});
        // Template 527's extra row goes one slot below its last listed row, on slot 4.
        if (templateId == kOptionalRowTemplate)
            layout.rows.push_back(
                {kOptionalRowCode, kInputSources[kOptionalRowCode].caption, slot, true});
        return layout;
    }
    // An unknown template gets every source under the default input page template.
    return AllRows(kInputPageDefaultTemplate);
}

InputLayout BoardInputLayout(const InputBoardCode& code) {
    // Without the marker in byte 0, the other bytes are not read and every source is shown.
    if (code[0] != kInputBoardMarker) return AllRows(kInputPageBoardTemplate);
    std::array<std::string, kInputSourceCount> captions;
    for (int c = 0; c < kInputSourceCount; ++c)
        captions[size_t(c)] = kInputSources[size_t(c)].caption;
    // Each set bit of byte 3 renames one of codes 0..7 to Android. Bit 0 then renames codes 1..4
    // to HDMI1..HDMI4, so byte 3 = 0x01 makes code 0 Android and code 1 HDMI1 instead of its
    // default HDMI2.
    if (code[3] != 0) {
        for (int c = 0; c < 8; ++c)
            if (Bit(code[3], c)) captions[size_t(c)] = "Android";
        if (Bit(code[3], 0))
            for (int c = 1; c <= 4; ++c)
                captions[size_t(c)] = "HDMI" + std::to_string(c);
    }
    // Bit n of byte 4 renames code 8+n to Bluetooth. Bit 5 also decides, below, whether code 11
    // keeps its numbered AUX1 caption.
    for (int c = 8; c < kInputSourceCount; ++c)
        if (Bit(code[4], c - 8)) captions[size_t(c)] = "Bluetooth";
    if (!Bit(code[4], 5)) captions[11] = "AUX";
    // Code 5 loses its number and becomes SPDIF unless bits 6 and 7 of byte 3 are both set; those
    // same bits have already named codes 6 and 7 Android above.
    if (!(Bit(code[3], 6) && Bit(code[3], 7))) captions[5] = "SPDIF";

    InputLayout layout{kInputPageBoardTemplate, {}};
    // Code 0 owns the first slot even when its row is absent; the others close up below it.
    if (Bit(code[1], 0)) layout.rows.push_back({0, captions[0], 0, false});
    int slot = 0;
    for (int c = 1; c < kInputSourceCount; ++c) {
        const bool present = c < 8 ? Bit(code[1], c) : Bit(code[2], c - 8);
        // The pre-increment puts the first present code after 0 on slot 1 whether or not code 0 is
        // shown. With byte 1 = 0x06, codes 1 and 2 land on slots 1 and 2 and slot 0 stays empty.
        if (present) layout.rows.push_back({c, captions[size_t(c)], ++slot, false});
    }
    return layout;
}

// The first four bytes come from boardCode and the fifth from boardCodeHalf, in that order.
InputBoardCode InputBoardCodeOf(const DeviceInfo& info) {
    return {info.boardCode[0], info.boardCode[1], info.boardCode[2], info.boardCode[3],
            info.boardCodeHalf[0]};
}

// Returns -1 for NaN and infinities before any rounding.
int InputSourceCode(double hostValue) {
    if (!std::isfinite(hostValue)) return -1;
    const double rounded = std::round(hostValue);
    // A value within 0.001 of a whole number counts as that number: 4.9995 gives 5, while 4.9
    // gives -1.
    if (std::abs(hostValue - rounded) > 1e-3) return -1;
    // The range is checked after rounding, so 13.0004 still gives 13.
    if (rounded < 0 || rounded >= kInputSourceCount) return -1;
    return int(rounded);
}

} // namespace fenno
