// fenno-sim: the simulated amplifier as its own process, reachable over TCP.
#include "sim/sim_device.h"
#include "sim/sim_tcp_server.h"
#include "sim/sim_zwave.h"

#include <CLI/CLI.hpp>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <pthread.h>
#include <string>

namespace {

// "01 02 03", "01:02:03", "01-02-03" or "010203": between minBytes and N bytes, the rest 0.
template <size_t N>
std::optional<std::array<uint8_t, N>> ParseHexBytes(const std::string& text, size_t minBytes) {
    std::string hex;
    for (char c : text) {
        // The cast to unsigned char keeps std::isxdigit defined for negative char values. Spaces,
        // colons, dashes and commas are skipped, and any other character rejects the whole text.
        if (std::isxdigit(static_cast<unsigned char>(c)))
            hex.push_back(c);
        else if (c != ' ' && c != ':' && c != '-' && c != ',')
            return std::nullopt;
    }
    // The digits must form whole bytes, at least minBytes and at most N of them. With N = 6 and
    // minBytes = 5, "01:02:03" has only three bytes and is rejected, while "0102030405" passes.
    if (hex.size() % 2 != 0 || hex.size() < 2 * minBytes || hex.size() > 2 * N) return std::nullopt;
    // The array is zero-initialised, so with N = 6 the input "01 02 03 04 05" leaves the sixth
    // byte 0.
    std::array<uint8_t, N> bytes{};
    for (size_t i = 0; i < hex.size() / 2; ++i)
        bytes[i] = uint8_t(std::stoi(hex.substr(2 * i, 2), nullptr, 16));
    return bytes;
}

} // namespace

namespace {

int Run(int argc, char** argv) {
    CLI::App app{"Simulated amplifier: answers the Fenno command set over TCP."};

    fenno::SimServerConfig server;
    fenno::SimConfig device;
    std::string model;
    // Defaults are copied from a default-constructed SimConfig before parsing, so the options that
    // call capture_default_str show the simulator's real defaults in the help text.
    int commandSet = device.identity.commandSet;
    std::string board;
    std::string settings;
    int decoderFormat = device.decoderFormat;
    std::string image;
    int delayMs = 0;
    int learnDelayMs = int(device.learnDelay.count());

    app.add_option("--bind", server.bind, "IPv4 address to listen on")->capture_default_str();
    app.add_option("--port", server.port, "TCP port; 0 picks a free one")->capture_default_str();
    // The option object is kept so that the code below can tell whether --model was given at all.
    // An empty name is therefore a valid given value.
    auto* modelOpt = app.add_option("--model", model, "model name (default Fenno)");
    app.add_option("--command-set", commandSet, "command-set version reported by 0x7F")
        ->capture_default_str()
        ->check(CLI::Range(0, 255));
    app.add_option("--board", board, "board code, five or six hex bytes (default 01 02 03 04 05)");
    app.add_option("--settings", settings,
                   "machine settings block the device reports, 14 hex bytes");
    app.add_option("--decoder-format", decoderFormat,
                   "decoder format in the status block (0 STEREO .. 8 LPCM MultiCh)")
        ->capture_default_str()
        ->check(CLI::Range(0, 15));
    app.add_option("--trace", device.traceFile,
                   "write a line per received payload: milliseconds and the bytes in hex");
    app.add_option("--image", image, "start from this .mode file instead of the factory image")
        ->check(CLI::ExistingFile);
    app.add_option("--delay-ms", delayMs, "hold every answer this long")
        ->check(CLI::NonNegativeNumber);
    app.add_option("--learn-delay-ms", learnDelayMs, "time until a learned remote key is reported")
        ->capture_default_str()
        ->check(CLI::NonNegativeNumber);
    app.add_option("--silent-after", server.silentAfter,
                   "go silent (no answers, no heartbeat) after N frames")
        ->check(CLI::NonNegativeNumber);
    app.add_option("--bad-check-every", server.badCheckEvery,
                   "give every Nth answer frame a wrong check byte")
        ->check(CLI::NonNegativeNumber);
    app.add_option("--drop-after", server.dropAfter, "close the connection after N frames")
        ->check(CLI::NonNegativeNumber);
    app.add_option("--bad-check-at", server.badCheckAtOffset,
                   "give every answer to an image read or write at this offset a wrong check byte")
        ->check(CLI::Range(0, 0xFFFF));
    fenno::SimZWaveConfig zwave;
    bool noZWave = false;
    int pressMs = int(zwave.pressDelay.count());
    app.add_flag("--no-zwave", noZWave, "a device without a Z-Wave module (no plugs)");
    app.add_option("--zwave-press-ms", pressMs,
                   "time until the pretend user holds a plug's button when adding or removing")
        ->capture_default_str()
        ->check(CLI::NonNegativeNumber);
    app.add_flag("--zwave-fail-add", zwave.failAdd, "adding a plug fails");
    app.add_flag("--zwave-fail-remove", zwave.failRemove, "removing a plug fails");
    app.add_flag("--zwave-fail-transmit", zwave.failTransmit, "no plug acknowledges a command");
    app.add_flag("--zwave-silent", zwave.silent, "the Z-Wave module answers nothing");
    int removeNode = 0;
    app.add_option("--zwave-remove-node", removeNode,
                   "the plug whose button is held when removing (0: a plug of no network)")
        ->check(CLI::Range(0, 232));
    // On a parse error or a help request, this macro returns from Run with CLI11's exit code
    // before any device is built.
    CLI11_PARSE(app, argc, argv);
    zwave.pressDelay = std::chrono::milliseconds(pressMs);
    zwave.removeNode = uint8_t(removeNode);

    if (!image.empty()) {
        std::string error;
        // The image is loaded before the command-line overrides are applied. Where both supply the
        // model, board or settings, the option wins.
        if (!fenno::LoadSimModeFile(image, device, error)) {
            std::cerr << "fenno-sim: " << error << "\n";
            return 1;
        }
    }
    // The model is replaced only when --model was given. The command set, decoder format, learn
    // delay and answer delay are written back every time, with their defaults if the option was
    // not given.
    if (modelOpt->count() > 0) device.identity.model = model;
    device.identity.commandSet = commandSet;
    if (!board.empty()) {
        // A board code may be one byte short of kBoardCodeSize. The missing last byte is then 0.
        auto parsed = ParseHexBytes<fenno::kBoardCodeSize>(board, fenno::kBoardCodeSize - 1);
        if (!parsed) {
            std::cerr << "fenno-sim: --board needs five or six hex bytes, got \"" << board
                      << "\"\n";
            return 1;
        }
        device.identity.board = *parsed;
    }
    if (!settings.empty()) {
        // Machine settings must supply every byte, because minBytes equals the size.
        auto parsed =
            ParseHexBytes<fenno::kMachineSettingsSize>(settings, fenno::kMachineSettingsSize);
        if (!parsed) {
            std::cerr << "fenno-sim: --settings needs " << fenno::kMachineSettingsSize
                      << " hex bytes, got \"" << settings << "\"\n";
            return 1;
        }
        device.settings = *parsed;
    }
    device.decoderFormat = uint8_t(decoderFormat);
    device.learnDelay = std::chrono::milliseconds(learnDelayMs);
    server.answerDelay = std::chrono::milliseconds(delayMs);

    // Block the stop signals before any thread starts, so that only sigwait below sees them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Threads inherit the signal mask of the thread that starts them. Blocking SIGINT and SIGTERM
    // here, before SimDevice and the TCP server start their threads, keeps any of those threads
    // from taking the signal.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    fenno::SimDevice sim(device);
    // Trace-file failures are reported using errno, so TraceOpen must be the last call before the
    // check.
    if (!sim.TraceOpen()) {
        std::cerr << "fenno-sim: cannot write the trace file " << device.traceFile << ": "
                  << std::strerror(errno) << "\n";
        return 1;
    }
    // Without --no-zwave the simulated Z-Wave module is attached before the server starts, so the
    // first connection already sees it.
    if (!noZWave) sim.SetHomeControl(std::make_unique<fenno::SimZWave>(zwave));
    fenno::SimTcpServer tcp(sim, server);
    // Start returns zero on success or an errno-style code, which strerror turns into the message.
    if (const int err = tcp.Start(); err != 0) {
        std::cerr << "fenno-sim: cannot listen on " << server.bind << ":" << server.port << ": "
                  << std::strerror(err) << "\n";
        return 1;
    }
    // The address is read back from the server rather than from the options, so the printed port
    // is the one actually in use. The explicit flush lets a process that reads the pipe see the
    // line at once.
    std::printf("listening on %s:%u\n", tcp.Host().c_str(), unsigned(tcp.Port()));
    std::fflush(stdout);

    int sig = 0;
    // The main thread sleeps here until SIGINT or SIGTERM arrives, then stops the server and
    // returns 0.
    sigwait(&stopSignals, &sig);
    tcp.Stop();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // A bad option value or a failing thread start must end with a message, not an abort.
    try {
        return Run(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fenno-sim: %s\n", e.what());
        return 1;
    } catch (...) {
        std::fprintf(stderr, "fenno-sim: unexpected failure\n");
        return 1;
    }
}
