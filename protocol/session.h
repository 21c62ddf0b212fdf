// Connect → read → version check, one sequence for the CLI and the GUI.
#pragma once

#include "protocol/device_state.h"
#include "protocol/sync_jobs.h"
#include "protocol/sync_outcome.h"

#include <chrono>
#include <cstdint>

namespace fenno {

class Device;

// What to do with a device once a job has ended.
struct SessionCheck {
    enum class Action {
        Accept,        // use the device; refresh the editors
        RefuseVersion, // another command set: show message, drop the link with the farewell
        Failed, // the job did not finish: show message (and detail), the stores are as before
    };
    Action action = Action::Accept;
    SyncOutcome outcome = SyncOutcome::Complete;
    TextPair message; // empty on Accept
    TextPair detail;  // an incomplete job: how many chunks were missing
    bool Ok() const { return action == Action::Accept; }
};

// Pure: no waiting, no link. The read job's (or identity query's) outcome and the identity it
// left decide. A completed read from a device of another command set is refused too.
SessionCheck EvaluateSyncedDevice(const DeviceState& state, SyncOutcome outcome,
                                  int missingChunks = 0);
// The same for the end of a write job.
SessionCheck EvaluateWrittenDevice(SyncOutcome outcome, int missingChunks = 0);
// Either, from what SyncJobs reports.
SessionCheck EvaluateJobEnd(const DeviceState& state, const SyncJobEnd& end);

struct SessionBounds {
    // No answer at all from the device for this long while the job runs: the link is dropped
    // (as the GUI's sync dialog does), and the job ends Interrupted.
    std::chrono::milliseconds stall{30000};
    // A job that keeps getting answers may take this long, however noisy the link.
    std::chrono::milliseconds total{600000};
};

struct SessionResult {
    bool ok = false;
    SessionCheck check;
    bool timedOut = false; // a bound ran out and the link was dropped
};

// Starts the read job on a connected device and waits for its end.
SessionResult RunReadSession(Device& device, SessionBounds bounds = {});
// Waits for a read or write job started by someone else (the device's answer to a mode load
// starts one): afterSerial is SyncJobs::LastEnd().serial taken before it could start.
SessionResult AwaitSyncJob(Device& device, uint64_t afterSerial, SessionBounds bounds = {});
// Identity and mode only, on the calling thread (no image).
SessionResult RunIdentitySession(Device& device);

} // namespace fenno
