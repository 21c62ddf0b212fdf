// Renders the main window, every editor page and every tool window on the built-in simulator to
// PNG files, for the README.
// Usage: app_screenshot OUTDIR   (writes main_zh.png, main_en.png, <page>_zh.png, <tool>_en.png…)
#include "app/about_dialog.h"
#include "app/application.h"
#include "app/connection_controller.h"
#include "app/info_box.h"
#include "app/main_view.h"
#include "app/main_window.h"
#include "app/network_dialog.h"
#include "app/notifier.h"
#include "app/sync_dialog.h"
#include "app/wait_dialog.h"
#include "protocol/device.h"
#include "sim/sim_zwave.h"
#include "ui/channels/output_page.h"
#include "ui/eq/auto_eq_dialog.h"
#include "ui/eq/eq_editor_group.h"
#include "ui/eq/eq_panel.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QStandardPaths>
#include <QThread>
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

    // Every page in the page area, in the main window as a user sees it, then every tool window;
    // without the connection notice, which would cover the pages' corners.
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
    if (!RenderMeasureWalk(app, dir, suffix)) return false;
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
              Render(1, QDir(out).filePath(QStringLiteral("main_en.png")));
    std::printf("%s\n", ok ? "screenshots written" : "screenshots failed");
    return ok ? 0 : 1;
}
