#include "platform/log.h"

#include <fmt/format.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <mutex>

namespace platform::log {
namespace {

struct LogState {
    std::mutex mutex;
    std::shared_ptr<spdlog::logger> logger;
    std::string programName = "menuvia";
    int captureDepth = 0;
    std::vector<std::string> captured;
};

// Never destroyed: threads that are still running while the process ends (a block of a global
// queue, a reader of the bus) may write a line after static objects have gone.
LogState& state() {
    static auto* instance = new LogState;
    return *instance;
}

std::shared_ptr<spdlog::logger> makeLogger(const std::string& name) {
    std::vector<spdlog::sink_ptr> sinks;
    sinks.push_back(std::make_shared<spdlog::sinks::stderr_sink_mt>());
    if (const char* file = std::getenv("MENUVIA_LOG_FILE"); file != nullptr && *file != '\0') {
        try {
            sinks.push_back(std::make_shared<spdlog::sinks::basic_file_sink_mt>(file));
        } catch (const spdlog::spdlog_ex&) {
            // An unusable log file leaves standard error as the only sink.
        }
    }
    auto logger = std::make_shared<spdlog::logger>(name, sinks.begin(), sinks.end());
    logger->set_pattern("%Y-%m-%d %H:%M:%S.%e %n[%P] %^%l%$: %v");
    logger->set_level(spdlog::level::debug);
    logger->flush_on(spdlog::level::debug);
    return logger;
}

spdlog::level::level_enum toSpdlog(Level level) {
    switch (level) {
        case Level::Debug:
            return spdlog::level::debug;
        case Level::Info:
            return spdlog::level::info;
        case Level::Warning:
            return spdlog::level::warn;
        case Level::Error:
            return spdlog::level::err;
    }
    return spdlog::level::info;
}

bool debugEnabled() {
    const char* value = std::getenv("MENUVIA_LOG_DEBUG");
    return value != nullptr && *value != '\0' && *value != '0';
}

// The message, or its first kMaxLineBytes cut before a UTF-8 continuation byte, with a note of
// how many bytes were left out.
std::string boundedLine(std::string_view message) {
    if (message.size() <= kMaxLineBytes) {
        return std::string(message);
    }
    std::size_t kept = kMaxLineBytes;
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
    s.logger.reset();
}

void write(Level level, std::string_view text) {
    const std::string message = boundedLine(text);
    auto& s = state();
    std::lock_guard lock(s.mutex);
    if (s.captureDepth > 0) {
        s.captured.emplace_back(message);
    }
    if (level == Level::Debug && !debugEnabled()) {
        return;
    }
    if (!s.logger) {
        s.logger = makeLogger(s.programName);
    }
    s.logger->log(toSpdlog(level), "{}", message);
}

Capture::Capture() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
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
