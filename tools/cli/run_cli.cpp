/*
 * Builds the fenno-cli command line with CLI11, parses it and runs the one subcommand chosen. Each
 * subcommand's callback only stores a closure in run; that closure is called after parsing ends,
 * when every option variable holds its value. Device commands are wrapped so a Session connects
 * first, and a failed connection returns its code without running the command. The option
 * variables and the Context are locals of Parse captured by reference, which holds because run is
 * called before Parse returns. RunCli turns any escaping exception into an exit status.
 */
#include "tools/cli/cli.h"
#include "tools/cli/fleet.h"
#include "tools/cli/measure_commands.h"
#include "tools/cli/report_command.h"
#include "tools/cli/subcommands.h"

#include <CLI/CLI.hpp>
#include <exception>
#include <functional>

namespace fenno::cli {

namespace {

// Connects with the global options; a nonzero code from Connect becomes the exit status and run is
// never called.
int OnDevice(const Context& c, const std::function<int(Session&)>& run) {
    Session s(c.io);
    if (int code = s.Connect(c.opt)) return code;
    return run(s);
}

int Parse(const std::vector<std::string>& args, Io io) {
    CLI::App app{"fenno-cli: talk to a Fenno amplifier or inspect mode files", "fenno-cli"};
    // Exactly one subcommand is required; none is a parse error.
    app.require_subcommand(1);
    // Options a subcommand does not know go to the top level, so globals may come last.
    app.fallthrough();
    // Options start default-constructed and the global flags below fill them while parsing.
    Context c{{}, io};
    Options& opt = c.opt;
    auto* tcpOpt =
        app.add_option("--tcp", opt.tcp, "amplifier address HOST[:PORT] (default port 30303)");
    // Giving both --usb and --tcp is a parse error.
    app.add_flag("--usb", opt.usb, "use the USB cable")->excludes(tcpOpt);
    app.add_flag("--json", opt.json, "print JSON");

    // The subcommand that ran, bound to its arguments once parsing is done.
    std::function<int()> run;
    // Parsing calls the callback of the chosen subcommand only, which overwrites run with f; no
    // command runs during parsing.
    auto on = [&](CLI::App* sub, std::function<int()> f) {
        sub->callback([&run, f = std::move(f)] { run = f; });
    };
    // Turns a Session function into a plain command, so the connection is made only when run is
    // called.
    auto device = [&](std::function<int(Session&)> f) {
        return [&c, f = std::move(f)] { return OnDevice(c, f); };
    };

    auto* info = app.add_subcommand("info", "identity and current mode");
    on(info, device([&](Session& s) { return RunInfo(c, s); }));

    std::string readPath;
    auto* read = app.add_subcommand("read", "read the whole device and save it as a mode file");
    read->add_option("FILE", readPath, "mode file to write")->required();
    on(read, device([&](Session& s) { return RunRead(c, s, readPath); }));

    std::string writePath;
    auto* write = app.add_subcommand(
        "write", "load a mode file into the device (and its mode from the name)");
    write->add_option("FILE", writePath, "mode file to send")->required();
    on(write, device([&](Session& s) { return RunWrite(c, s, writePath); }));

    int setModule = 0, setIndex = 0;
    double setValue = 0;
    auto* set =
        app.add_subcommand("set", "set one parameter (value as the parameter's kind takes it)");
    set->add_option("MODULE", setModule)->required();
    set->add_option("INDEX", setIndex)->required();
    // VALUE is parsed as a double whatever the parameter's kind.
    set->add_option("VALUE", setValue)->required();
    on(set, device([&](Session& s) { return RunSet(c, s, setModule, setIndex, setValue); }));

    EqArgs eqArgs;
    auto* eq = app.add_subcommand("eq", "set one EQ band");
    // Block, kind, frequency, gain and Q are range-checked by CLI11 (block 0 to 23, kind 0 to 21,
    // 20 to 20000 Hz, -15 to 15 dB, Q 0.1 to 30); BAND has no check here.
    eq->add_option("BLOCK", eqArgs.block)->required()->check(CLI::Range(0, 23));
    eq->add_option("BAND", eqArgs.band)->required();
    eq->add_option("KIND", eqArgs.kind)->required()->check(CLI::Range(0, 21));
    eq->add_option("FREQ", eqArgs.freq)->required()->check(CLI::Range(20, 20000));
    eq->add_option("GAIN", eqArgs.gain)->required()->check(CLI::Range(-15.0, 15.0));
    eq->add_option("Q", eqArgs.q)->required()->check(CLI::Range(0.1, 30.0));
    on(eq, device([&](Session& s) { return RunEq(c, s, eqArgs); }));

    std::string modeAction, modeName;
    auto* mode = app.add_subcommand("mode", "load, store or restore a device mode");
    mode->add_option("ACTION", modeAction)
        ->required()
        ->check(CLI::IsMember({"load", "store", "factory"}));
    mode->add_option("MODE", modeName, "M1..M4")->required();
    on(mode, device([&](Session& s) { return RunMode(c, s, modeAction, modeName); }));

    std::string factoryPath;
    auto* factory = app.add_subcommand("factory", "write the factory image as a mode file");
    factory->add_option("FILE", factoryPath)->required();
    // factory, dump and diff work on files only, so they are not wrapped by device and never
    // connect.
    on(factory, [&] { return RunFactory(c, factoryPath); });

    std::string dumpPath;
    auto* dump = app.add_subcommand("dump", "print a mode file, parameters by name");
    dump->add_option("FILE", dumpPath)->required();
    on(dump, [&] { return RunDump(c, dumpPath); });

    std::string diffA, diffB;
    auto* diff =
        app.add_subcommand("diff", "the parameters and bands that differ between two mode files");
    diff->add_option("A", diffA)->required();
    diff->add_option("B", diffB)->required();
    on(diff, [&] { return RunDiff(c, diffA, diffB); });

    auto* plugs =
        app.add_subcommand("plugs", "read the Z-Wave node list, the plug records and the scenes");
    on(plugs, device([&](Session& s) { return RunPlugs(c, s); }));

    std::string remoteReadPath, remoteWritePath;
    auto* remoteRead = app.add_subcommand(
        "remote-read", "save the remote key table as a .remo file (the device gives bytes 0..15)");
    remoteRead
        ->add_option("FILE", remoteReadPath, "remote file to write (extension forced to .remo)")
        ->required();
    on(remoteRead, device([&](Session& s) { return RunRemoteRead(c, s, remoteReadPath); }));

    auto* remoteWrite = app.add_subcommand("remote-write", "load a .remo file into the device");
    remoteWrite
        ->add_option("FILE", remoteWritePath, "remote file to send (extension forced to .remo)")
        ->required();
    on(remoteWrite, device([&](Session& s) { return RunRemoteWrite(c, s, remoteWritePath); }));

    ReportArgs reportArgs;
    auto* report = app.add_subcommand(
        "report", "write a settings report (PDF) of a mode file, or of the device without one");
    // FILE is optional: left empty, RunReport reads the connected device instead.
    report->add_option("FILE", reportArgs.file, "mode file; without it the device is read");
    report->add_option("-o,--output", reportArgs.output, "PDF to write")->required();
    report->add_option("--lang", reportArgs.language, "language of the report: en or zh")
        ->check(CLI::IsMember({"en", "zh"}));
    on(report, [&] { return RunReport(c, reportArgs); });

    std::string importTarget, importFile;
    ModeTarget importMode;
    auto* eqImport = app.add_subcommand(
        "eq-import", "set a block's free bands from a REW or Equalizer APO filter file");
    // BLOCK stays a string with no range check, since it may also be the word outputs; it is
    // passed to RunEqImport as typed.
    eqImport->add_option("BLOCK", importTarget, "EQ block 0..23, or outputs (APO channel sections)")
        ->required();
    eqImport->add_option("FILE", importFile, "filter file")->required();
    eqImport->add_option("--mode", importMode.modeIn, "mode file to start from (else the device)");
    eqImport->add_option("-o", importMode.modeOut, "mode file to write");
    on(eqImport, [&] { return RunEqImport(c, importTarget, importFile, importMode); });

    int exportBlock = 0;
    std::string exportFormat = "apo", exportPath;
    ModeTarget exportMode;
    auto* eqExport = app.add_subcommand("eq-export", "write a block's free bands as a filter file");
    eqExport->add_option("BLOCK", exportBlock)->required()->check(CLI::Range(0, 23));
    eqExport->add_option("--mode", exportMode.modeIn, "mode file to read (else the device)");
    eqExport->add_option("--format", exportFormat, "apo, rew or biquad")
        ->check(CLI::IsMember({"apo", "rew", "biquad"}));
    eqExport->add_option("-o", exportPath, "file to write (else standard output)");
    on(eqExport, [&] { return RunEqExport(c, exportBlock, exportFormat, exportPath, exportMode); });

    AutoEqArgs autoArgs;
    auto* autoeq = app.add_subcommand("autoeq", "fit a block's free bands to a target");
    autoeq->add_option("BLOCK", autoArgs.block)->required()->check(CLI::Range(0, 23));
    autoeq->add_option("MEASUREMENT", autoArgs.measurement, "REW text export or FRD file")
        ->required();
    autoeq->add_option("--mode", autoArgs.mode.modeIn, "mode file to start from (else the device)");
    autoeq->add_option("-o", autoArgs.mode.modeOut, "mode file to write");
    autoeq->add_option("--bands", autoArgs.bands,
                       "bands to fit (default 10, or all free bands when fewer)");
    autoeq->add_option("--range", autoArgs.range, "LO-HI in Hz (default 20-16000)");
    autoeq->add_option("--max-boost", autoArgs.maxBoost, "dB (default 6)")
        ->check(CLI::Range(0.0, 15.0));
    autoeq->add_option("--target", autoArgs.target, "flat, tilt:DB_PER_OCT or a house curve file");
    autoeq->add_flag("--shelves", autoArgs.shelves, "fit one low and one high shelf too");
    // Smoothing must be one of the listed values, 0 included.
    autoeq->add_option("--smoothing", autoArgs.smoothing, "1/N octave: 3, 6, 12, 24, or 0")
        ->check(CLI::IsMember({0, 3, 6, 12, 24}));
    on(autoeq, [&] { return RunAutoEq(c, autoArgs); });

    // The same commands on every amplifier of a devices file, several at once.
    std::string fleetDevices, fleetDir, fleetFile, fleetAction, fleetMode;
    int fleetJobs = kDefaultFleetJobs, fleetModule = 0, fleetIndex = 0;
    double fleetValue = 0;
    auto* fleet = app.add_subcommand("fleet", "run a command on many amplifiers at once");
    // Unknown options fall through to fleet and then to the top level, so --devices, --jobs and
    // global flags may follow the fleet subcommand.
    fleet->fallthrough();
    fleet->require_subcommand(1);
    fleet->add_option("--devices", fleetDevices, "file with one HOST[:PORT] per line")->required();
    fleet->add_option("--jobs", fleetJobs, "amplifiers handled at once (default 16)")
        ->check(CLI::Range(1, kMaxFleetJobs));
    // make is called only when run executes, so the FleetAction is built from the fleet variables
    // after parsing has filled them; each fleet subcommand becomes one RunFleet call over the
    // devices file with fleetJobs amplifiers at a time.
    auto onFleet = [&](CLI::App* sub, std::function<FleetAction()> make) {
        on(sub, [&c, &fleetDevices, &fleetJobs, make = std::move(make)] {
            return RunFleet(c, fleetDevices, fleetJobs, make());
        });
    };
    onFleet(fleet->add_subcommand("info", "identity and current mode of each"),
            [] { return FleetInfo(); });
    auto* fleetRead = fleet->add_subcommand("read", "save each as DIR/HOST_PORT.mode");
    // DIR must already exist, or CLI11 refuses the command.
    fleetRead->add_option("DIR", fleetDir)->required()->check(CLI::ExistingDirectory);
    onFleet(fleetRead, [&] { return FleetRead(fleetDir); });
    auto* fleetWrite =
        fleet->add_subcommand("write", "write a mode file to each and read it back to verify");
    fleetWrite->add_option("FILE", fleetFile)->required();
    onFleet(fleetWrite, [&] { return FleetWrite(fleetFile); });
    auto* fleetSet = fleet->add_subcommand("set", "set one parameter on each");
    fleetSet->add_option("MODULE", fleetModule)->required();
    fleetSet->add_option("INDEX", fleetIndex)->required();
    fleetSet->add_option("VALUE", fleetValue)->required();
    onFleet(fleetSet, [&] { return FleetSet(fleetModule, fleetIndex, fleetValue); });
    auto* fleetModeCmd = fleet->add_subcommand("mode", "load or store a device mode on each");
    fleetModeCmd->add_option("ACTION", fleetAction)
        ->required()
        ->check(CLI::IsMember({"load", "store"}));
    fleetModeCmd->add_option("MODE", fleetMode, "M1..M4")->required();
    onFleet(fleetModeCmd, [&] { return FleetMode(fleetAction, fleetMode); });

    // CLI11 takes the arguments last first.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::ParseError& e) {
        // app.exit prints the help text or the error to the given streams; its code 0, as for
        // --help, becomes kExitOk and any other code kExitUsage.
        int code = app.exit(e, io.out, io.err);
        return code == 0 ? kExitOk : kExitUsage;
    }
    // run stays empty when no subcommand callback set it, which gives kExitUsage.
    return run ? run() : kExitUsage;
}

} // namespace

// Exceptions from parsing or from any subcommand are printed on err with their message and end
// with kExitDevice; anything not derived from std::exception gets a generic message.
int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // Nothing a device or a file holds may end the tool without an exit status of its own.
    try {
        return Parse(args, {out, err});
    } catch (const std::exception& e) {
        err << "fenno-cli: " << e.what() << "\n";
        return kExitDevice;
    } catch (...) {
        err << "fenno-cli: unexpected failure\n";
        return kExitDevice;
    }
}

} // namespace fenno::cli
