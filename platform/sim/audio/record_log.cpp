/*
 * Writes and reads the lines of a record log: a UTC time with microseconds, the process id, then
 * the escaped text, separated by tabs. escape and unescape undo each other, so any text, tabs and
 * line breaks included, fits on one line and comes back unchanged. formatTime and parseTime do the
 * same for times. appendRecord builds the whole line before its single write. readRecords parses
 * each line with parseLine and drops lines it cannot read, as well as an unfinished last line.
 */
#include "platform/sim/audio/record_log.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <optional>
#include <string_view>
#include <system_error>

namespace platform::sim {
namespace {

using Clock = std::chrono::system_clock;

std::string escape(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '\\':
                escaped += "\\\\";
                break;
            case '\n':
                escaped += "\\n";
                break;
            case '\r':
                escaped += "\\r";
                break;
            case '\t':
                escaped += "\\t";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

// Refuses a backslash at the very end or before any character escape never produces, so a damaged
// line is skipped rather than misread.
std::optional<std::string> unescape(std::string_view text) {
    std::string plain;
    plain.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            plain += text[i];
            continue;
        }
        if (++i == text.size()) {
            return std::nullopt;
        }
        switch (text[i]) {
            case '\\':
                plain += '\\';
                break;
            case 'n':
                plain += '\n';
                break;
            case 'r':
                plain += '\r';
                break;
            case 't':
                plain += '\t';
                break;
            default:
                return std::nullopt;
        }
    }
    return plain;
}

// UTC with microseconds: 2024-05-01T12:00:00.123456Z
std::string formatTime(Clock::time_point time) {
    auto micros = std::chrono::duration_cast<std::chrono::microseconds>(time.time_since_epoch());
    // floor rather than truncation, so for a time before the epoch the remainder still falls
    // between 0 and 999999 microseconds and is never negative.
    auto seconds = std::chrono::floor<std::chrono::seconds>(micros);
    std::time_t whole = static_cast<std::time_t>(seconds.count());
    std::tm utc{};
    ::gmtime_r(&whole, &utc);
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:06}Z", utc.tm_year + 1900,
                       utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                       (micros - seconds).count());
}

std::optional<Clock::time_point> parseTime(const std::string& text) {
    std::tm utc{};
    long micros = 0;
    int consumed = 0;
    // %n stores how many characters were consumed without counting toward the result, hence 7.
    // Comparing it with the length refuses anything after the Z.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d.%6ldZ%n", &utc.tm_year, &utc.tm_mon,
                    &utc.tm_mday, &utc.tm_hour, &utc.tm_min, &utc.tm_sec, &micros,
                    &consumed) != 7 ||
        static_cast<std::size_t>(consumed) != text.size()) {
        return std::nullopt;
    }
    // tm counts years from 1900 and months from 0; timegm reads the fields as UTC, where mktime
    // would use local time.
    utc.tm_year -= 1900;
    utc.tm_mon -= 1;
    auto seconds = std::chrono::seconds(::timegm(&utc));
    return Clock::time_point(
        std::chrono::duration_cast<Clock::duration>(seconds + std::chrono::microseconds(micros)));
}

std::optional<LogRecord> parseLine(std::string_view line) {
    auto firstTab = line.find('\t');
    // The text is everything after the second tab. escape has already turned its own tabs into
    // escapes, so only the first two tabs split fields.
    auto secondTab = firstTab == std::string_view::npos ? firstTab : line.find('\t', firstTab + 1);
    if (secondTab == std::string_view::npos) {
        return std::nullopt;
    }
    auto time = parseTime(std::string(line.substr(0, firstTab)));
    auto text = unescape(line.substr(secondTab + 1));
    long processId = 0;
    auto pidText = std::string(line.substr(firstTab + 1, secondTab - firstTab - 1));
    int consumed = 0;
    // The process id must fill its whole field. For "12a", sscanf reads 12 but consumes 2 of 3
    // characters, so the line is refused.
    if (!time || !text || std::sscanf(pidText.c_str(), "%ld%n", &processId, &consumed) != 1 ||
        static_cast<std::size_t>(consumed) != pidText.size()) {
        return std::nullopt;
    }
    return LogRecord{*time, processId, std::move(*text)};
}

}  // namespace

bool appendRecord(const std::filesystem::path& log, const LogRecord& record) {
    std::error_code ignored;
    // Failure is ignored here: if the folder still does not exist, open fails below and the call
    // returns false.
    std::filesystem::create_directories(log.parent_path(), ignored);
    std::string line = formatTime(record.time) + '\t' + std::to_string(record.processId) + '\t' +
                       escape(record.text) + '\n';
    // The log is created with mode 0600, so only its owner can read it.
    int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    // One append-mode write per record, so records of different processes never interleave.
    bool written = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    // The descriptor is closed even when the write fell short; the result is true only when both
    // the write and the close succeeded.
    return ::close(fd) == 0 && written;
}

std::vector<LogRecord> readRecords(const std::filesystem::path& log) {
    std::vector<LogRecord> records;
    std::ifstream in(log, std::ios::binary);
    std::string line;
    // A last line without its line break is still being written by its process.
    while (std::getline(in, line) && !in.eof()) {
        if (auto record = parseLine(line)) {
            records.push_back(std::move(*record));
        }
    }
    return records;
}

LogRecord recordNow(std::string text) {
    return LogRecord{Clock::now(), static_cast<long>(::getpid()), std::move(text)};
}

}  // namespace platform::sim
