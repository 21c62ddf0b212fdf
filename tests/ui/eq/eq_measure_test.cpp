// The EQ editor's filter files, measurement overlay and automatic EQ, against the simulated
// amplifier and real files.
#include "measure/filter_file.h"
#include "measure/placement.h"
#include "protocol/eq_record.h"
#include "tests/support/page_rig.h"
#include "ui/eq/auto_eq_dialog.h"
#include "ui/eq/band_list.h"
#include "ui/eq/eq_editor_group.h"
#include "ui/eq/eq_panel.h"

#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

namespace fenno::test {
namespace {

// Adjacent output blocks; SetUp's target function links each block with the next, so edits on kCh1
// also reach kCh2.
constexpr int kCh1 = 7, kCh2 = 8; // output EQ blocks

// Reads a record from a copy of the simulator's memory, so checks see only what was sent to the
// device.
EqRecord SimRecord(const SimDevice& sim, int block, int band) {
    const auto mem = sim.Memory();
    return DecodeEqRecord(&mem[size_t(EqRecordOffset(block, band))]);
}

// A room with a 9 dB peak at 60 Hz and a 6 dB one at 2 kHz, in REW's text export form.
std::string RoomMeasurement() {
    std::string text = "* Measurement data measured by REW\n* Freq(Hz), SPL(dB), Phase(degrees)\n";
    // Frequencies step up by 2% from 15 Hz to just under 22 kHz, which spaces the rows evenly on a
    // log axis, about 370 of them.
    for (double f = 15; f < 22000; f *= 1.02) {
        const auto peak = [&](double fc, double db, double oct) {
            // Each peak is a Gaussian in octaves: at f = fc it gives its full level, and one width
            // away it falls by a factor of e, e.g. the 9 dB peak at 60 Hz is about 3.3 dB at 60 ·
            // 2^0.3 ≈ 74 Hz.
            const double x = std::log2(f / fc) / oct;
            return db * std::exp(-x * x);
        };
        char row[64];
        // Level is a flat 75 dB plus both peaks; phase is written as 0 on every row.
        std::snprintf(row, sizeof row, "%.3f, %.3f, 0.0\n", f,
                      75.0 + peak(60, 9, 0.3) + peak(2000, 6, 0.5));
        text += row;
    }
    return text;
}

class EqMeasureTest : public ::testing::Test {
  public:
    void SetUp() override {
        ASSERT_TRUE(rig.synced);
        ASSERT_TRUE(dir.isValid());
        group = std::make_unique<CEqEditorGroup>(rig.dev.Cmd(), rig.dev.Store(),
                                                 EqEditorOptions{.crossoverSelector = true});
        group->SetTargets([](int block) { return std::vector<int>{block, block + 1}; });
        group->SetFileChooser([this](bool save, const QString&, const QString&, QString* sel) {
            saves.push_back(save);
            if (sel && !chosenFilter.isEmpty()) *sel = chosenFilter;
            return chosen;
        });
        // Language 1 is the one whose menu texts the first test expects in English.
        group->ApplyLanguage(1);
        group->resize(1024, 520);
        group->SetBlock(kCh1);
        group->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(group.get()));
    }
    // Writes the text as given into the temporary directory and returns its path; a failed open is
    // only an EXPECT, so the path is returned even when nothing was written.
    QString Write(const char* name, const std::string& text) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.data(), qint64(text.size()));
        return path;
    }
    // Snapshot of the whole simulated memory, compared before and after to show nothing was sent.
    DeviceImageBytes Memory() const { return rig.sim.Memory(); }

    PageRig rig;
    QTemporaryDir dir;
    std::unique_ptr<CEqEditorGroup> group;
    QString chosen;
    QString chosenFilter;
    std::vector<bool> saves;
};

TEST_F(EqMeasureTest, BothMenusOfferTheCommandsInBothLanguages) {
    // Collects the text of each visible action, skipping separators, so hidden entries do not
    // count.
    const auto texts = [](const QMenu* menu) {
        QStringList out;
        for (const QAction* a : menu->actions())
            if (a->isVisible() && !a->isSeparator()) out << a->text();
        return out;
    };
    const QStringList english{"Copy EQ",         "Paste EQ",          "Import filters…",
                              "Export filters…", "Load measurement…", "Clear measurement",
                              "Target",          "Auto EQ…"};
    EXPECT_EQ(texts(group->Panel()->CopyPasteMenu()), english);
    // The list menu carries the same commands minus the first two, copy and paste.
    EXPECT_EQ(texts(group->ListMenu()), english.mid(2));
    group->ApplyLanguage(0);
    // Turning on the all-outputs import adds one entry, so the Chinese list has nine items against
    // the English eight.
    group->SetAllOutputsImport(true);
    const QStringList chinese{
        "复制均衡",  "粘贴均衡", "导入滤波器…", "导出滤波器…", "导入滤波器到所有输出…",
        "载入测量…", "清除测量", "目标曲线",    "自动均衡…"};
    EXPECT_EQ(texts(group->Panel()->CopyPasteMenu()), chinese);
    EXPECT_EQ(texts(group->ListMenu()), chinese.mid(2));

    // A panel whose host runs no measurement commands shows only copy and paste.
    CEqPanel bare;
    EXPECT_EQ(texts(bare.CopyPasteMenu()).size(), 2);
}

TEST_F(EqMeasureTest, ImportFillsTheFreeBandsOfTheLinkSetAndReportsEveryChange) {
    // Band 9 of kCh2 is read from the store before the import, so the test can show the crossover
    // master was left alone.
    const EqRecord crossoverBefore = rig.dev.Store().ReadEqBand(kCh2, 9);
    chosen = Write("rew.txt", "Filter Settings file\r\n"
                              "Filter  1: ON  PK       Fc    63,0 Hz  Gain  -6,5 dB  Q  4,00\r\n"
                              "Filter  2: OFF PK       Fc   200,0 Hz  Gain  -3,0 dB  Q  2,00\r\n"
                              "Filter  3: ON  NO       Fc   300,0 Hz\r\n"
                              "Filter  4: ON  HSC 12dB Fc  8.000 Hz  Gain   2,0 dB  Q  0,70\r\n");
    group->Panel()->RunMenuCommand(CEqPanel::kCmdImportFilters);
    ASSERT_TRUE(rig.Drain());
    // Exactly one file dialog was asked for, and it was an open, not a save.
    ASSERT_EQ(saves, std::vector<bool>{false});
    for (int block : {kCh1, kCh2}) {
        const EqRecord a = SimRecord(rig.sim, block, 0), b = SimRecord(rig.sim, block, 1);
        EXPECT_EQ(a.type, 1);
        EXPECT_EQ(a.freqHz, 63);
        EXPECT_NEAR(a.gainDb, -6.5, 1e-4);
        EXPECT_NEAR(a.q, 4.0, 1e-3);
        EXPECT_EQ(b.type, 5); // high shelf; "8.000" is 8 kHz in a decimal-comma file
        EXPECT_EQ(b.freqHz, 8000);
        EXPECT_NEAR(b.gainDb, 2.0, 1e-4);
        // Bands 2 to 8 get no filter from this file and must stay at 0 dB.
        for (int band = 2; band <= 8; ++band)
            EXPECT_NEAR(SimRecord(rig.sim, block, band).gainDb, 0.0, 1e-4) << block << "/" << band;
    }
    // The crossover is never written by an import.
    EXPECT_EQ(rig.dev.Store().ReadEqBand(kCh2, 9).type, crossoverBefore.type);
    // The list shows the imported frequency as whole hertz with its unit.
    EXPECT_EQ(group->List()->CellText(0, CBandList::kColFreq), QStringLiteral("63Hz"));
    // The OFF line and the notch are named with their line numbers, in English.
    const QString m = group->LastMessage();
    EXPECT_TRUE(m.contains(QStringLiteral("line 3: "))) << m.toStdString();
    EXPECT_TRUE(m.contains(QStringLiteral("line 4: "))) << m.toStdString();
    // The message is also shown in a box found by its object name.
    EXPECT_NE(group->findChild<QMessageBox*>(QStringLiteral("eqMeasureMessage")), nullptr);
}

TEST_F(EqMeasureTest, CancelledOrBadFilesChangeNothing) {
    const DeviceImageBytes before = Memory();
    chosen.clear(); // cancelled
    // A cancelled dialog is silent: no message is set.
    group->RunMeasureCommand(CEqPanel::kCmdImportFilters);
    EXPECT_TRUE(group->LastMessage().isEmpty());

    const struct {
        const char* what;
        QString path;
        const char* says;
    } cases[] = {
        {"no such file", dir.filePath(QStringLiteral("missing.txt")), "Cannot open"},
        {"not a filter file", Write("notes.txt", "hello\nworld\n"), "not a REW or Equalizer APO"},
        {"only filters the device cannot take", Write("notch.txt", "Filter 1: ON NO Fc 100 Hz\n"),
         "none of the filters"},
    };
    for (const auto& c : cases) {
        // ImportFilters takes the path directly, bypassing the file chooser; each failure must
        // return false and leave a message naming the problem.
        EXPECT_FALSE(group->ImportFilters(c.path)) << c.what;
        EXPECT_TRUE(group->LastMessage().contains(QString::fromLatin1(c.says)))
            << c.what << ": " << group->LastMessage().toStdString();
    }
    // A file with one comment line and one two-column row is rejected as a measurement, and no
    // measurement is kept.
    EXPECT_FALSE(group->LoadMeasurement(Write("m.txt", "* nothing\n1, 2\n")));
    EXPECT_FALSE(group->Measurement().has_value());
    // Draining before the comparison means anything a failed import had queued would show up as
    // changed memory.
    ASSERT_TRUE(rig.Drain());
    EXPECT_EQ(Memory(), before);
}

TEST_F(EqMeasureTest, ExportWritesTheFormatChosenAndReadsBackAsTheStoreHoldsIt) {
    // Two bands are set directly, then each export format is written in turn to the same path.
    group->ApplyBandSettings({StoredBand(0, 1, 125, -4.5, 2.5), StoredBand(1, 4, 80, 3.0, 0.7)});
    ASSERT_TRUE(rig.Drain());
    chosen = dir.filePath(QStringLiteral("out.txt"));
    const struct {
        const char* filter;
        const char* starts;
    } cases[] = {{"Equalizer APO (*.txt)", "# "},
                 {"REW (*.txt)", "Filter Settings file"},
                 {"Biquad (*.txt)", "biquad1,"}};
    for (const auto& c : cases) {
        chosenFilter = QString::fromLatin1(c.filter);
        group->RunMeasureCommand(CEqPanel::kCmdExportFilters);
        QFile f(chosen);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << c.filter;
        const std::string text = f.readAll().toStdString();
        // rfind with start position 0 is a starts-with check: it returns 0 only when the text
        // begins with that format's header.
        EXPECT_EQ(text.rfind(c.starts, 0), 0u) << c.filter << ":\n" << text;
        // The biquad file is checked only for its header; it is not parsed back.
        if (std::string(c.filter).rfind("Biquad", 0) == 0) continue;
        const FilterFile back = ParseFilterFile(text);
        // Places the parsed filters on kCh1's bands the way an import would, so the round trip can
        // be compared band by band with the store's records.
        const BlockImport placed = PlaceFileOnBlock(kCh1, back);
        for (int band : {0, 1}) {
            const EqRecord r = rig.dev.Store().ReadEqBand(kCh1, band);
            EXPECT_EQ(placed.bands[size_t(band)].kind, r.type) << c.filter;
            EXPECT_EQ(placed.bands[size_t(band)].freqHz, r.freqHz) << c.filter;
            EXPECT_NEAR(placed.bands[size_t(band)].gainDb, r.gainDb, 1e-4) << c.filter;
            EXPECT_NEAR(placed.bands[size_t(band)].q, r.q, 1e-3) << c.filter;
        }
    }
    // Three exports, each asked for as a save.
    EXPECT_EQ(saves, (std::vector<bool>{true, true, true}));
}

TEST_F(EqMeasureTest, MeasurementTargetAndPredictionFollowTheBands) {
    chosen = Write("room.txt", RoomMeasurement());
    group->RunMeasureCommand(CEqPanel::kCmdLoadMeasurement);
    ASSERT_TRUE(group->Measurement().has_value());
    const EqOverlay& o = group->Panel()->Overlay();
    ASSERT_TRUE(o.measurement && o.target);
    // Normalised over 20 Hz..16 kHz: the 60 Hz peak stands out above 0 dB, the target is flat.
    const auto grid = GraphGrid();
    // lower_bound gives the first grid point at or above 60 Hz, so the index is at the peak's
    // centre or just past it.
    const size_t at60 = size_t(std::lower_bound(grid.begin(), grid.end(), 60.0) - grid.begin());
    EXPECT_GT((*o.measurement)[at60], 6.0f);
    EXPECT_FLOAT_EQ((*o.target)[at60], 0.0f);

    // A tilt falls 1 dB per octave, moved to the measurement's 0 dB mean over the range.
    group->RunMeasureCommand(CEqPanel::kCmdTargetTiltOne);
    const GraphCurve& tilt = *group->Panel()->Overlay().target;
    const size_t at240 = size_t(std::lower_bound(grid.begin(), grid.end(), 240.0) - grid.begin());
    // A 1 dB per octave tilt must differ between the two points by log2 of their frequency ratio,
    // e.g. 2 dB for exactly 60 and 240 Hz.
    EXPECT_NEAR(tilt[at60] - tilt[at240], std::log2(grid[at240] / grid[at60]), 0.01);
    // The tilt's mean over 20 Hz to 16 kHz must be 0 dB, matching the normalised measurement.
    EXPECT_NEAR(MeanLevel({{grid.begin(), grid.end()}, {tilt.begin(), tilt.end()}}, 20, 16000), 0,
                0.05);
    group->RunMeasureCommand(CEqPanel::kCmdTargetFlat);

    // A cut under the peak: the headroom stays at 0; a boost makes it warn.
    EXPECT_FALSE(group->Panel()->Headroom().warn);
    // A 4 dB boost lifts the summed response's peak to +4.0 dB, which sets the warning and the
    // text below.
    group->ApplyBandSettings({StoredBand(3, 1, 1000, 4.0, 1.0)});
    EXPECT_TRUE(group->Panel()->Headroom().warn);
    EXPECT_EQ(group->Panel()->Headroom().text, "Peak boost +4.0dB");
    // The measurement stays loaded across a reload; the prediction is painted (and the
    // measurement and target with it); Clear removes them.
    EXPECT_TRUE(group->Panel()->Overlay().measurement.has_value());
    // Counts pixels in a fresh grab that exactly equal the predicted-curve colour.
    const auto predictedPixels = [&] {
        const QImage img = group->Panel()->grab().toImage();
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                n += img.pixel(x, y) == eqpaint::kPredictedCurve;
        return n;
    };
    // More than 100 such pixels means the prediction line was drawn.
    EXPECT_GT(predictedPixels(), 100);
    group->RunMeasureCommand(CEqPanel::kCmdClearMeasurement);
    EXPECT_TRUE(group->Panel()->Overlay().Empty());
    EXPECT_EQ(predictedPixels(), 0);
}

TEST_F(EqMeasureTest, AutoEqPreviewSendsNothingAndApplyFillsTheLinkSet) {
    // Without a measurement, OpenAutoEq returns null and leaves a message that mentions the
    // measurement.
    EXPECT_EQ(group->OpenAutoEq(), nullptr); // no measurement yet
    EXPECT_TRUE(group->LastMessage().contains(QStringLiteral("measurement")));
    ASSERT_TRUE(group->LoadMeasurement(Write("room.txt", RoomMeasurement())));
    // Draining after the load means the snapshot already holds anything the load sent.
    ASSERT_TRUE(rig.Drain());
    const DeviceImageBytes before = Memory();

    CAutoEqDialog* d = group->OpenAutoEq();
    ASSERT_NE(d, nullptr);
    // Four bands and at most 3 dB of boost; the band count is later read back from AutoOptions, so
    // the group keeps the dialog's settings.
    d->Bands()->setValue(4);
    d->MaxBoost()->setValue(3.0);
    QTest::mouseClick(d->PreviewButton(), Qt::LeftButton);
    ASSERT_TRUE(d->Result().has_value());
    // The fit must lower the RMS error, and the preview must leave device memory unchanged.
    EXPECT_LT(d->Result()->rmsAfterDb, d->Result()->rmsBeforeDb);
    EXPECT_TRUE(d->Summary()->text().contains(QStringLiteral("RMS error")));
    ASSERT_TRUE(rig.Drain());
    EXPECT_EQ(Memory(), before) << "a preview sent a band";

    // The fitted bands are copied before Apply, so the expectations below do not rest on the
    // dialog's state afterwards.
    const std::vector<BandSetting> fitted = d->Result()->bands;
    QTest::mouseClick(d->ApplyButton(), Qt::LeftButton);
    ASSERT_TRUE(rig.Drain());
    for (int block : {kCh1, kCh2})
        for (const BandSetting& b : fitted) {
            const EqRecord r = SimRecord(rig.sim, block, b.band);
            EXPECT_EQ(r.freqHz, b.freqHz) << block << "/" << b.band;
            EXPECT_NEAR(r.gainDb, b.gainDb, 1e-4) << block << "/" << b.band;
        }
    // The band count set in the dialog is kept by the group after Apply.
    EXPECT_EQ(group->AutoOptions().bands, 4);
}

} // namespace
} // namespace fenno::test
