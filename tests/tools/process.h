// Runs a program of the build as a child process with its output caught in files.
#pragma once

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// environ is passed to posix_spawn, so the child inherits the test's environment.
extern char** environ;

namespace fenno::test {

struct ProcessResult {
    int status = -1; // exit status, or -1 when the program did not exit normally
    std::string out;
    std::string err;
};

// Reads the file as raw bytes. A missing file makes the stream fail, the iterator range is empty,
// and the result is "".
inline std::string ReadWhole(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A child process; stdout and stderr go to files in dir so a long output never blocks it.
class ChildProcess {
  public:
    // The two file names share one counter value. m_out is declared before m_err, so it is
    // initialised first and increments the counter, then m_err reads the same number: out.3 pairs
    // with err.3.
    ChildProcess(const std::string& program, const std::vector<std::string>& args,
                 const std::filesystem::path& dir)
        : m_out(dir / ("out." + std::to_string(++Counter()))),
          m_err(dir / ("err." + std::to_string(Counter()))) {
        // argv points into the strings held by all, so all must live until posix_spawn returns.
        // argv[0] is the program path and the list ends with a null pointer.
        std::vector<char*> argv;
        std::vector<std::string> all{program};
        all.insert(all.end(), args.begin(), args.end());
        for (std::string& a : all)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The child's descriptors 1 and 2 are opened on the two files, created or truncated, and
        // readable only by the owner.
        posix_spawn_file_actions_addopen(&actions, 1, m_out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        posix_spawn_file_actions_addopen(&actions, 2, m_err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        // On a spawn failure m_pid stays -1. Started then reports false, and Signal, Wait and the
        // destructor skip kill and waitpid.
        if (posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    // A still-running child is killed and reaped, then both files are deleted. Output must
    // therefore be read through Out, Err or Wait before the object goes away.
    ~ChildProcess() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            Wait();
        }
        std::filesystem::remove(m_out);
        std::filesystem::remove(m_err);
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return m_pid > 0; }
    std::string Out() const { return ReadWhole(m_out); }
    std::string Err() const { return ReadWhole(m_err); }

    // Polls the output until it contains text; false when the bound runs out first.
    bool WaitForOutput(const std::string& text, std::chrono::milliseconds bound) {
        const auto until = std::chrono::steady_clock::now() + bound;
        while (Out().find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() > until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }

    void Signal(int sig) {
        if (m_pid > 0) ::kill(m_pid, sig);
    }

    // waitpid is retried when a signal interrupts it. m_pid is cleared afterwards, so a second
    // Wait or the destructor does not wait again. A child ended by a signal gives status -1.
    ProcessResult Wait() {
        ProcessResult r;
        if (m_pid > 0) {
            int st = 0;
            while (::waitpid(m_pid, &st, 0) < 0 && errno == EINTR) {
            }
            m_pid = -1;
            r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
        }
        r.out = Out();
        r.err = Err();
        return r;
    }

  private:
    // A function-local static shared by every ChildProcess in the test process. It keeps file
    // names apart within one folder.
    static int& Counter() {
        static int n = 0;
        return n;
    }
    std::filesystem::path m_out, m_err;
    pid_t m_pid = -1;
};

// Returns a default ProcessResult (status -1, empty output) when the program could not be started.
inline ProcessResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                                const std::filesystem::path& dir) {
    ChildProcess p(program, args, dir);
    if (!p.Started()) return {};
    return p.Wait();
}

} // namespace fenno::test
