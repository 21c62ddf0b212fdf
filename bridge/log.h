// Levelled log lines for the bridge: one line per call, whole even when threads log at once.
#pragma once

#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace fenno::bridge {

enum class LogLevel { Debug, Info, Warning, Error };

std::optional<LogLevel> ParseLogLevel(std::string_view name);
const char* LogLevelName(LogLevel level);

class Logger {
  public:
    // journalPrefix: start lines with "<N>" so that journald files them at the right priority
    // (set when stderr goes to the journal).
    explicit Logger(std::ostream& out, LogLevel min = LogLevel::Info, bool journalPrefix = false)
        : m_out(out), m_min(min), m_journal(journalPrefix) {}

    bool Enabled(LogLevel level) const { return level >= m_min; }
    void Log(LogLevel level, std::string_view source, std::string_view text);

    void Debug(std::string_view source, std::string_view text) {
        Log(LogLevel::Debug, source, text);
    }
    void Info(std::string_view source, std::string_view text) { Log(LogLevel::Info, source, text); }
    void Warning(std::string_view source, std::string_view text) {
        Log(LogLevel::Warning, source, text);
    }
    void Error(std::string_view source, std::string_view text) {
        Log(LogLevel::Error, source, text);
    }

  private:
    std::mutex m_mutex;
    std::ostream& m_out;
    const LogLevel m_min;
    const bool m_journal;
};

} // namespace fenno::bridge
