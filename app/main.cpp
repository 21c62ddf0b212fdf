// fenno: the desktop application. Optional mode file; --demo runs the built-in simulator,
// --connect HOST[:PORT] connects over TCP at start.
#include "app/application.h"
#include "sim/sim_zwave.h"

#include <QApplication>
#include <QCommandLineParser>

int main(int argc, char** argv) {
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("fenno"));
    QApplication::setOrganizationName(QString::fromLatin1(fenno::kAppKey));
    QApplication::setDesktopFileName(QString::fromLatin1(fenno::kDesktopId));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Tuning and control of the DSP amplifier"));
    parser.addHelpOption();
    QCommandLineOption demo(
        QStringLiteral("demo"),
        QStringLiteral("Start the built-in simulated amplifier and connect to it."));
    parser.addOption(demo);
    QCommandLineOption noZWave(
        QStringLiteral("demo-without-zwave"),
        QStringLiteral("With --demo: a simulated amplifier without its Z-Wave module."));
    parser.addOption(noZWave);
    QCommandLineOption connectTo(
        QStringLiteral("connect"),
        QStringLiteral("Connect over TCP at start, as the network dialog would."),
        QStringLiteral("HOST[:PORT]"));
    parser.addOption(connectTo);
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("A mode file to load."),
                                 QStringLiteral("[file]"));
    parser.process(qapp);

    fenno::AppOptions options;
    if (parser.isSet(demo)) {
        options.demo = fenno::SimConfig{};
        // The demo's amplifier has its plugs and scenes, so the home-control windows work at once.
        if (!parser.isSet(noZWave)) options.demoHome = std::make_unique<fenno::SimZWave>();
    }
    if (parser.isSet(connectTo)) options.connectTo = parser.value(connectTo);
    if (!parser.positionalArguments().isEmpty())
        options.file = parser.positionalArguments().first();

    fenno::CVelkorv13App app(std::move(options));
    if (!app.Start()) return 0;
    return qapp.exec();
}
