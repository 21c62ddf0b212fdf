#include "protocol/session.h"

#include "protocol/device.h"

#include <algorithm>

namespace fenno {

using namespace std::chrono_literals;

namespace {

SessionCheck Failed(SyncOutcome outcome, int missing, bool writeJob) {
    SessionCheck c;
    c.action = SessionCheck::Action::Failed;
    c.outcome = outcome;
    c.message = SyncOutcomeText(outcome, writeJob);
    if (outcome == SyncOutcome::Incomplete) c.detail = MissingChunksText(missing, writeJob);
    return c;
}

// Once the link is dropped a job ends at its next step; its longest is one answer wait.
constexpr auto kJobEndAfterDrop = 10s;
constexpr auto kPollSlice = 100ms;

} // namespace

SessionCheck EvaluateSyncedDevice(const DeviceState& state, SyncOutcome outcome,
                                  int missingChunks) {
    const DeviceInfo info = state.Info();
    if (outcome == SyncOutcome::VersionRefused ||
        (outcome == SyncOutcome::Complete && !IsSupportedCommandVersion(info.commandVersion))) {
        const std::string text = VersionMismatchText(info);
        SessionCheck c;
        c.action = SessionCheck::Action::RefuseVersion;
        c.outcome = SyncOutcome::VersionRefused;
        c.message = {text, text}; // the device's own words in either language
        return c;
    }
    if (outcome != SyncOutcome::Complete) return Failed(outcome, missingChunks, false);
    return {};
}

SessionCheck EvaluateWrittenDevice(SyncOutcome outcome, int missingChunks) {
    if (outcome == SyncOutcome::Complete) return {};
    return Failed(outcome, missingChunks, true);
}

SessionCheck EvaluateJobEnd(const DeviceState& state, const SyncJobEnd& end) {
    return end.writeJob ? EvaluateWrittenDevice(end.outcome, end.missingChunks)
                        : EvaluateSyncedDevice(state, end.outcome, end.missingChunks);
}

SessionResult AwaitSyncJob(Device& device, uint64_t afterSerial, SessionBounds bounds) {
    using Clock = std::chrono::steady_clock;
    SyncJobs& jobs = device.Jobs();
    const auto start = Clock::now();
    auto lastProgress = start;
    uint64_t answers = device.Ledger().TotalAnswers();
    std::optional<SyncJobEnd> end;
    bool timedOut = false;
    while (!(end = jobs.WaitForJobEnd(afterSerial, kPollSlice))) {
        const auto now = Clock::now();
        if (const uint64_t a = device.Ledger().TotalAnswers(); a != answers) {
            answers = a;
            lastProgress = now;
        }
        if (now - lastProgress >= bounds.stall || now - start >= bounds.total) {
            timedOut = true;
            device.Disconnect(false);
            // No payload can start a job once the link is down: wait only for a running one.
            end = jobs.WaitForJobEnd(afterSerial, jobs.Busy() ? kJobEndAfterDrop : 0ms);
            break;
        }
    }
    SessionResult r;
    r.timedOut = timedOut;
    // A job that never ended (no job was started) counts as interrupted.
    r.check = end ? EvaluateJobEnd(device.State(), *end)
                  : EvaluateSyncedDevice(device.State(), SyncOutcome::Interrupted);
    // A job that happened to end as the link was dropped still did not end in time.
    if (timedOut && r.check.Ok())
        r.check = Failed(SyncOutcome::Interrupted, 0, end && end->writeJob);
    r.ok = r.check.Ok();
    return r;
}

SessionResult RunReadSession(Device& device, SessionBounds bounds) {
    const uint64_t serial = device.Jobs().LastEnd().serial;
    device.Jobs().StartReadJob();
    return AwaitSyncJob(device, serial, bounds);
}

SessionResult RunIdentitySession(Device& device) {
    const SyncOutcome outcome = device.Jobs().ReadIdentity();
    SessionResult r;
    r.check = EvaluateSyncedDevice(device.State(), outcome);
    r.ok = r.check.Ok();
    return r;
}

} // namespace fenno
