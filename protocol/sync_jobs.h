// Whole-device transfers on worker threads: the full read, the full write, the Z-Wave jobs.
#pragma once

#include "link/link_state.h"
#include "protocol/commands.h"
#include "protocol/event_sink.h"
#include "protocol/sync_ledger.h"
#include "protocol/sync_outcome.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <list>
#include <mutex>
#include <optional>
#include <thread>

namespace fenno {

// A command whose answer did not arrive intact is sent again at most this many times.
inline constexpr int kSyncRetries = 3;

// How the last read or write job ended. serial counts the ended read and write jobs.
struct SyncJobEnd {
    uint64_t serial = 0;
    bool writeJob = false;
    SyncOutcome outcome = SyncOutcome::Complete;
    int missingChunks = 0; // chunks never delivered (read) or never acknowledged (write)
};

class SyncJobs {
  public:
    SyncJobs(ParamStore& store, DeviceState& state, LinkState& link, Commands& commands,
             SyncLedger& ledger, EventSink* sink)
        : m_store(store), m_state(state), m_link(link), m_cmd(commands), m_ledger(ledger),
          m_sink(sink) {}
    ~SyncJobs() { JoinAll(); }

    SyncJobs(const SyncJobs&) = delete;
    SyncJobs& operator=(const SyncJobs&) = delete;

    // Worker threads; each returns at once. Jobs run one after another, never interleaved.
    // Both end with kEvSyncDone: wParam 0 (read) or 1 (write), lParam the SyncOutcome.
    void StartReadJob();  // "Delay Read SynchronizeData"
    void StartWriteJob(); // SynchronizeWriteThreadProc
    void StartJob(const char* name, std::function<void()> body);

    // The sequences themselves, run on the calling thread.
    // The full read: identity, mode, image, settings, keys. The image and the host values
    // change only when it ends Complete.
    SyncOutcome SynchronizeData();
    // Identity and current mode only (model, command set, MCU, DSP, mode), waiting for the last
    // answer. Complete, Interrupted (link down or no answer) or VersionRefused.
    SyncOutcome ReadIdentity();
    // Every image chunk and the end command, each acknowledged or sent again.
    SyncOutcome WriteAllImage();

    bool Busy() const { return m_running > 0; }
    // Waits for every job to end; the link should be down or the jobs may take their full time.
    void JoinAll();

    // The end of the last read or write job (serial 0 before the first).
    SyncJobEnd LastEnd() const;
    SyncOutcome LastOutcome() const { return LastEnd().outcome; }
    // Waits until a read or write job with a serial above `after` has ended.
    std::optional<SyncJobEnd> WaitForJobEnd(uint64_t after, std::chrono::milliseconds bound);

  private:
    bool Connected() const { return m_link.connected; }
    SyncOutcome SendIdentityQueries();
    // Sends the command and waits for its answer; sends it again when the answer did not
    // arrive intact. False when the link is down or no answer came.
    bool Ask(std::initializer_list<uint8_t> bytes);
    // Waits for the answer to the last command as the next send would, then lets that send go
    // at once: the pacing stays one answer (or one 2 s wait) per command.
    void AwaitAnswer();
    // Requests every chunk into the ledger's staging copy, then the missing ones again.
    // Returns how many are still missing.
    int ReadAllImage();
    void EndJob(bool writeJob, SyncOutcome outcome, int missing);
    void ReapFinished();

    ParamStore& m_store;
    DeviceState& m_state;
    LinkState& m_link;
    Commands& m_cmd;
    SyncLedger& m_ledger;
    EventSink* m_sink;

    struct Job {
        std::thread thread;
        std::atomic<bool> done{false};
    };
    std::mutex m_jobsMutex; // guards m_jobs
    std::list<Job> m_jobs;
    std::mutex m_runMutex; // held while a job body runs
    std::atomic<int> m_running{0};
    std::atomic<int> m_missing{0}; // of the sequence that runs now

    mutable std::mutex m_endMutex; // guards m_lastEnd
    std::condition_variable m_endCv;
    SyncJobEnd m_lastEnd;
};

} // namespace fenno
