/*
 * Runs each fenno-cli subcommand and returns its exit status. The file commands (factory, dump,
 * diff) touch only mode files. The device commands get a connected Session and run one or more of
 * its sessions or jobs. Every device path goes through s.Report, which turns a failed session into
 * a nonzero code, and then through s.Close, which ends the session with the chosen code. Output is
 * JSON when c.opt.json is set and text otherwise, and errors go to c.io.err.
 */
#include "tools/cli/subcommands.h"

#include "eq/eq_block.h"
#include "protocol/mode_file.h"
#include "protocol/param_address.h"
#include "protocol/remote_file.h"
#include "protocol/session.h"
#include "tools/cli/reports.h"

#include <chrono>
#include <optional>
#include <thread>

namespace fenno::cli {

using namespace std::chrono_literals;

int ParseMode(const std::string& s) {
    // Only two-character names pass, with the letter in either case. For example "m3" gives '3' -
    // '1' = 2, while "M5", "M" and "M12" all give -1.
    if (s.size() == 2 && (s[0] == 'M' || s[0] == 'm') && s[1] >= '1' && s[1] <= '4')
        return s[1] - '1';
    return -1;
}

// ---- Commands on files alone.

int RunFactory(const Context& c, const std::string& path) {
    // A fresh ParamStore already holds the factory values, so saving it with a header that carries
    // only the required command version writes the factory image.
    ParamStore store; // starts as the factory image
    DeviceInfo header;
    header.commandVersion = kRequiredCommandVersion;
    ModeFileError err;
    if (!SaveModeFile(path, store, header, &err)) {
        c.io.err << err.message << "\n";
        return kExitFile;
    }
    if (!c.opt.json) c.io.out << "wrote the factory image to " << path << "\n";
    return kExitOk;
}

int RunDump(const Context& c, const std::string& path) {
    ParamStore store;
    DeviceInfo header;
    // On failure the message goes to c.io.err, and nothing is printed to c.io.out.
    if (!LoadWholeModeFile(c.io.err, path, store, header)) return kExitFile;
    const json j = DumpJson(store, header);
    if (c.opt.json)
        c.io.out << Dump(j, 2) << "\n";
    else
        PrintDump(c.io.out, store, header, j);
    return kExitOk;
}

int RunDiff(const Context& c, const std::string& pathA, const std::string& pathB) {
    ParamStore a, b;
    DeviceInfo ha, hb;
    // The second file is loaded only if the first loaded, so at most one load error is reported.
    if (!LoadWholeModeFile(c.io.err, pathA, a, ha) || !LoadWholeModeFile(c.io.err, pathB, b, hb))
        return kExitFile;
    const json diff = DiffJson(a, b);
    if (c.opt.json)
        c.io.out << Dump(diff, 2) << "\n";
    else
        PrintDiff(c.io.out, diff);
    return kExitOk;
}

// ---- Commands on a device.

int RunInfo(const Context& c, Session& s) {
    // The identity session comes first because InfoJson reads the device state that this session
    // fills in.
    if (int v = s.Report(RunIdentitySession(s.device))) return s.Close(v);
    const json j = InfoJson(s.device.State());
    if (c.opt.json)
        c.io.out << Dump(j) << "\n";
    else
        PrintInfo(c.io.out, j);
    return s.Close(kExitOk);
}

int RunRead(const Context& c, Session& s, const std::string& path) {
    Device& d = s.device;
    if (int v = s.Report(RunReadSession(d))) return s.Close(v);
    ModeFileError err;
    // The image is saved only after RunReadSession succeeded, so a failed or partial read never
    // reaches the file.
    if (!SaveModeFile(path, d.Store(), d.State().Info(), &err)) {
        c.io.err << err.message << "\n";
        return s.Close(kExitFile);
    }
    if (c.opt.json)
        c.io.out << Dump(InfoJson(d.State())) << "\n";
    else
        c.io.out << "saved " << path << "\n";
    return s.Close(kExitOk);
}

int RunWrite(const Context& c, Session& s, const std::string& path) {
    Device& d = s.device;
    // The device must speak our command set before it receives an image.
    if (int v = s.Report(RunIdentitySession(d))) return s.Close(v);
    DeviceInfo header;
    // The image is loaded straight into the device's store and checked against the model that the
    // identity session just reported, so the identity session must run first.
    if (!LoadWholeModeFile(c.io.err, path, d.Store(), header, d.State().Info().Model()))
        return s.Close(kExitFile);
    std::optional<int> pending = PendingModeFromName(path);
    // The serial of the last finished job is taken before the write job starts. AwaitSyncJob can
    // then wait for a job end with a newer serial and not mistake an older one for this write.
    const uint64_t serial = d.Jobs().LastEnd().serial;
    d.Jobs().StartWriteJob();
    if (int v = s.Report(AwaitSyncJob(d, serial))) return s.Close(v);
    // A mode is selected and stored only when the file name yields one, and only after the image
    // write has finished. For a pending value of 1 the text output says "M2".
    if (pending) {
        d.Cmd().SendCommand({kCmdSetCurrentMode, uint8_t(*pending)});
        std::this_thread::sleep_for(20ms); // the device takes the mode before it stores it
        d.Cmd().SaveDeviceMode(*pending);
    }
    if (!c.opt.json) {
        c.io.out << "wrote " << path;
        if (pending) c.io.out << " and stored it as M" << *pending + 1;
        c.io.out << "\n";
    }
    return s.Close(kExitOk);
}

int RunSet(const Context& c, Session& s, int module, int index, double value) {
    const ParamEntry* e = FindParam(module, index);
    if (!e) {
        c.io.err << "no parameter at module " << module << " index " << index << "\n";
        return s.Close(kExitUsage);
    }
    // Raw entries have no single numeric value, so this command refuses them and sends nothing.
    if (e->kind == ValueKind::Raw) {
        c.io.err << "module " << module << " index " << index << " ("
                 << ParamName(e->module, e->index)
                 << ") has no single value; it is written by its own editor\n";
        return s.Close(kExitUsage);
    }
    s.device.Cmd().SetParam(module, index, value);
    return s.Close(kExitOk);
}

int RunEq(const Context& c, Session& s, const EqArgs& a) {
    // A band outside 0..BandCount(block)-1 is refused before any command is sent.
    if (a.band < 0 || a.band >= BandCount(a.block)) {
        c.io.err << "block " << a.block << " has bands 0.." << BandCount(a.block) - 1 << "\n";
        return s.Close(kExitUsage);
    }
    s.device.Cmd().SetEqBand(a.block, a.band, a.kind, a.freq, a.gain, a.q);
    return s.Close(kExitOk);
}

int RunPlugs(const Context& c, Session& s) {
    Device& d = s.device;
    d.Home().SynchronizeReadZWAVEThreadProc();
    // The job does not wait for the answer to its last read; the listing must.
    if (d.Link().replyEvent.Wait(2000ms)) d.Link().replyEvent.Set();
    const json j = PlugsJson(d.Home());
    if (c.opt.json)
        c.io.out << Dump(j, 2) << "\n";
    else
        PrintPlugs(c.io.out, j);
    // The listing is printed even when the module is not synced. The nonzero exit is what marks
    // that it failed.
    if (!d.Home().Synced()) {
        c.io.err << "the Z-Wave module did not answer with a node list that holds its "
                    "controller\n";
        return s.Close(kExitDevice);
    }
    return s.Close(kExitOk);
}

int RunRemoteRead(const Context& c, Session& s, std::string path) {
    Device& d = s.device;
    if (!d.Home().ReadRemoteKeyTable()) {
        c.io.err << "the device did not report its remote key table\n";
        return s.Close(kExitDevice);
    }
    RemoteFileError err;
    if (!SaveRemoteFile(path, d.Home().RemoteKeyTable(), &err)) {
        c.io.err << err.message << "\n";
        return s.Close(kExitFile);
    }
    // The table is copied after a successful save, so the JSON shows exactly the bytes that were
    // written.
    const RemoteKeyTable saved = d.Home().RemoteKeyTable();
    if (c.opt.json)
        c.io.out << Dump(json{{"file", path}, {"table", Hex(saved.data(), saved.size())}}) << "\n";
    else
        c.io.out << "saved " << path << "\n";
    return s.Close(kExitOk);
}

int RunRemoteWrite(const Context& c, Session& s, std::string path) {
    Device& d = s.device;
    // A short file keeps the rest of the table: start from what the device reports.
    d.Home().ReadRemoteKeyTable();
    RemoteKeyTable table = d.Home().RemoteKeyTable();
    RemoteFileError err;
    size_t got = 0;
    // got receives the number of bytes the file supplied. Any bytes past that keep the values
    // taken from the device.
    if (!LoadRemoteFile(path, table, &err, &got)) {
        c.io.err << err.message << "\n载入遥控文件失败\n";
        return s.Close(kExitFile);
    }
    d.Home().SetRemoteKeyTable(table);
    d.Home().SendRemoteKeyTable();
    if (c.opt.json)
        c.io.out << Dump(json{
                        {"file", path}, {"bytes", got}, {"table", Hex(table.data(), table.size())}})
                 << "\n";
    else
        c.io.out << "sent " << got << " bytes of " << path << "\n";
    return s.Close(kExitOk);
}

int RunMode(const Context& c, Session& s, const std::string& action, const std::string& name) {
    Device& d = s.device;
    int m = ParseMode(name);
    if (m < 0) {
        c.io.err << "mode must be M1..M4\n";
        return s.Close(kExitUsage);
    }
    // Storing sends the save command and waits for nothing. Loading or restoring waits for the
    // device's resync job.
    if (action == "store") {
        d.Cmd().SaveDeviceMode(m);
        return s.Close(kExitOk);
    }
    // The device answers a load or restore and the program reads everything again.
    d.State().currentMode = m;
    const uint64_t serial = d.Jobs().LastEnd().serial;
    // Any action other than "load" sends kCmdRestoreMode.
    d.Cmd().SendCommand({action == "load" ? kCmdLoadMode : kCmdRestoreMode, uint8_t(m)});
    const SessionResult r = AwaitSyncJob(d, serial);
    // The note is printed only when the wait timed out and no job at all has ended since the
    // command was sent. This separates "no answer" from "an answer that was slow to finish".
    if (r.timedOut && d.Jobs().LastEnd().serial == serial)
        c.io.err << "the device did not answer the mode command\n";
    if (int v = s.Report(r)) return s.Close(v);
    if (c.opt.json) c.io.out << Dump(InfoJson(d.State())) << "\n";
    return s.Close(kExitOk);
}

} // namespace fenno::cli
