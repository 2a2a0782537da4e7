/*
 * Writes the process's log lines. write bounds the message, keeps it for any live Capture and
 * drops debug lines unless they are asked for. Under one mutex it then formats the line, appends
 * it to the log file and sends warnings and errors to the journal. The line goes to standard
 * error, or, while a terminal holder is set, warnings and errors go to that holder. holdTerminal
 * and releaseTerminal pair through a token, and Capture objects nest and share one list.
 */
#include "platform/log.h"

#include <fmt/chrono.h>
#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <mutex>

#include "log_file.h"
#include "log_journal.h"
#include "platform/locations.h"

namespace platform::log {
namespace {

struct LogState {
    std::mutex mutex;
    std::string programName = "menuvia";
    detail::LogFile file{kMaxFileBytes};
    // While set, it takes the place of standard error for warnings and errors.
    std::function<void(const std::string&)> terminalHolder;
    // Raised by each hold, so only the latest hold's token releases the holder.
    std::uint64_t holdToken = 0;
    int captureDepth = 0;
    std::vector<std::string> captured;
};

// Never destroyed: threads that are still running while the process ends (a block of a global
// queue, a reader of the bus) may write a line after static objects have gone.
LogState& state() {
    static auto* instance = new LogState;
    return *instance;
}

std::string_view levelName(Level level) {
    switch (level) {
        case Level::Debug:
            return "debug";
        case Level::Info:
            return "info";
        case Level::Warning:
            return "warning";
        case Level::Error:
            return "error";
    }
    return "info";
}

bool debugEnabled() {
    const char* value = std::getenv("MENUVIA_LOG_DEBUG");
    // Read on every call, so a changed variable counts from the next line; empty or "0" turns
    // debug lines off.
    return value != nullptr && *value != '\0' && *value != '0';
}

// Worked out on every write, so a new program name or a changed MENUVIA_LOG_FILE moves the log,
// and LogFile reopens at the new path.
std::filesystem::path filePathFor(const std::string& program) {
    if (const char* file = std::getenv("MENUVIA_LOG_FILE"); file != nullptr && *file != '\0') {
        return file;
    }
    return locations::stateRoot() / (program + ".log");
}

// "2026-01-31 12:00:00.123 MenuviaPro[42] warning: message", ending in a line break.
std::string formattedLine(Level level, const std::string& program, std::string_view message) {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    // The part of the current second: 1234567 ms since the epoch gives 567.
    const auto milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000;
    std::tm local{};
    ::localtime_r(&seconds, &local);
    return fmt::format("{:%Y-%m-%d %H:%M:%S}.{:03d} {}[{}] {}: {}\n", local, milliseconds, program,
                       ::getpid(), levelName(level), message);
}

void writeStandardError(std::string_view line) {
    while (!line.empty()) {
        const ssize_t written = ::write(STDERR_FILENO, line.data(), line.size());
        // An error or a zero-byte write gives up on the rest of the line, without retrying.
        if (written <= 0) {
            return;
        }
        line.remove_prefix(static_cast<std::size_t>(written));
    }
}

// The message, or its first kMaxLineBytes cut before a UTF-8 continuation byte, with a note of
// how many bytes were left out.
std::string boundedLine(std::string_view message) {
    if (message.size() <= kMaxLineBytes) {
        return std::string(message);
    }
    std::size_t kept = kMaxLineBytes;
    // message[kept] is the first byte left out; while it continues a character, the cut moves back
    // so that no character is split.
    while (kept > 0 && (static_cast<unsigned char>(message[kept]) & 0xC0) == 0x80) {
        --kept;
    }
    return fmt::format("{} … ({} more bytes)", message.substr(0, kept), message.size() - kept);
}

}  // namespace

void setProgramName(std::string_view name) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.programName = std::string(name);
}

std::filesystem::path filePath() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return filePathFor(s.programName);
}

std::uint64_t holdTerminal(std::function<void(const std::string& line)> show) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.terminalHolder = std::move(show);
    return ++s.holdToken;
}

void releaseTerminal(std::uint64_t token) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    if (token == s.holdToken) {
        s.terminalHolder = nullptr;
    }
}

bool debugWanted() {
    // Also true while a Capture is alive, so debug messages are built for it even when they are
    // not printed.
    if (debugEnabled()) {
        return true;
    }
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return s.captureDepth > 0;
}

void write(Level level, std::string_view text) {
    const std::string message = boundedLine(text);
    std::function<void(const std::string&)> holder;
    std::string line;
    {
        auto& s = state();
        std::lock_guard lock(s.mutex);
        // Taken before the debug filter and without the time stamp, so a Capture also sees debug
        // messages that go nowhere else.
        if (s.captureDepth > 0) {
            s.captured.emplace_back(message);
        }
        if (level == Level::Debug && !debugEnabled()) {
            return;
        }
        line = formattedLine(level, s.programName, message);
        // File and journal are written under the lock, so lines from different threads reach them
        // in order.
        s.file.append(filePathFor(s.programName), line);
        if (level >= Level::Warning) {
            detail::sendToJournal(level == Level::Error ? 3 : 4, s.programName, message);
        }
        if (!s.terminalHolder) {
            writeStandardError(line);
            return;
        }
        // With a holder set, debug and info lines go only to the file.
        if (level < Level::Warning) {
            return;
        }
        // A copy, so that releaseTerminal on another thread cannot drop the holder while it runs.
        holder = s.terminalHolder;
    }
    // Outside the lock: the holder prints when its thread gets to it.
    holder(line);
}

Capture::Capture() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    // Only the outermost Capture clears the list; a nested one also sees the lines its outer
    // Capture gathered.
    if (s.captureDepth++ == 0) {
        s.captured.clear();
    }
}

Capture::~Capture() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    --s.captureDepth;
}

std::vector<std::string> Capture::lines() const {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return s.captured;
}

bool Capture::contains(std::string_view text) const {
    const auto all = lines();
    return std::any_of(all.begin(), all.end(), [text](const std::string& line) {
        return line.find(text) != std::string::npos;
    });
}

std::size_t Capture::count() const {
    return lines().size();
}

}  // namespace platform::log
