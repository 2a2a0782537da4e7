#pragma once

// The system log. Every line names the program and goes to the program's log file,
// $XDG_STATE_HOME/menuvia/<program>.log (or $MENUVIA_LOG_FILE when set: tests gather every
// program's lines in one file), and to standard error. A file that would grow past
// kMaxFileBytes is renamed to <file>.1 (replacing the one before) and started afresh; processes
// of the same program share the file, each line written whole. Warnings and errors also go to the
// journal when one runs (its socket, /run/systemd/journal/socket, or $MENUVIA_JOURNAL_SOCKET).
// Tests can capture the lines.

#include <fmt/format.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::log {

enum class Level { Debug, Info, Warning, Error };

// A message longer than kMaxLineBytes is cut there (at a character boundary) and says how much
// was left out, so text from outside cannot swell the log.
inline constexpr std::size_t kMaxLineBytes = 4096;
void write(Level level, std::string_view message);

// Names the program in every line ("MenuviaPro", "MenuviaService", a tool's name) and its file.
void setProgramName(std::string_view name);

inline constexpr std::uintmax_t kMaxFileBytes = 1024 * 1024;
// The file this program's lines go to now.
std::filesystem::path filePath();

// While someone holds the terminal (the terminal agent, whose prompts wait on it), lines below
// Warning go to the file only and warnings and errors are handed to show, whole lines ending in a
// line break, instead of being written to standard error. show may be called on any thread and
// must not write to the log. Returns a token for releaseTerminal.
std::uint64_t holdTerminal(std::function<void(const std::string& line)> show);
// Gives the terminal back, when token is the hold in effect.
void releaseTerminal(std::uint64_t token);

// Whether a Debug line would go anywhere (the file when debug lines are asked for, a capture):
// routine misses are logged at that level, and formatting the line costs more than asking.
bool debugWanted();

template <typename... Args>
void debug(fmt::format_string<Args...> format, Args&&... args) {
    if (debugWanted()) {
        write(Level::Debug, fmt::format(format, std::forward<Args>(args)...));
    }
}
template <typename... Args>
void info(fmt::format_string<Args...> format, Args&&... args) {
    write(Level::Info, fmt::format(format, std::forward<Args>(args)...));
}
template <typename... Args>
void warning(fmt::format_string<Args...> format, Args&&... args) {
    write(Level::Warning, fmt::format(format, std::forward<Args>(args)...));
}
template <typename... Args>
void error(fmt::format_string<Args...> format, Args&&... args) {
    write(Level::Error, fmt::format(format, std::forward<Args>(args)...));
}

// Collects every line written while it lives (in addition to the normal output).
class Capture {
  public:
    Capture();
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    std::vector<std::string> lines() const;
    bool contains(std::string_view text) const;  // some line contains text
    std::size_t count() const;
};

}  // namespace platform::log
