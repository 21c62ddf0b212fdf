// Renders the main window, every editor page and every tool window on the built-in simulator to
// PNG files, for the README.
// Usage: app_screenshot OUTDIR   (writes main_zh.png, main_en.png, <page>_zh.png, <tool>_en.png…)
#include "app/about_dialog.h"
#include "app/application.h"
#include "app/command_ids.h"
#include "app/compare_slots.h"
#include "app/connection_controller.h"
#include "app/edit_history.h"
#include "app/info_box.h"
#include "app/main_view.h"
#include "app/main_window.h"
#include "app/master_controls.h"
#include "app/network_dialog.h"
#include "app/notifier.h"
#include "app/ribbon_bar.h"
#include "app/sync_dialog.h"
#include "app/wait_dialog.h"
#include "eq/eq_block.h"
#include "protocol/commands.h"
#include "protocol/device.h"
#include "protocol/mode_file.h"
#include "protocol/param_address.h"
#include "sim/sim_zwave.h"
#include "ui/channels/output_page.h"
#include "ui/controls/image_slider.h"
#include "ui/eq/auto_eq_dialog.h"
#include "ui/eq/eq_editor_group.h"
#include "ui/eq/eq_panel.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QStandardPaths>
#include <QThread>
#include <QUndoView>
#include <cstdio>
#include <map>

namespace {
using namespace fenno;

void Spin(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

// File names of the pages and tool windows by template id.
QString ShotName(int templateId) {
    static const std::map<int, const char*> kNames{
        {313, "music"},  {333, "delay"},        {334, "surround"}, {346, "compressor"},
        {385, "output"}, {421, "efx"},          {522, "record"},   {335, "machine_settings"},
        {372, "remote"}, {373, "remote_learn"}, {410, "auto_sub"}, {479, "smart_plug"},
        {512, "input"},  {515, "features"},     {542, "adv_eq"},   {543, "input_set"},
    };
    const auto n = kNames.find(templateId);
    return n != kNames.end() ? QString::fromLatin1(n->second) : QString::number(templateId);
}

// The installer's tools: the application menu naming the step it would undo, the history list,
// and the ribbon's Compare panel on B.
bool InstallerShots(fenno::CVelkorv13App& app, const QString& dir, const QString& suffix) {
    app.OpenPage(kOutputPage);
    Spin(200);
    // Two key presses on two ribbon sliders, as a person would make them.
    for (int channel : {0, 4}) {
        QWidget* slider = app.Frame()->Ribbon().Slider(LevelSpecs()[size_t(channel)].slider[0]);
        slider->setFocus();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Left, Qt::NoModifier);
        QApplication::sendEvent(slider, &press);
        QApplication::sendEvent(slider, &release);
        Spin(EditHistory::kMergeMs + 100);
    }
    app.Compare().Select(1);
    Spin(300);
    app.OnCommand(cmd::kHistory);
    Spin(200);
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // The history list is a dialog of the main window, which findChild would also match.
        if (!w->isVisible() || !qobject_cast<QDialog*>(w) || !w->findChild<QUndoView*>()) continue;
        if (!w->grab().save(QDir(dir).filePath(QStringLiteral("history") + suffix))) return false;
        w->close();
    }
    QMenu* menu = app.Frame()->Ribbon().ApplicationMenu();
    menu->popup(app.Frame()->mapToGlobal(QPoint(4, 30)));
    Spin(200);
    const bool menuSaved =
        menu->grab().save(QDir(dir).filePath(QStringLiteral("app_menu") + suffix));
    menu->hide();
    const QPixmap top = app.Frame()->grab(QRect(0, 0, app.Frame()->width(), 150));
    // Nothing to save on the way out: the closing question would wait for an answer.
    app.Dev().State().settingsChanged = false;
    return menuSaved && top.save(QDir(dir).filePath(QStringLiteral("compare") + suffix));
}

// `fenno FILE.mode` without an amplifier: the file's name and the missing device in the status
// bar.
bool OfflineShot(int language, const QString& dir) {
    fenno::AppSettings().SetLanguage(language);
    ParamStore store;
    store.LoadFactoryImage();
    store.ApplyDeviceImage();
    DeviceInfo info;
    info.commandVersion = 24;
    const QString file = QDir(dir).filePath(QStringLiteral("living room.mode"));
    if (!SaveModeFile(file.toStdString(), store, info)) return false;
    fenno::AppOptions options;
    options.file = file;
    options.singleInstance = false;
    options.systemHotplug = false;
    options.firstAttemptMs = 60000;
    fenno::CVelkorv13App app(std::move(options));
    if (!app.Start()) return false;
    app.Dev().Cmd().SetParam(kMicVolume.module, kMicVolume.index, 30);
    app.History().Settle();
    Spin(400);
    const bool ok = app.Frame()->grab().save(QDir(dir).filePath(
        language == 1 ? QStringLiteral("offline_en.png") : QStringLiteral("offline_zh.png")));
    QFile::remove(file);
    app.History().Stack().setClean();
    return ok;
}

// The measurement-to-tuning walk of the README on the output page, with the sample files of
// docs/samples/: the menu, an import and its notes, the measurement behind the graph, the Auto
// EQ preview and the result.
bool RenderMeasureWalk(CVelkorv13App& app, const QString& dir, const QString& suffix) {
    auto* page = qobject_cast<CDialogOutput*>(app.OpenPage(kOutputPage));
    if (!page) return false;
    CEqEditorGroup* group = page->EqGroup();
    const auto save = [&](QWidget* w, const char* name) {
        return w->grab().save(QDir(dir).filePath(QLatin1String(name) + suffix));
    };
    Spin(300);
    QMenu* menu = group->Panel()->CopyPasteMenu();
    menu->popup(group->Panel()->mapToGlobal(QPoint(200, 200)));
    Spin(200);
    const bool menuSaved = save(menu, "measure_menu");
    menu->hide();
    if (!menuSaved) return false;

    group->ImportFilters(QStringLiteral("docs/samples/rew_filters.txt"));
    Spin(300);
    if (auto* notes = group->findChild<QMessageBox*>(QStringLiteral("eqMeasureMessage"))) {
        const bool saved = save(notes, "measure_import_notes");
        notes->close();
        if (!saved) return false;
    }
    if (!group->LoadMeasurement(QStringLiteral("docs/samples/room_measurement.txt"))) return false;
    Spin(300);
    if (!save(app.Frame(), "measure_overlay")) return false;

    CAutoEqDialog* dialog = group->OpenAutoEq();
    if (!dialog) return false;
    dialog->resize(900, 420);
    dialog->Preview();
    Spin(300);
    if (!save(dialog, "measure_autoeq")) return false;
    dialog->ApplyButton()->click();
    Spin(300);
    return save(app.Frame(), "measure_applied");
}

bool Render(int language, const QString& path) {
    fenno::AppOptions options;
    options.demo = fenno::SimConfig{};
    options.demoHome = std::make_unique<fenno::SimZWave>(); // as `fenno --demo` runs it
    options.singleInstance = false;
    options.systemHotplug = false;
    fenno::AppSettings().SetLanguage(language);
    fenno::CVelkorv13App app(std::move(options));
    if (!app.Start()) return false;
    // Wait for the connection and the full read, then for the sync dialog to have closed.
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 15000 &&
           !(app.Dev().IsConnected() && app.Connection().StatusPollRunning()))
        Spin(50);
    Spin(600);
    QPixmap shot = app.Frame()->grab();
    if (!shot.save(path)) return false;

    // Every page in the page area, in the main window as a user sees it, then every tool
    // window; without the connection notice, which would cover the pages' corners.
    app.Notifier().Remove();
    const QString dir = QFileInfo(path).absolutePath();
    const QString suffix = language == 1 ? QStringLiteral("_en.png") : QStringLiteral("_zh.png");
    for (int page : app.Windows().Ids(WindowKind::Page)) {
        app.OpenPage(page);
        Spin(300);
        if (!app.Frame()->grab().save(QDir(dir).filePath(ShotName(page) + suffix))) return false;
    }
    for (int tool : app.Windows().Ids(WindowKind::Tool)) {
        if (tool == 521) continue; // the network dialog is among the dialogs below
        QWidget* w = app.OpenTool(tool);
        if (!w) continue;
        Spin(300);
        const bool saved = w->grab().save(QDir(dir).filePath(ShotName(tool) + suffix));
        w->close();
        if (!saved) return false;
    }
    // The measurement walk first: the installer's shots switch to slot B.
    if (!RenderMeasureWalk(app, dir, suffix)) return false;
    if (!InstallerShots(app, dir, suffix)) return false;
    if (!qEnvironmentVariableIsSet("FENNO_SHOT_DIALOGS")) return true;

    // The shell's dialogs, for looking at them; not part of the README.
    const QString base = path.left(path.size() - 4);
    CSynDlg syn(language, {}, app.Frame());
    syn.show();
    Spin(100);
    syn.grab().save(base + "_sync.png");
    QWidget* ip = app.OpenTool(521);
    Spin(100);
    ip->grab().save(base + "_ip.png");
    ip->close();
    app.ShowInfo(language ? "Mic vol can't over max value!" : "不能超过最大话筒音量!", 5000);
    Spin(100);
    app.InfoBox()->grab().save(base + "_info.png");
    CWaitDlg wait(QStringLiteral("正在添加设备，请按下插座按键……"), 0x4A, 0, 0, app.Frame());
    wait.show();
    Spin(400);
    wait.grab().save(base + "_wait.png");
    bool peak = true;
    CAboutDlg about(MakeIdentityText(app.Dev().State().Info(), app.Connection().Codecs()), &peak,
                    app.Frame());
    about.show();
    Spin(100);
    about.grab().save(base + "_about.png");
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(out);
    bool ok = Render(0, QDir(out).filePath(QStringLiteral("main_zh.png"))) &&
              Render(1, QDir(out).filePath(QStringLiteral("main_en.png"))) && OfflineShot(0, out) &&
              OfflineShot(1, out);
    std::printf("%s\n", ok ? "screenshots written" : "screenshots failed");
    return ok ? 0 : 1;
}
