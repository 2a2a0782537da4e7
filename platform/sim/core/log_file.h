#pragma once

// One program's log file, shared with the other processes of the program: lines are appended
// whole (one write to a file opened for appending), and a file that would grow past its cap is
// renamed to "<file>.1" and begun afresh, under a lock file beside it so that only one of the
// processes rotates. Not synchronised: the log's own lock guards it.

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace platform::log::detail {

class LogFile {
  public:
    explicit LogFile(std::uintmax_t capBytes) : cap_(capBytes) {}
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    // Appends line (ending in a line break) to the file at path, making its folder when needed.
    // A file that cannot be written leaves the line out; the next line tries again.
    void append(const std::filesystem::path& path, std::string_view line);

  private:
    bool openAt(const std::filesystem::path& path);
    void close();
    // Another process renamed the file away (it rotated): the name leads to a new one.
    bool renamedAway() const;
    void rotateFor(std::size_t incoming);
    std::uintmax_t size() const;

    std::uintmax_t cap_;
    std::filesystem::path path_;
    int fd_ = -1;
};

}  // namespace platform::log::detail
