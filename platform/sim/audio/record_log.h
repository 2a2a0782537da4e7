#pragma once

// Append-only logs of timestamped text records that several processes of a session write at
// once (the sound log, the spoken-text log of the speech tool). One record is one line, written
// with a single append so that lines of different processes never interleave; tabs, line breaks
// and backslashes in the text are escaped.

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace platform::sim {

struct LogRecord {
    std::chrono::system_clock::time_point time;
    long processId = 0;
    std::string text;
};

// Creates the log's folder when needed. False when the line could not be written.
bool appendRecord(const std::filesystem::path& log, const LogRecord& record);

// Every complete record in order; a missing log gives none, a malformed line is skipped.
std::vector<LogRecord> readRecords(const std::filesystem::path& log);

// The record for text made now by this process.
LogRecord recordNow(std::string text);

}  // namespace platform::sim
