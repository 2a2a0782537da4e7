/*
 * Stores device-and-inode keys with the path and birth time they were last seen at, as lines
 * appended to a log file in the runtime folder. findInSessionIndex reads the whole log without
 * locking and takes the last matching line. recordInSessionIndex appends one line while holding
 * the folder lock. When the file passes 1 MiB, recordInSessionIndex calls compact, still under
 * that lock, which keeps only the newest line of each recent key.
 */
#include "platform/sim/fs/session_index.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <filesystem>
#include <map>
#include <system_error>
#include <vector>

#include "platform/locations.h"
#include "platform/path.h"
#include "platform/sim/fs/percent_encoding.h"
#include "platform/sim/fs/posix.h"

namespace platform::sim::fs {
namespace {

// Past this size the log is rewritten with the most recent items only.
constexpr off_t kCompactionSize = off_t{1} << 20;
// Caps the compacted log at 4096 lines. The half-size byte cap in compact can stop it sooner.
constexpr std::size_t kItemsKept = 4096;

struct Entry {
    IdentityKey key;
    Sighting sighting;
};

// Called on every lookup and record, and errors are ignored. If the folder cannot be made, the
// open fails later: recording does nothing and lookups find nothing.
std::string runtimeFolder() {
    std::string folder = locations::runtimeRoot().string();
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    return folder;
}

std::string logIn(const std::string& folder) {
    return path::appendingComponent(folder, "file-references.log");
}

// Key {2049, 131} with birth 5 gives "2049.131 5 <encoded path>\n". The path comes last, so
// parseLine can take everything after the second space as the path.
std::string lineFor(const IdentityKey& key, const Sighting& sighting) {
    return std::to_string(key.first) + "." + std::to_string(key.second) + " " +
           std::to_string(sighting.birthNs) + " " + encodePath(sighting.path) + "\n";
}

template <typename Number>
bool parseNumber(std::string_view text, Number& out) {
    // Only text that is whole, non-empty and in range counts. "12x", "" and a value too big for
    // Number are all rejected.
    const auto result = std::from_chars(text.data(), text.data() + text.size(), out);
    return !text.empty() && result.ec == std::errc() && result.ptr == text.data() + text.size();
}

std::optional<Entry> parseLine(std::string_view line) {
    const std::size_t firstSpace = line.find(' ');
    const std::size_t secondSpace = line.find(' ', firstSpace + 1);
    // The dot must come before the first space. A line with no dot, or with only one space such as
    // "7.9 12", gets npos in one of these and is dropped.
    const std::size_t dot = line.find('.');
    if (secondSpace == std::string_view::npos || dot > firstSpace) {
        return std::nullopt;
    }
    Entry entry;
    if (!parseNumber(line.substr(0, dot), entry.key.first) ||
        !parseNumber(line.substr(dot + 1, firstSpace - dot - 1), entry.key.second) ||
        !parseNumber(line.substr(firstSpace + 1, secondSpace - firstSpace - 1),
                     entry.sighting.birthNs)) {
        return std::nullopt;
    }
    // Everything after the second space, decoded, is the path.
    entry.sighting.path = decodePercent(line.substr(secondSpace + 1));
    return entry;
}

// Every complete line of the log, oldest first.
std::vector<Entry> readLog(const std::string& file) {
    Data bytes;
    std::vector<Entry> entries;
    if (readWhole(file, bytes) != 0) {
        return entries;
    }
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find('\n', start);
        // A trailing fragment without a newline is skipped, so a half-written append is never read
        // as an entry.
        if (end == std::string_view::npos) {
            break;  // a line the writer did not finish
        }
        // A line that does not parse is dropped alone. The lines after it are still read.
        if (auto entry = parseLine(text.substr(start, end - start))) {
            entries.push_back(std::move(*entry));
        }
        start = end + 1;
    }
    return entries;
}

// Rewrites the log with the latest sighting of the most recently seen items, leaving it at
// most half the compaction size so that compactions stay rare.
void compact(const std::string& file) {
    const auto entries = readLog(file);
    std::map<IdentityKey, std::size_t> latest;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // Later lines overwrite earlier ones, so each key maps to the index of its newest line.
        latest[entries[i].key] = i;
    }
    std::vector<std::string> newestFirst;
    std::size_t bytes = 0;
    // Walks from newest to oldest and skips any line that is not its key's newest. It stops at
    // 4096 lines or before the line that would push the total past 524288 bytes.
    for (std::size_t i = entries.size(); i-- > 0 && newestFirst.size() < kItemsKept;) {
        if (latest[entries[i].key] != i) {
            continue;
        }
        std::string line = lineFor(entries[i].key, entries[i].sighting);
        bytes += line.size();
        if (bytes > static_cast<std::size_t>(kCompactionSize / 2)) {
            break;
        }
        newestFirst.push_back(std::move(line));
    }
    std::string text;
    text.reserve(bytes);
    // Reversed back to oldest first, so that readers, who let the last line win, still see the
    // newest sighting.
    for (auto it = newestFirst.rbegin(); it != newestFirst.rend(); ++it) {
        text += *it;
    }
    // Runs while recordInSessionIndex holds the folder lock, so no append can fall between this
    // read and the replacement. The new file is not flushed to disk.
    writeAtomically(file, text.data(), text.size(), {.flushToDisk = false});
}

}  // namespace

std::optional<Sighting> findInSessionIndex(const IdentityKey& key) {
    const auto entries = readLog(logIn(runtimeFolder()));
    // Scans from the end so that the newest sighting of the key is returned. Each lookup reads the
    // whole log.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        if (it->key == key) {
            return it->sighting;
        }
    }
    return std::nullopt;
}

void recordInSessionIndex(const IdentityKey& key, const Sighting& sighting) {
    const std::string folder = runtimeFolder();
    const std::string file = logIn(folder);
    const FolderLock lock(folder);
    // O_APPEND puts each line at the current end even when other processes append too. The whole
    // line goes out in a single write.
    const UniqueFd fd(::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600));
    if (!fd) {
        return;
    }
    const std::string line = lineFor(key, sighting);
    // On a failed or short write it returns without compacting.
    if (::write(fd.get(), line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
        return;
    }
    struct stat written {};
    // The size is taken after this append. Compaction starts once it exceeds 1048576 bytes.
    if (::fstat(fd.get(), &written) == 0 && written.st_size > kCompactionSize) {
        compact(file);
    }
}

}  // namespace platform::sim::fs
