/*
 * Maps level names to LogLevel and writes Logger's lines as optional journal prefix, level name,
 * optional "[source]" and text. Each line is built in full before the mutex is taken, then written
 * and flushed under it.
 */
#include "bridge/log.h"

#include <array>

namespace fenno::bridge {

namespace {
struct LevelName {
    LogLevel level;
    const char* name;
    const char* journal; // sd-daemon priority prefix
};
// LogLevelName and Log index this table by LogLevel's integer value, so its order must follow the
// enum.
constexpr std::array<LevelName, 4> kLevels{{
    {LogLevel::Debug, "debug", "<7>"},
    {LogLevel::Info, "info", "<6>"},
    {LogLevel::Warning, "warning", "<4>"},
    {LogLevel::Error, "error", "<3>"},
}};
} // namespace

// Matching is exact and case-sensitive: "Info" gives nullopt.
std::optional<LogLevel> ParseLogLevel(std::string_view name) {
    for (const LevelName& l : kLevels)
        if (name == l.name) return l.level;
    return std::nullopt;
}

const char* LogLevelName(LogLevel level) {
    return kLevels[size_t(level)].name;
}

void Logger::Log(LogLevel level, std::string_view source, std::string_view text) {
    if (!Enabled(level)) return;
    const LevelName& l = kLevels[size_t(level)];
    std::string line;
    if (m_journal) line += l.journal;
    line += l.name;
    line += ": ";
    if (!source.empty()) {
        line += '[';
        line += source;
        line += "] ";
    }
    line += text;
    line += '\n';
    std::lock_guard lock(m_mutex);
    m_out << line << std::flush;
}

} // namespace fenno::bridge
