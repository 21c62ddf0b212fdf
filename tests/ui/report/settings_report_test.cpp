// The settings report written to a real PDF and read back with pdftotext.
#include "eq/eq_block.h"
#include "eq/filter_kind.h"
#include "protocol/channel_logic.h"
#include "protocol/param_address.h"
#include "protocol/value_kind.h"
#include "tests/ui/report/pdf_text.h"
#include "ui/report/settings_report.h"

#include <QDateTime>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace fenno {
namespace {

namespace fs = std::filesystem;

// Looks up the parameter's table entry and stores the host value in its device encoding as word 0;
// a fatal failure here returns from this helper only, and the test is still recorded as failed.
void SetHost(ParamStore& s, ParamAddress a, double v) {
    const ParamEntry* e = FindParam(a);
    ASSERT_NE(e, nullptr);
    s.SetWord(*e, 0, HostToDevice(e->kind, v));
}

// Writes an encoded EQ record straight into the raw image bytes at the offset for that block and
// band.
void SetBand(ParamStore& s, int block, int band, const EqRecordBytes& bytes) {
    std::copy(bytes.begin(), bytes.end(), s.image.begin() + EqRecordOffset(block, band));
}

// The factory image with a few values a reader must find changed.
ParamStore ChangedStore() {
    ParamStore s;
    // Each change here is looked for in the report text: channel index 2 shows as CH3 and index 1
    // as CH2, the output band holds 1234 Hz, +4.5 dB and Q 2.50, and the music EQ band holds the
    // -7.0 dB, 40 Hz, 0.70 shelf.
    SetHost(s, OutputChannelParams(2).mute, 0);         // CH3 muted
    SetHost(s, OutputChannelParams(1).delayTime, 12.5); // CH2 delay
    SetHost(s, kMusicVolume, 37);
    SetHost(s, OutputChannelParams(4).role, kRoleSub);
    SetBand(s, kFirstOutputBlock, 2, EncodeEqRecord(4.5f, 1234, 2.5f, kFilterPeq));
    SetBand(s, kMusicEqBlock, 0, EncodeEqRecord(-7.0f, 40, 0.7f, kFilterLowShelf));
    // The room layout is decoded from the image, only its width is changed to 6, and it is
    // re-encoded at the same offset, so its other fields keep their factory bytes.
    SurroundLayout room = DecodeSurroundLayout(s.image.data() + kSurroundLayoutOffset);
    room.width = 6;
    const auto bytes = EncodeSurroundLayout(room);
    std::copy(bytes.begin(), bytes.end(), s.image.begin() + kSurroundLayoutOffset);
    // Runs after all the raw byte edits above, as the garbage test does after its fills.
    s.ApplyDeviceImage();
    return s;
}

MachineSettingsBytes Settings() {
    // Zero-filled except the two maximum-volume bytes and the power-on byte; the report is
    // expected to show 77 for the microphone maximum and M3 for a power-on byte of 3.
    MachineSettingsBytes b{};
    b[kSettingsMaxVolumeBytes[0]] = 77;
    b[kSettingsMaxVolumeBytes[1]] = 66;
    b[kSettingsPowerOnByte] = 3;
    return b;
}

class SettingsReportTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // One directory per process and test name, so two binaries or two tests running at once
        // never write the same PDF; TearDown removes it with everything in it.
        dir = fs::path(::testing::TempDir()) /
              ("fenno_report_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(SettingsReportTest, ChangedValuesAppearInBothLanguagesWithPageNumbers) {
    const ParamStore store = ChangedStore();
    DeviceInfo info;
    const std::string model = "Fenno X8";
    // Copies only the characters into the fixed-size array, and the report must still read "Fenno
    // X8".
    std::copy(model.begin(), model.end(), info.modelName.begin());
    struct Case {
        int language;
        std::vector<std::string> fragments;
        std::string pageOne, lastPage; // %d: the page count
        std::string bandRow;           // a line holding every value of one EQ band
        std::vector<std::string> bandValues;
    } cases[] = {
        {1,
         {"Fenno settings report", "Fenno X8", "file changed.mode", "2024-03-05 14:30",
          "Music volume", "37%", "CH3", "muted", "12.5ms", "CH-SUB", "Microphone maximum", "77",
          "Power-on mode", "M3", "CH1 advanced EQ"},
         "Page 1 of %d",
         "Page %d of %d",
         "1234Hz",
         {"PEQ", "+4.5dB", "2.50"}},
        {0,
         {"Fenno 设置报告", "Fenno X8", "文件 changed.mode", "音乐音量", "37%", "CH3", "静音",
          "12.5ms", "超低", "话筒最大音量", "77", "开机模式", "通道1高级均衡"},
         "第 1 页，共 %d 页",
         "第 %d 页，共 %d 页",
         "1234Hz",
         {"参量", "+4.5dB", "2.50"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        const fs::path pdf = dir / ("report" + std::to_string(c.language) + ".pdf");
        // The fixed timestamp is what lets the English case find "2024-03-05 14:30"; the source is
        // a file named changed.mode, shown as "file changed.mode" or "文件 changed.mode".
        const ReportInput in{store,
                             info,
                             {ReportSource::File, QStringLiteral("changed.mode"), 0},
                             Settings(),
                             QDateTime(QDate(2024, 3, 5), QTime(14, 30)),
                             c.language};
        const ReportResult r = WriteSettingsReport(in, QString::fromStdString(pdf.string()));
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_GT(r.pages, 3); // eight channels with their tables and curves do not fit on three
        // The page count read back from the PDF must match the count the writer returned, which
        // the page footers below also print.
        EXPECT_EQ(test::PdfPages(pdf), r.pages);
        const std::string text = test::PdfText(pdf);
        for (const std::string& f : c.fragments)
            EXPECT_NE(text.find(f), std::string::npos) << f;
        char page[64];
        // With r.pages 5, for instance, this looks for "Page 1 of 5" and then "Page 5 of 5"; the
        // 64-byte buffer holds the footer in either language.
        std::snprintf(page, sizeof page, c.pageOne.c_str(), r.pages);
        EXPECT_NE(text.find(page), std::string::npos) << page;
        std::snprintf(page, sizeof page, c.lastPage.c_str(), r.pages, r.pages);
        EXPECT_NE(text.find(page), std::string::npos) << page;
        // The band's values are searched only in the line that holds 1234Hz, so they must be laid
        // out on one row, not just appear somewhere in the text.
        const std::string row = test::LineWith(text, c.bandRow);
        for (const std::string& v : c.bandValues)
            EXPECT_NE(row.find(v), std::string::npos) << v << " not in: " << row;
        // The music EQ shelf is checked the same way in both languages, since its values are plain
        // numbers.
        const std::string shelf = test::LineWith(text, "-7.0dB");
        EXPECT_NE(shelf.find("40Hz"), std::string::npos) << shelf;
        EXPECT_NE(shelf.find("0.70"), std::string::npos) << shelf;
        const std::string room = test::LineWith(text, c.language == 0 ? "房间宽度" : "Room width");
        // Any '6' on the room-width line passes; the line is found by its label in the report's
        // language.
        EXPECT_NE(room.find('6'), std::string::npos) << room;
    }
}

// No device info, no machine settings and a default store; the source is device mode index 1,
// which the report names M2, and the text must say what it cannot show instead of failing.
TEST_F(SettingsReportTest, AFileReportSaysWhatIsNotKnown) {
    const ParamStore store;
    const fs::path pdf = dir / "file.pdf";
    const ReportInput in{store,        std::nullopt, {ReportSource::DeviceMode, {}, 1},
                         std::nullopt, QDateTime(),  1};
    const ReportResult r = WriteSettingsReport(in, QString::fromStdString(pdf.string()));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    const std::string text = test::PdfText(pdf);
    EXPECT_NE(text.find("device mode M2"), std::string::npos);
    EXPECT_NE(text.find("not known"), std::string::npos);
    EXPECT_NE(text.find("machine settings live on the"), std::string::npos);
}

// An image of 0xFF bytes: every float is NaN, roles and kinds are out of range, frequencies
// absurd. The report still comes out, with dashes where there is no value.
TEST_F(SettingsReportTest, GarbageValuesGiveAReportNotACrash) {
    ParamStore store;
    // Every raw byte source of the store is filled before ApplyDeviceImage, so nothing keeps its
    // factory value.
    store.image.fill(0xFF);
    store.eq.fill(0xFF);
    for (auto& r : store.recordEq)
        r.fill(0xFF);
    store.ApplyDeviceImage();
    const fs::path pdf = dir / "garbage.pdf";
    const ReportInput in{store,
                         DeviceInfo{},
                         {ReportSource::File, QStringLiteral("x.mode"), 0},
                         MachineSettingsBytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                              0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
                         QDateTime::currentDateTime(),
                         1};
    const ReportResult r = WriteSettingsReport(in, QString::fromStdString(pdf.string()));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    const std::string text = test::PdfText(pdf);
    EXPECT_NE(text.find("Page 1 of"), std::string::npos);
    // The dash is an en dash, the mark the report prints where a value cannot be shown.
    EXPECT_NE(text.find("–"), std::string::npos);
}

TEST_F(SettingsReportTest, AnUnwritablePathFailsWithAReason) {
    const ParamStore store;
    const ReportInput in{store,        std::nullopt, {ReportSource::File, QStringLiteral("a"), 0},
                         std::nullopt, QDateTime(),  1};
    // The parent folder is never created, so the write fails; the result must carry a message and
    // leave no file behind.
    const fs::path missing = dir / "no such folder" / "r.pdf";
    ReportResult r = WriteSettingsReport(in, QString::fromStdString(missing.string()));
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_FALSE(fs::exists(missing));
}

} // namespace
} // namespace fenno
