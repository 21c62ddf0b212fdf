// The report subcommand with Qt: load or read the settings, then write the PDF.
#include "protocol/session.h"
#include "tools/cli/report_command.h"
#include "tools/cli/reports.h"
#include "ui/report/settings_report.h"

#include <QDateTime>
#include <QFileInfo>
#include <QGuiApplication>
#include <memory>

namespace fenno::cli {
namespace {

// The report needs fonts, so a QGuiApplication; a program that has one already keeps it.
// Without a display the offscreen platform serves, so the command works on a server and in CI.
class GuiScope {
  public:
    GuiScope() {
        if (QCoreApplication::instance()) return;
        const bool noDisplay = qEnvironmentVariableIsEmpty("DISPLAY") &&
                               qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
        if (noDisplay && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        m_app = std::make_unique<QGuiApplication>(m_argc, m_argv);
    }

  private:
    char m_name[10] = "fenno-cli";
    char* m_argv[2] = {m_name, nullptr};
    int m_argc = 1;
    std::unique_ptr<QGuiApplication> m_app;
};

int Write(const Context& c, const ReportInput& in, const std::string& output) {
    const ReportResult r = WriteSettingsReport(in, QString::fromStdString(output));
    if (!r.ok) {
        c.io.err << output << ": " << r.error.toStdString() << "\n";
        return kExitFile;
    }
    if (!c.opt.json)
        c.io.out << "wrote " << output << " (" << r.pages << " pages)\n";
    else
        c.io.out << Dump(json{{"file", output}, {"pages", r.pages}}) << "\n";
    return kExitOk;
}

} // namespace

int RunReport(const Context& c, const ReportArgs& a) {
    const int language = a.language == "zh" ? 0 : 1;
    if (!a.file.empty()) {
        ParamStore store;
        DeviceInfo header;
        if (!LoadWholeModeFile(c.io.err, a.file, store, header)) return kExitFile;
        GuiScope gui;
        ReportSource source{ReportSource::File,
                            QFileInfo(QString::fromStdString(a.file)).fileName(), 0};
        const ReportInput in{store,   header, source, std::nullopt, QDateTime::currentDateTime(),
                             language};
        return Write(c, in, a.output);
    }
    Session s(c.io);
    if (int code = s.Connect(c.opt)) return code;
    Device& d = s.device;
    if (int v = s.Report(RunReadSession(d))) return s.Close(v);
    // Everything is taken once the link is closed and its threads are gone.
    const int closed = s.Close(kExitOk);
    if (closed != kExitOk) return closed;
    MachineSettingsBytes settings;
    {
        std::lock_guard lock(d.State().mutex);
        settings = d.State().machineSettingsSent;
    }
    const ReportSource source{ReportSource::DeviceMode, {}, d.State().currentMode.load()};
    const DeviceInfo info = d.State().Info();
    GuiScope gui;
    const ReportInput in{d.Store(), info, source, settings, QDateTime::currentDateTime(), language};
    return Write(c, in, a.output);
}

} // namespace fenno::cli
