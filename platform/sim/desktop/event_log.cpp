/*
 * Keeps the records of posted events in events.log inside the session state folder, as a run of
 * length-prefixed frames. appendEventRecords opens the file for appending, writes all new frames
 * in one pass, and cuts the file back to its old size if the write fails. Once the file grows past
 * kTrimBytes, it reads the whole file and rewrites it atomically with only the latest
 * kEventRecordsKept records. readEventRecords decodes frames up to the first one that fails and
 * rewrites the file without the damaged tail. clearEventRecords deletes the file, and a missing
 * file reads as no records.
 */
#include "platform/sim/desktop/event_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <system_error>

#include "platform/log.h"
#include "platform/sim/value/atomic_file.h"
#include "platform/sim/value/property_list_codec.h"
#include "platform/sim/value/unique_fd.h"

namespace platform::sim {
namespace {

constexpr const char* kEventLogFile = "events.log";
// Past this size the file is cut back to the records kept: now and then, on the way of one event
// out of many hundreds.
constexpr off_t kTrimBytes = off_t{256} * 1024;
// A frame: its length as four bytes, most significant first, then the record as a binary
// property list.
constexpr std::size_t kLengthBytes = 4;

std::filesystem::path logFile(const std::filesystem::path& stateFolder) {
    return stateFolder / kEventLogFile;
}

// The length is written most significant byte first. For a 300-byte property list, shifts 24, 16,
// 8 and 0 give the bytes 0x00 0x00 0x01 0x2C, and the payload follows.
void appendFrame(Data& bytes, const EventRecord& record) {
    const Data frame = serializePropertyList(encodeEventRecord(record), PropertyListFormat::Binary);
    const auto length = static_cast<std::uint32_t>(frame.size());
    for (int shift = 24; shift >= 0; shift -= 8) {
        bytes.push_back(static_cast<std::uint8_t>(length >> shift));
    }
    bytes.insert(bytes.end(), frame.begin(), frame.end());
}

Data framesOf(const std::vector<EventRecord>& records) {
    Data bytes;
    for (const auto& record : records) {
        appendFrame(bytes, record);
    }
    return bytes;
}

// records holds the frames decoded in file order. damaged is set when decoding stopped before the
// end of the bytes.
struct Frames {
    std::vector<EventRecord> records;
    bool damaged = false;
};

// Needs at <= bytes.size(), which decodeFrames ensures, so the subtractions cannot wrap. On
// success at moves past the whole frame. On failure it may already have moved past the header, but
// callers stop at the first failure.
std::optional<EventRecord> frameAt(const Data& bytes, std::size_t& at) {
    if (bytes.size() - at < kLengthBytes) {
        return std::nullopt;
    }
    std::size_t length = 0;
    for (std::size_t i = 0; i < kLengthBytes; ++i) {
        length = (length << 8U) | bytes[at + i];
    }
    at += kLengthBytes;
    // A zero length, or a length that runs past the end of the bytes (as a cut-off last frame
    // does), counts as damage.
    if (length == 0 || length > bytes.size() - at) {
        return std::nullopt;
    }
    std::string failure;
    auto value = decodePropertyList(bytes.data() + at, length, failure);
    // The payload must parse as a dictionary. The text of a parse failure is not used.
    if (!value || !value->isDictionary()) {
        return std::nullopt;
    }
    at += length;
    return decodeEventRecord(*value);
}

// The latest records; the frames up to the first damaged one.
Frames decodeFrames(const Data& bytes) {
    Frames frames;
    std::size_t at = 0;
    // Decoding stops at the first bad frame, so any valid frames after it are dropped too.
    while (at < bytes.size()) {
        auto record = frameAt(bytes, at);
        if (!record) {
            frames.damaged = true;
            break;
        }
        frames.records.push_back(std::move(*record));
    }
    auto& records = frames.records;
    // Keeps only the newest records. With 300 decoded and 256 kept, the first 44 are erased.
    if (records.size() > kEventRecordsKept) {
        records.erase(records.begin(), records.end() - kEventRecordsKept);
    }
    return frames;
}

// The file is replaced as a whole. A failed write is only logged, and the old file stays.
void rewrite(const std::filesystem::path& file, const std::vector<EventRecord>& records) {
    std::string failure;
    if (!writeFileAtomically(file, framesOf(records), failure, nullptr, Durability::SessionOnly)) {
        log::error("desktop session: cannot write {}: {}", file.string(), failure);
    }
}

// write may take fewer bytes than asked, so the loop continues from where the last call ended.
// EINTR is retried. Zero or any other error returns false and leaves errno for the caller's
// strerror.
bool writeAll(int fd, const Data& bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t done = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (done < 0 && errno == EINTR) {
            continue;
        }
        if (done <= 0) {
            return false;
        }
        written += static_cast<std::size_t>(done);
    }
    return true;
}

}  // namespace

void appendEventRecords(const std::filesystem::path& stateFolder,
                        const std::vector<EventRecord>& records) {
    // With nothing to record, the file is neither created nor touched.
    if (records.empty()) {
        return;
    }
    const auto file = logFile(stateFolder);
    // O_APPEND puts each write at the current end of the file. A newly created file gets mode
    // 0600.
    const UniqueFd fd(::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600));
    // The size before writing is kept so that a failed write can be truncated back to it.
    struct stat before {};
    if (!fd || ::fstat(fd.get(), &before) != 0) {
        log::error("desktop session: cannot record events in {}: {}", file.string(),
                   std::strerror(errno));
        return;
    }
    if (!writeAll(fd.get(), framesOf(records))) {
        log::error("desktop session: cannot record events in {}: {}", file.string(),
                   std::strerror(errno));
        // A part of a frame would hide every record after it.
        if (::ftruncate(fd.get(), before.st_size) != 0) {
            log::error("desktop session: cannot take back a part of a record in {}", file.string());
        }
        return;
    }
    struct stat after {};
    // Past the trim size, the file is read whole and rewritten with the latest records. Because
    // decodeFrames also stops at damage, this drops any damaged tail. If the read fails, the file
    // stays large and trimming is tried again on the next append.
    if (::fstat(fd.get(), &after) == 0 && after.st_size > kTrimBytes) {
        std::string failure;
        if (auto bytes = readWholeFile(file, failure)) {
            rewrite(file, decodeFrames(*bytes).records);
        }
    }
}

std::vector<EventRecord> readEventRecords(const std::filesystem::path& stateFolder) {
    const auto file = logFile(stateFolder);
    std::string failure;
    auto bytes = readWholeFile(file, failure);
    // Any read failure, not only a missing file, yields no records.
    if (!bytes) {
        return {};  // no event posted yet
    }
    auto frames = decodeFrames(*bytes);
    if (frames.damaged) {
        log::error("desktop session: {} is damaged; the records from the damage on are dropped",
                   file.string());
        // The rewrite keeps only the records before the damage, already cut to kEventRecordsKept,
        // so the next read finds no damage.
        rewrite(file, frames.records);
    }
    return std::move(frames.records);
}

void clearEventRecords(const std::filesystem::path& stateFolder) {
    std::error_code ignored;
    // A missing file is not an error, so the error code is ignored.
    std::filesystem::remove(logFile(stateFolder), ignored);
}

}  // namespace platform::sim
