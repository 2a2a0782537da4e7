#pragma once

// The decoded form of the session's files (its state, its pasteboards) as this process last read
// or wrote them. Every transaction and every pasteboard read reads its file again, but decoding
// a property list costs far more than reading it: when the bytes are the ones decoded last time,
// the decoded form is reused. Only identical bytes count, so a change by any other process, or
// by hand, is always seen.

#include <cstddef>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

#include "platform/value.h"

namespace platform::sim {

template <typename Decoded>
class DecodedFileCache {
  public:
    // What bytes, read from file, decode to; nothing when they are not the ones remembered.
    std::optional<Decoded> lookup(const std::filesystem::path& file, const Data& bytes) const {
        const std::lock_guard lock(mutex_);
        const auto entry = entries_.find(file);
        if (entry == entries_.end() || entry->second.bytes != bytes) {
            return std::nullopt;
        }
        return entry->second.decoded;
    }

    void remember(const std::filesystem::path& file, Data bytes, Decoded decoded) {
        const std::lock_guard lock(mutex_);
        // Tests and tools switch sessions often; a handful of files is all one session uses.
        if (entries_.size() >= kFilesKept && entries_.find(file) == entries_.end()) {
            entries_.clear();
        }
        entries_.insert_or_assign(file, Entry{std::move(bytes), std::move(decoded)});
    }

  private:
    static constexpr std::size_t kFilesKept = 16;

    struct Entry {
        Data bytes;
        Decoded decoded;
    };

    mutable std::mutex mutex_;
    std::map<std::filesystem::path, Entry> entries_;
};

}  // namespace platform::sim
