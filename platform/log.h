#pragma once

// The system log. Lines go to standard error (and to $MENUVIA_LOG_FILE when set) with the
// program's name; tests can capture them.

#include <fmt/format.h>

#include <cstddef>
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

// Names the program in every line ("MenuviaPro", "MenuviaService", a tool's name).
void setProgramName(std::string_view name);

template <typename... Args>
void debug(fmt::format_string<Args...> format, Args&&... args) {
    write(Level::Debug, fmt::format(format, std::forward<Args>(args)...));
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
