// fenno: the desktop application. Optional mode file; --demo runs the built-in simulator,
// --connect HOST[:PORT] connects over TCP at start.
#include "app/application.h"
#include "sim/sim_zwave.h"

#include <QApplication>
#include <QCommandLineParser>
#include <cstdio>

namespace {

struct Options {
    QCommandLineOption demo{
        QStringLiteral("demo"),
        QStringLiteral("Start the built-in simulated amplifier and connect to it.")};
    QCommandLineOption noZWave{
        QStringLiteral("demo-without-zwave"),
        QStringLiteral("With --demo: a simulated amplifier without its Z-Wave module.")};
    QCommandLineOption connectTo{
        QStringLiteral("connect"),
        QStringLiteral("Connect over TCP at start, as the network dialog would."),
        QStringLiteral("HOST[:PORT]")};
};

} // namespace

int main(int argc, char** argv) {
    // The options are read before any window system is touched, so --help and --version work
    // without a display.
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Tuning and control of the DSP amplifier"));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    Options o;
    parser.addOption(o.demo);
    parser.addOption(o.noZWave);
    parser.addOption(o.connectTo);
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("A mode file to load."),
                                 QStringLiteral("[file]"));
    if (!parser.parse(args)) {
        std::fprintf(stderr, "fenno: %s\n", qPrintable(parser.errorText()));
        return 2;
    }
    if (parser.isSet(help)) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return 0;
    }
    if (parser.isSet(version)) {
        std::printf("fenno %s\n", FENNO_VERSION);
        return 0;
    }

    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("fenno"));
    QApplication::setApplicationVersion(QStringLiteral(FENNO_VERSION));
    QApplication::setOrganizationName(QString::fromLatin1(fenno::kAppKey));
    QApplication::setDesktopFileName(QString::fromLatin1(fenno::kDesktopId));

    fenno::AppOptions options;
    if (parser.isSet(o.demo)) {
        options.demo = fenno::SimConfig{};
        // The demo's amplifier has its plugs and scenes, so the home-control windows work at once.
        if (!parser.isSet(o.noZWave)) options.demoHome = std::make_unique<fenno::SimZWave>();
    }
    if (parser.isSet(o.connectTo)) options.connectTo = parser.value(o.connectTo);
    if (!parser.positionalArguments().isEmpty())
        options.file = parser.positionalArguments().first();

    fenno::CVelkorv13App app(std::move(options));
    if (!app.Start()) return 0;
    return QApplication::exec();
}
