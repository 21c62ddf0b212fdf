// A mode file edited without an amplifier, saved, and written when one is linked.
#include "app/command_ids.h"
#include "app/edit_history.h"
#include "app/offline_document.h"
#include "protocol/commands.h"
#include "protocol/mode_file.h"
#include "protocol/param_address.h"
#include "tests/app/app_rig.h"

#include <QFileInfo>
#include <QLabel>
#include <QProcess>

namespace fenno::test {
namespace {

// Empty fixture: each test builds its own OfflineRig, so nothing is shared between tests beyond
// what AppTest gives.
class OfflineTest : public AppTest {};

// The factory settings with the music volume at `volume`, as a file.
QString WriteModeFile(const QTemporaryDir& dir, double volume) {
    // The store starts from the factory image applied as the device image, so the saved file
    // carries those values with the music volume as the one edit made here.
    ParamStore store;
    store.LoadFactoryImage();
    store.ApplyDeviceImage();
    DeviceState state;
    // Commands runs over a fresh DeviceState with no device linked, so SetParam only lands in the
    // store that SaveModeFile then writes.
    Commands cmd(store, state);
    cmd.SetParam(kMusicVolume.module, kMusicVolume.index, volume);
    DeviceInfo info;
    info.commandVersion = 24;
    const QString path = dir.filePath(QStringLiteral("living room.mode"));
    // EXPECT rather than ASSERT: a failed save is reported, but the path is still returned and the
    // caller goes on to fail later on the missing file.
    EXPECT_TRUE(SaveModeFile(path.toStdString(), store, info));
    return path;
}

// Loads the file into a fresh store, so the value checked is what is on disk and not what the
// running app holds.
double FileValue(const QString& path, ParamAddress a) {
    ParamStore store;
    EXPECT_TRUE(LoadModeFile(path.toStdString(), store, {}));
    return store.Host(a.module, a.index);
}

// Starts the app with no demo simulator and `file` as its document, plus a SimDevice served over
// TCP that the app reaches only when Connect is called; until then the app is offline.
struct OfflineRig {
    explicit OfflineRig(const QString& file) {
        RigOptions o;
        o.demo = false;
        // The lambda captures the path by value, so it stays valid whenever AppRig applies the
        // tweak.
        o.tweak = [file](AppOptions& a) { a.file = file; };
        rig = std::make_unique<AppRig>(o);
        SimServerConfig free;
        // Port 0 lets the system pick a free port; Connect reads the chosen one back through
        // server->Port().
        free.port = 0;
        server = std::make_unique<SimTcpServer>(sim, free);
        EXPECT_EQ(server->Start(), 0);
    }
    // The app is disconnected before the server stops; the members are then destroyed in reverse
    // order: rig, server, sim.
    ~OfflineRig() {
        rig->Dev().Disconnect(true);
        server->Stop();
    }
    void Connect() {
        // An ASSERT inside a void helper returns only from Connect, so a failed link marks the
        // test as failed but the calling test body keeps running.
        ASSERT_EQ(rig->Dev().ConnectTcp("127.0.0.1", server->Port()), 1);
        rig->app->Connection().RunConnected(1000);
    }
    SimDevice sim;
    std::unique_ptr<SimTcpServer> server;
    std::unique_ptr<AppRig> rig;
};

TEST_F(OfflineTest, EditedSavedAndWrittenOnConnectTheDeviceHoldsTheFile) {
    // Language 1 is English, as the English texts expected below show.
    AppSettings().SetLanguage(1);
    QTemporaryDir dir;
    const QString path = WriteModeFile(dir, 17);
    OfflineRig o(path);
    AppRig& rig = *o.rig;
    ASSERT_TRUE(rig.started);
    ASSERT_FALSE(rig.Dev().IsConnected());
    OfflineDocument& doc = rig.app->Document();
    ASSERT_TRUE(doc.IsOpen());
    // Opening the file alone fills the device store, even with no device linked.
    EXPECT_EQ(rig.Dev().Store().Host(kMusicVolume.module, kMusicVolume.index), 17);
    EXPECT_EQ(rig.Frame().DocumentPane()->text(),
              QStringLiteral("living room.mode — no device connected"));

    // An edit without a device, then Ctrl+S: the file holds it, crash-safe as ever.
    rig.Dev().Cmd().SetParam(kMicVolume.module, kMicVolume.index, 23);
    // The history may still hold a recent edit open for merging (see EditHistory::kMergeMs in the
    // screenshot tool); settling commits it before Dirty and the title are read.
    rig.app->History().Settle();
    EXPECT_TRUE(doc.Dirty());
    // startsWith, because more text follows the file name and its star.
    EXPECT_TRUE(rig.Frame().windowTitle().startsWith(QStringLiteral("living room.mode*")));
    rig.app->OnCommand(cmd::kFileSave);
    EXPECT_FALSE(doc.Dirty());
    EXPECT_EQ(FileValue(path, kMicVolume), 23);
    // The save writes the mic volume of 23 while keeping the file's earlier music volume of 17.
    EXPECT_EQ(FileValue(path, kMusicVolume), 17);

    // The device differs: the question's default writes the file to it.
    BoxAnswerer boxes;
    // The BoxAnswerer was created before the connect, so the question raised on connect gets its
    // default answer.
    o.Connect();
    // Waits for both the written value and the closed sync dialog, so the checks below run after
    // the write has finished.
    ASSERT_TRUE(WaitFor([&] {
        return SimValue(o.sim, kMicVolume.module, kMicVolume.index) == 23 && !rig.app->SyncDialog();
    }));
    ASSERT_GE(boxes.Count(), 1u);
    EXPECT_TRUE(boxes.Boxes()[0].text.contains(QStringLiteral("living room.mode")));
    // The music volume arrives from the file as well, not only the mic volume that was edited
    // offline.
    EXPECT_EQ(SimValue(o.sim, kMusicVolume.module, kMusicVolume.index), 17);
    EXPECT_EQ(rig.Dev().Store().Host(kMicVolume.module, kMicVolume.index), 23);
    // Once linked, the pane drops the "no device connected" part.
    EXPECT_EQ(rig.Frame().DocumentPane()->text(), QStringLiteral("living room.mode"));
}

TEST_F(OfflineTest, EqualSettingsConnectWithoutAQuestionAndCloseAsksForUnsavedEdits) {
    QTemporaryDir dir;
    // An empty path starts the app with no document; the test opens one itself after building the
    // file.
    OfflineRig o{QString()};
    // The simulator's own memory, saved as a file.
    ParamStore store;
    // The file is built from the simulator's own memory, so on connect the file and the device
    // agree and no question should come up.
    const auto memory = o.sim.Memory();
    std::copy(memory.begin(), memory.end(), store.image.begin());
    store.ApplyDeviceImage();
    DeviceInfo info;
    info.commandVersion = 24;
    const QString path = dir.filePath(QStringLiteral("living room.mode"));
    ASSERT_TRUE(SaveModeFile(path.toStdString(), store, info));
    AppRig& rig = *o.rig;
    QString error;
    ASSERT_TRUE(rig.app->Document().Open(path, &error)) << error.toStdString();
    // The answerer's first reply is Cancel; because the connect is expected to raise no box, that
    // Cancel is left for the close question.
    BoxAnswerer boxes({QMessageBox::Cancel});
    o.Connect();
    ASSERT_TRUE(rig.WaitSynced());
    // An extra 100 ms after sync, so a question that comes late would still be counted.
    QTest::qWait(100);
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_TRUE(rig.app->Document().IsOpen());

    rig.Dev().Cmd().SetParam(kMicVolume.module, kMicVolume.index, 5);
    rig.app->History().Settle();
    // The unsaved edit makes close ask, and the Cancel answer keeps the window open, so
    // CloseMainWindow returns false.
    EXPECT_FALSE(rig.app->CloseMainWindow()) << "Cancel keeps the window";
    // Exactly one box in all: none on connect, one on close.
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_TRUE(boxes.Last().text.contains(QStringLiteral("living room.mode")));
}

// The application menu's report of the open file, in the current language.
TEST_F(OfflineTest, ExportReportWritesThePdfOfTheOpenFile) {
    AppSettings().SetLanguage(1);
    QTemporaryDir dir;
    OfflineRig o(WriteModeFile(dir, 17));
    AppRig& rig = *o.rig;
    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
    QString suggested;
    // Stands in for the save dialog: it records the suggested name and returns the PDF path
    // without asking anything.
    rig.app->Files().saveReport = [&](QWidget*, const QString&, const QString& name) {
        suggested = name;
        return pdf;
    };
    rig.app->OnCommand(cmd::kExportReport);
    // The suggested name is the document's base name with .pdf in place of .mode.
    EXPECT_EQ(suggested, QStringLiteral("living room.pdf"));
    ASSERT_TRUE(QFileInfo::exists(pdf));
    QProcess text;
    // Runs the external pdftotext tool, with "-" sending the text to standard output; the test
    // fails if the tool is missing or takes longer than 20 s.
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(20000));
    const QString out = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(out.contains(QStringLiteral("living room.mode"))) << out.left(400).toStdString();
    // The page footer text shows the report was laid out with numbered pages.
    EXPECT_TRUE(out.contains(QStringLiteral("Page 1 of")));
}

} // namespace
} // namespace fenno::test
