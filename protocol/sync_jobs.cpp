/*
 * Runs the whole-device read and write sequences on worker threads, one body at a time under
 * m_runMutex. Each job end gets the next serial in m_lastEnd, wakes WaitForJobEnd callers and
 * posts kEvSyncDone. Ask and AwaitAnswer pace commands at one answer, or one 2 s wait, per send,
 * and detect an answer by the ledger's per-command counter growing. The read stages image chunks
 * in the ledger and commits them only when every chunk arrived. The write waits for each chunk's
 * acknowledgement and retries the unacknowledged ones. Both turn status polling off while they
 * run.
 */
#include "protocol/sync_jobs.h"

#include "link/debug_output.h"

#include <algorithm>
#include <chrono>

namespace fenno {

using namespace std::chrono_literals;

namespace {
// As long as either link waits for an answer before its next synchronous send.
constexpr auto kAnswerWait = 2000ms;
} // namespace

// The caller must hold m_jobsMutex. done is set as a thread's last step, so joining a finished job
// returns at once.
void SyncJobs::ReapFinished() {
    for (auto it = m_jobs.begin(); it != m_jobs.end();) {
        if (it->done) {
            it->thread.join();
            it = m_jobs.erase(it);
        } else {
            ++it;
        }
    }
}

// std::list keeps element addresses stable, so the thread's reference to job stays valid until
// ReapFinished erases it after joining. m_running rises before the thread starts, so Busy is true
// as soon as this returns.
void SyncJobs::StartJob(const char* name, std::function<void()> body) {
    std::lock_guard lock(m_jobsMutex);
    ReapFinished();
    Job& job = m_jobs.emplace_back();
    ++m_running;
    job.thread = std::thread([this, name, body = std::move(body), &job] {
        {
            // Serialises job bodies: a second job started while one runs blocks here until the
            // first ends.
            std::lock_guard run(m_runMutex);
            body();
            DebugOutput("End thread: %s\n", name);
        }
        --m_running;
        job.done = true;
    });
}

// The jobs are moved out under the lock and joined without it, so m_jobsMutex stays free while
// waiting.
void SyncJobs::JoinAll() {
    std::list<Job> jobs;
    {
        std::lock_guard lock(m_jobsMutex);
        jobs.splice(jobs.end(), m_jobs);
    }
    for (Job& j : jobs)
        j.thread.join();
}

SyncJobEnd SyncJobs::LastEnd() const {
    std::lock_guard lock(m_endMutex);
    return m_lastEnd;
}

// The predicate also covers an end that happened before the wait began. Callers typically pass
// LastEnd().serial taken before starting a job; nullopt means no later job ended within bound.
std::optional<SyncJobEnd> SyncJobs::WaitForJobEnd(uint64_t after, std::chrono::milliseconds bound) {
    std::unique_lock lock(m_endMutex);
    if (!m_endCv.wait_for(lock, bound, [&] { return m_lastEnd.serial > after; }))
        return std::nullopt;
    return m_lastEnd;
}

void SyncJobs::EndJob(bool writeJob, SyncOutcome outcome, int missing) {
    {
        std::lock_guard lock(m_endMutex);
        // The serial rises under the mutex before waiters are woken, so a woken waiter always sees
        // the new end.
        m_lastEnd = {m_lastEnd.serial + 1, writeJob, outcome, missing};
    }
    m_endCv.notify_all();
    if (m_sink) m_sink->Post(kEvSyncDone, writeJob ? 1 : 0, intptr_t(outcome));
}

void SyncJobs::StartReadJob() {
    StartJob("Delay Read SynchronizeData", [this] {
        m_state.ClearStatus();
        m_link.statusPoll = false;
        // Polling is already off and the status cleared before the 100 ms pause, so the read
        // starts on a quiet link.
        std::this_thread::sleep_for(100ms);
        const SyncOutcome outcome = SynchronizeData();
        EndJob(false, outcome, m_missing);
        m_state.ClearStatus();
        m_link.statusPoll = true;
    });
}

void SyncJobs::StartWriteJob() {
    StartJob("SynchronizeWriteThreadProc", [this] {
        m_state.ClearStatus();
        m_link.statusPoll = false;
        std::this_thread::sleep_for(100ms);
        // The command queue stays off while chunks go out, so only this job's sends compete for
        // the acknowledgements.
        m_link.queueEnabled = false;
        const SyncOutcome outcome = WriteAllImage();
        m_link.queueEnabled = true;
        std::this_thread::sleep_for(50ms);
        m_state.settingsChanged = false;
        EndJob(true, outcome, m_missing);
        m_state.ClearStatus();
        m_link.statusPoll = true;
    });
}

void SyncJobs::AwaitAnswer() {
    if (!Connected()) return;
    m_link.replyEvent.Wait(kAnswerWait);
    m_link.replyEvent.Set();
}

// The first byte is the command code that keys the ledger's answer counter. A command is sent at
// most kSyncRetries + 1 times (4). Returning Connected() makes an answer that arrives just as the
// link drops count as failure.
bool SyncJobs::Ask(std::initializer_list<uint8_t> bytes) {
    const uint8_t cmd = *bytes.begin();
    for (int attempt = 0; attempt <= kSyncRetries; ++attempt) {
        if (!Connected()) return false;
        const uint32_t before = m_ledger.Answers(cmd);
        m_cmd.SendCommand(bytes);
        AwaitAnswer();
        if (m_ledger.Answers(cmd) != before) return Connected();
    }
    return false;
}

SyncOutcome SyncJobs::SendIdentityQueries() {
    auto once = [this] {
        if (!Ask({kCmdModel}) || !Ask({kCmdCommandSet})) return false;
        return Ask({kCmdMcuVersion}) && Ask({kCmdDspVersion});
    };
    if (!once()) return SyncOutcome::Interrupted;
    // The command version is checked in m_state.Info() after all four queries succeed. If the
    // first check fails, the whole set is asked once more before VersionRefused.
    if (IsSupportedCommandVersion(m_state.Info().commandVersion)) return SyncOutcome::Complete;
    // One more try: a device that was still starting may answer properly now.
    if (!once()) return SyncOutcome::Interrupted;
    return IsSupportedCommandVersion(m_state.Info().commandVersion) ? SyncOutcome::Complete
                                                                    : SyncOutcome::VersionRefused;
}

// m_missing is reset and the queue disabled before anything is asked. Failing identity or mode
// returns before the image read starts, so the store stays unchanged.
SyncOutcome SyncJobs::SynchronizeData() {
    m_missing = 0;
    m_link.queueEnabled = false;
    if (SyncOutcome o = SendIdentityQueries(); o != SyncOutcome::Complete) return o;
    if (!Ask({kCmdGetMode})) return SyncOutcome::Interrupted;
    m_ledger.BeginImageRead(m_store.image);
    const int missing = ReadAllImage();
    m_missing = missing;
    const bool whole = missing == 0 && Connected();
    // Settings are requested only after a whole image arrived.
    if (whole) m_cmd.SendCommand({kCmdReadSettings});
    // Nothing of a partial image reaches the store: the editors keep what they showed.
    m_ledger.EndImageRead(whole && Connected(), m_store.image);
    if (!Connected()) return SyncOutcome::Interrupted;
    if (!whole) {
        // The link still works; the user is told to connect again.
        m_link.queueEnabled = true;
        return SyncOutcome::Incomplete;
    }
    // Only runs after a full, committed image, so ApplyDeviceImage never sees a partial read.
    m_store.ApplyDeviceImage();
    if (!Connected()) return SyncOutcome::Interrupted;
    m_cmd.SendCommand({kCmdReadKeys});
    m_state.settingsChanged = false;
    m_link.queueEnabled = true;
    std::this_thread::sleep_for(50ms);
    return SyncOutcome::Complete;
}

SyncOutcome SyncJobs::ReadIdentity() {
    // Restores the caller's queue flag rather than forcing it on.
    const bool queue = m_link.queueEnabled;
    m_link.queueEnabled = false;
    SyncOutcome outcome = SendIdentityQueries();
    if (outcome == SyncOutcome::Complete && !Ask({kCmdGetMode})) outcome = SyncOutcome::Interrupted;
    m_link.queueEnabled = queue;
    return outcome;
}

int SyncJobs::ReadAllImage() {
    auto request = [this](int i) {
        const ImageChunk c = ImageChunkAt(i);
        // The offset goes out as high and low byte. For example, chunk 69 has offset 3864, sent as
        // 0x0F and 0x18, with length 48.
        m_cmd.SendMemCommand(kCmdReadImage, uint8_t(c.offset >> 8), uint8_t(c.offset),
                             uint8_t(c.length), nullptr);
    };
    // Each request waits for the previous answer inside the link; the answers are matched to
    // their chunks by offset, so a lost one is simply asked for again afterwards.
    for (int i = 0; i < kImageChunks && Connected(); ++i)
        request(i);
    // One more wait lets the last request's answer land before the missing chunks are counted.
    AwaitAnswer();
    // Up to kSyncRetries rounds re-request only the chunks the ledger has not marked arrived.
    for (int round = 0; round < kSyncRetries && Connected() && m_ledger.MissingChunks() > 0;
         ++round) {
        for (int i = 0; i < kImageChunks && Connected(); ++i)
            if (!m_ledger.ChunkArrived(i)) request(i);
        AwaitAnswer();
    }
    return m_ledger.MissingChunks();
}

SyncOutcome SyncJobs::WriteAllImage() {
    m_missing = 0;
    // An acknowledgement names no offset: the one that arrives before the next send is this
    // chunk's, so every chunk waits for its answer before the next goes out.
    std::array<bool, kImageChunks> acked{};
    auto write = [&](int i) {
        const ImageChunk c = ImageChunkAt(i);
        const uint32_t before = m_ledger.Answers(kCmdWriteImage);
        m_cmd.SendMemCommandAt(kCmdWriteImage, c.offset,
                               {&m_store.image[size_t(c.offset)], size_t(c.length)});
        AwaitAnswer();
        acked[size_t(i)] = m_ledger.Answers(kCmdWriteImage) != before;
    };
    auto unacked = [&] { return int(std::count(acked.begin(), acked.end(), false)); };
    for (int i = 0; i < kImageChunks && Connected(); ++i)
        write(i);
    for (int round = 0; round < kSyncRetries && Connected() && unacked() > 0; ++round)
        for (int i = 0; i < kImageChunks && Connected(); ++i)
            if (!acked[size_t(i)]) write(i);
    m_missing = unacked();
    if (!Connected()) return SyncOutcome::Interrupted;
    // Complete needs every chunk acknowledged and the end command answered. For example, two
    // chunks still unacknowledged after three rounds give Incomplete with m_missing 2.
    const bool ended = Ask({kCmdWriteImageEnd});
    if (!Connected()) return SyncOutcome::Interrupted;
    return m_missing == 0 && ended ? SyncOutcome::Complete : SyncOutcome::Incomplete;
}

} // namespace fenno
