// One connected device for a CLI subcommand: connect, report a failed job, drain and close.
#pragma once

#include "protocol/device.h"
#include "protocol/session.h"
#include "tools/cli/cli.h"

#include <mutex>
#include <string>
#include <vector>

namespace fenno::cli {

// Events from link and job threads. The job outcomes are read from SyncJobs; only the device's
// error texts are kept, to be printed on the main thread.
class CliSink : public EventSink {
  public:
    void Post(int, intptr_t, intptr_t) override {}
    void Send(int, intptr_t, intptr_t) override {}
    void PostText(int, const std::string& text) override {
        std::lock_guard lock(m_mutex);
        m_texts.push_back(text);
    }
    std::vector<std::string> TakeTexts() {
        std::lock_guard lock(m_mutex);
        return std::exchange(m_texts, {});
    }

  private:
    std::mutex m_mutex;
    std::vector<std::string> m_texts;
};

class Session {
  public:
    explicit Session(Io io) : m_io(io) {}
    ~Session() { Flush(); }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    CliSink sink; // outlives the device, whose threads post into it
    Device device{&sink};

    // kExitOk, kExitConnect, or kExitUsage for a bad port.
    int Connect(const Options& opt);
    // Every queued payload out and answered, then the farewell. Returns code.
    int Close(int code);
    // Prints why a job or check did not succeed and returns the exit status for it.
    int Report(const SessionResult& result);
    // The device's error texts so far, to stderr.
    void Flush();

    Io io() const { return m_io; }

  private:
    Io m_io;
};

} // namespace fenno::cli
