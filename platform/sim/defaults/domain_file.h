#pragma once

// The file of one defaults domain and an in-memory copy of it that follows the disk: other
// processes replace the file by renaming a new one over it, so a changed identity, size or
// time means a reload. Not synchronised itself; its owner serialises calls.

#include <sys/types.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sim/defaults/domain_contents.h"
#include "platform/sim/value/unique_fd.h"
#include "platform/value.h"

namespace platform::sim {

struct FileStamp {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};
    friend bool operator==(const FileStamp& a, const FileStamp& b);
};

class DomainFile {
  public:
    explicit DomainFile(std::string domain) : domain_(std::move(domain)) {}

    std::filesystem::path path() const;

    // The contents as they are on disk now (the file re-read only when it changed): the value
    // of a key, read from the file when first asked for (nullptr when absent), its kind without
    // reading it, whether there is one, and every key and value.
    const Value* find(std::string_view key);
    Value::Type typeOf(std::string_view key);
    bool contains(std::string_view key);
    Dictionary snapshot();
    // Re-reads the file whatever its stamp says; false when it exists but cannot be read.
    bool reload();

    // Sets (or, for a null value, removes) one key in the file under the domain's lock, on top
    // of what is on disk at that moment. previous receives the value it replaced. False when
    // the file could not be written; nothing changes then.
    bool apply(std::string_view key, const Value& value, Value& previous);

    // Stores each entry of values whose key the file lacks, in one write under the domain's
    // lock; keys that hold any value are left alone. added receives the keys stored. False when
    // the file could not be written; nothing changes then.
    bool addMissing(const Dictionary& values, std::vector<std::string>& added);

    // Forgets everything cached, as if the object were new.
    void forget();

  private:
    // Malformed: the bytes were read but are not a dictionary property list. Unreadable: the
    // file could not be read at all (permissions, I/O), so nothing is known about its keys.
    enum class State { Missing, Loaded, Malformed, Unreadable };
    State load(const std::filesystem::path& path, std::string& failure);
    State loadAndReport(const std::filesystem::path& path);
    bool applyLocked(const std::filesystem::path& path, std::string_view key, const Value& value,
                     Value& previous);
    // Loads the file as it is now for a change, setting a malformed one aside; false when the
    // change cannot go ahead. what names the change in the log.
    bool loadForChange(const std::filesystem::path& path, std::string_view what);
    // Writes contents_; the keys named are those changed, which are then cached as the file
    // holds them.
    bool publish(const std::filesystem::path& path, const std::vector<std::string>& changedKeys);
    // The file was read and has not changed since: what it gave is in hand.
    bool isCurrent(const std::filesystem::path& path) const;
    // What is in hand is the file as it is now, read whole or found missing.
    bool heldAsOnDisk(const std::filesystem::path& path) const;
    // Whether the file in hand lacks the key (and value would be added), or any of values.
    bool lacks(const std::string& key, const Value& value);
    bool lacksAny(const Dictionary& values);
    // Re-reads the file when it changed since it was read.
    DomainContents& current();

    std::string domain_;
    std::filesystem::path loadedPath_;
    FileStamp stamp_;
    bool loaded_ = false;
    State state_ = State::Missing;
    // Keeps the loaded file's inode alive, so a new file can never reuse its number and look
    // unchanged.
    UniqueFd held_;
    DomainContents contents_;
};

}  // namespace platform::sim
