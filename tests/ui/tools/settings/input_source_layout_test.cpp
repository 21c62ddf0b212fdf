// Input source rows: model layouts, the rows an input board code arranges, and which source
// a host value names.
#include "protocol/model_rules.h"
#include "ui/tools/settings/input_source_layout.h"

#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace fenno {
namespace {

struct Shown {
    int code;
    std::string caption;
    int slot;
};

std::vector<Shown> RowsOf(const InputLayout& layout) {
    std::vector<Shown> out;
    for (const InputRow& r : layout.rows)
        out.push_back({r.code, r.caption, r.slot});
    return out;
}

void ExpectRows(const InputLayout& layout, const std::vector<Shown>& want, const char* what) {
    const std::vector<Shown> got = RowsOf(layout);
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].code, want[i].code) << what << ", row " << i;
        EXPECT_EQ(got[i].caption, want[i].caption) << what << ", row " << i;
        EXPECT_EQ(got[i].slot, want[i].slot) << what << ", row " << i;
    }
}

TEST(InputSourceLayoutTest, ModelLayoutsKeepTheirCodesWhateverTheCaption) {
    const struct {
        const char* model;
        std::vector<Shown> rows;
    } cases[] = {
        // The captions name the panel's sockets; the codes are what the device switches to.
        {"Pellin", {{11, "RCA", 0}, {12, "SC-USB", 1}, {13, "Bluetooth", 2}, {5, "Digital", 3}}},
        {"Belto", {{11, "AUX", 0}, {5, "SPDIF", 1}, {8, "COAX", 2}}},
        {"Gresk",
         {{0, "Android", 0},
          {1, "HDMI1", 1},
          {2, "HDMI2", 2},
          {3, "HDMI3", 3},
          {5, "SPDIF1", 4},
          {6, "SPDIF2", 5},
          {11, "AUX1", 6}}},
        {"Dunmo", {{5, "SPDIF1", 0}, {11, "AUX1", 1}}},
        // The optional SPDIF1 row sits below the four fixed ones.
        {"Arven",
         {{3, "Android", 0}, {0, "HDMI1", 1}, {1, "HDMI2", 2}, {2, "HDMI3", 3}, {5, "SPDIF1", 4}}},
    };
    for (const auto& c : cases)
        ExpectRows(ModelInputLayout(InputPageTemplate(c.model, 0)), c.rows, c.model);
    const InputLayout arven = ModelInputLayout(527);
    EXPECT_TRUE(arven.find(5)->optional);
    EXPECT_FALSE(arven.find(3)->optional);
}

TEST(InputSourceLayoutTest, UnknownModelsAndTemplatesShowAllFourteenRows) {
    for (int templateId : {InputPageTemplate("Nobody", 0), 0, 9999}) {
        const InputLayout l = ModelInputLayout(templateId);
        EXPECT_EQ(l.templateId, 512);
        ASSERT_EQ(l.rows.size(), 14u);
        for (int code = 0; code < 14; ++code) {
            EXPECT_EQ(l.rows[size_t(code)].code, code);
            EXPECT_EQ(l.rows[size_t(code)].caption, kInputSources[size_t(code)].caption);
        }
    }
}

TEST(InputSourceLayoutTest, BoardCodeArrangesRowsAndCaptions) {
    const struct {
        const char* what;
        InputBoardCode code;
        std::vector<Shown> rows;
    } cases[] = {
        {"the documented board",
         {0x55, 0x23, 0x09, 0x01, 0x00},
         {{0, "Android", 0}, {1, "HDMI1", 1}, {5, "SPDIF", 2}, {8, "COAX1", 3}, {11, "AUX", 4}}},
        // Row 0 absent: its slot stays empty and the next row is still one slot down.
        {"no code 0", {0x55, 0x06, 0x00, 0x00, 0x00}, {{1, "HDMI2", 1}, {2, "HDMI3", 2}}},
        {"both masks empty: only the title", {0x55, 0x00, 0x00, 0x00, 0x00}, {}},
        // Bit 5 of byte 4 keeps code 11 from being renamed AUX; bit 3 made it Bluetooth.
        {"Bluetooth sources",
         {0x55, 0x00, 0x38, 0x00, 0x28},
         {{11, "Bluetooth", 1}, {12, "AUX2", 2}, {13, "Bluetooth", 3}}},
        // Bits 6 and 7 of byte 3 together keep the name the socket has by default or by byte 3.
        {"SPDIF naming kept",
         {0x55, 0xE0, 0x00, 0xC0, 0x00},
         {{5, "SPDIF1", 1}, {6, "Android", 2}, {7, "Android", 3}}},
        {"byte 3 bit 0 renames HDMI1..4 after Android",
         {0x55, 0x1F, 0x00, 0x03, 0x00},
         {{0, "Android", 0}, {1, "HDMI1", 1}, {2, "HDMI2", 2}, {3, "HDMI3", 3}, {4, "HDMI4", 4}}},
    };
    for (const auto& c : cases) {
        const InputLayout l = BoardInputLayout(c.code);
        EXPECT_EQ(l.templateId, 543) << c.what;
        ExpectRows(l, c.rows, c.what);
    }
}

TEST(InputSourceLayoutTest, BoardCodeWithoutMarkerShowsEveryRow) {
    EXPECT_EQ(BoardInputLayout({0x01, 0x02, 0x03, 0x04, 0x05}).rows.size(), 14u);
}

TEST(InputSourceLayoutTest, OnlyWholeCodesZeroToThirteenNameASource) {
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double host;
        int code;
    } cases[] = {
        {0, 0},    {5, 5},     {13, 13},    {13.0000001, 13},
        {14, -1},  {255, -1},  {-1, -1},    {2.5, -1},
        {inf, -1}, {-inf, -1}, {1e300, -1}, {std::numeric_limits<double>::quiet_NaN(), -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InputSourceCode(c.host), c.code) << c.host;
}

} // namespace
} // namespace fenno
