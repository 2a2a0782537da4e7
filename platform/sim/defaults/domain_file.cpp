#include "platform/sim/defaults/domain_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <system_error>

#include "platform/locations.h"
#include "platform/log.h"
#include "platform/sim/defaults/file_lock.h"
#include "platform/sim/value/atomic_file.h"
#include "platform/sim/value/file_bytes.h"
#include "platform/sim/value/property_list_codec.h"
#include "platform/sim/value/temporary_sibling.h"

namespace platform::sim {
namespace {

FileStamp stampOf(const struct stat& status) {
    FileStamp stamp;
    stamp.exists = true;
    stamp.device = status.st_dev;
    stamp.inode = status.st_ino;
    stamp.size = status.st_size;
    stamp.modified = status.st_mtim;
    stamp.changed = status.st_ctim;
    return stamp;
}

FileStamp stampAt(const std::filesystem::path& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 ? stampOf(status) : FileStamp{};
}

bool sameTime(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

std::filesystem::path withSuffix(const std::filesystem::path& path, const char* suffix) {
    return std::filesystem::path(path.string() + suffix);
}

// Replacing a malformed file would destroy whatever is still recoverable in it, so it moves to
// <name>.corrupt first.
bool setAside(const std::filesystem::path& path, const std::string& failure) {
    const auto aside = withSuffix(path, ".corrupt");
    std::error_code error;
    std::filesystem::rename(path, aside, error);
    if (error) {
        log::error("preferences {}: {}; cannot keep it aside: {}", path.string(), failure,
                   error.message());
        return false;
    }
    log::warning("preferences {}: {}; kept aside as {} and started anew", path.string(), failure,
                 aside.string());
    return true;
}

// A value as a file gives it back: written as a property list of its own and read again.
Value asStored(const Value& value) {
    const Data bytes = serializePropertyList(value, PropertyListFormat::Xml);
    std::string failure;
    auto read = decodePropertyList(bytes.data(), bytes.size(), failure);
    return read ? std::move(*read) : Value();
}

}  // namespace

bool operator==(const FileStamp& a, const FileStamp& b) {
    return a.exists == b.exists && a.device == b.device && a.inode == b.inode && a.size == b.size &&
           sameTime(a.modified, b.modified) && sameTime(a.changed, b.changed);
}

std::filesystem::path DomainFile::path() const {
    return locations::preferencesFolder() / (domain_ + ".plist");
}

bool DomainFile::isCurrent(const std::filesystem::path& path) const {
    // The loaded file is held open, so a new file can never take its inode and look unchanged.
    return loaded_ && path == loadedPath_ && stampAt(path) == stamp_;
}

DomainContents& DomainFile::current() {
    const std::filesystem::path now = path();
    if (!isCurrent(now)) {
        loadAndReport(now);
    }
    return contents_;
}

const Value* DomainFile::find(std::string_view key) {
    return current().find(key);
}

Value::Type DomainFile::typeOf(std::string_view key) {
    return current().typeOf(key);
}

bool DomainFile::contains(std::string_view key) {
    return current().contains(key);
}

Dictionary DomainFile::snapshot() {
    return current().all();
}

bool DomainFile::reload() {
    const std::filesystem::path now = path();
    if (isCurrent(now)) {
        return state_ != State::Unreadable;
    }
    return loadAndReport(now) != State::Unreadable;
}

void DomainFile::forget() {
    loaded_ = false;
    loadedPath_.clear();
    stamp_ = {};
    held_.reset();
    contents_.clear();
}

DomainFile::State DomainFile::load(const std::filesystem::path& path, std::string& failure) {
    forget();
    loaded_ = true;
    loadedPath_ = path;
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd) {
        const int error = errno;
        stamp_ = stampAt(path);
        if (error == ENOENT) {
            return State::Missing;
        }
        failure = "cannot open: " + std::system_category().message(error);
        return State::Unreadable;
    }
    struct stat status {};
    if (::fstat(fd.get(), &status) == 0) {
        stamp_ = stampOf(status);
    }
    auto bytes = FileBytes::read(fd.get(), failure);
    held_ = std::move(fd);
    if (!bytes) {
        return State::Unreadable;
    }
    if (!contents_.load(std::move(*bytes), failure)) {
        contents_.clear();
        return State::Malformed;
    }
    return State::Loaded;
}

DomainFile::State DomainFile::loadAndReport(const std::filesystem::path& path) {
    std::string failure;
    const State state = load(path, failure);
    state_ = state;
    if (state == State::Malformed || state == State::Unreadable) {
        log::warning("preferences {}: {}; its keys read as absent", path.string(), failure);
    }
    return state;
}

bool DomainFile::heldAsOnDisk(const std::filesystem::path& path) const {
    return isCurrent(path) && (state_ == State::Loaded || state_ == State::Missing);
}

bool DomainFile::apply(std::string_view key, const Value& value, Value& previous) {
    const std::filesystem::path now = path();
    // A change to what the file already holds would be found to change nothing under the lock
    // too: such a change (most of those a program makes as it starts) takes neither the lock
    // nor a second look at the file.
    if (heldAsOnDisk(now)) {
        const Value* found = contents_.find(key);
        if (found == nullptr ? value.isNull() : *found == value) {
            previous = value;
            return true;
        }
    }
    std::error_code ignored;
    std::filesystem::create_directories(now.parent_path(), ignored);
    const FileLock lock(withSuffix(now, ".lock"));
    if (!lock.locked()) {
        log::error("cannot change \"{}\" in {}: {}", key, now.string(), lock.failure());
        return false;
    }
    return applyLocked(now, key, value, previous);
}

bool DomainFile::applyLocked(const std::filesystem::path& path, std::string_view key,
                             const Value& value, Value& previous) {
    if (!loadForChange(path, key)) {
        return false;
    }
    const Value* found = contents_.find(key);
    previous = found == nullptr ? Value() : *found;
    if (previous == value) {
        return true;
    }
    Dictionary& entries = contents_.all();
    if (value.isNull()) {
        entries.erase(entries.find(key));
    } else {
        entries.insert_or_assign(std::string(key), value);
    }
    if (!publish(path, {std::string(key)})) {
        std::string failure;
        state_ = load(path, failure);
        return false;
    }
    return true;
}

bool DomainFile::loadForChange(const std::filesystem::path& path, std::string_view what) {
    // Another process may have written since the last read: start from the disk as it is now,
    // so only what this process changes changes. A file unchanged since it was read is in hand.
    if (isCurrent(path) && (state_ == State::Loaded || state_ == State::Missing)) {
        return true;
    }
    std::string failure;
    state_ = load(path, failure);
    switch (state_) {
        case State::Unreadable:
            log::error("cannot change \"{}\" in {}: {}", what, path.string(), failure);
            return false;
        case State::Malformed:
            return setAside(path, failure);
        case State::Missing:
        case State::Loaded:
            break;
    }
    return true;
}

bool DomainFile::addMissing(const Dictionary& values, std::vector<std::string>& added) {
    const std::filesystem::path now = path();
    if (heldAsOnDisk(now) && !lacksAny(values)) {
        return true;
    }
    std::error_code ignored;
    std::filesystem::create_directories(now.parent_path(), ignored);
    const FileLock lock(withSuffix(now, ".lock"));
    if (!lock.locked()) {
        log::error("cannot add missing keys to {}: {}", now.string(), lock.failure());
        return false;
    }
    if (!loadForChange(now, "missing keys")) {
        return false;
    }
    // Which keys are there is known without reading any value: a store that lacks nothing is
    // left unread.
    for (const auto& [key, value] : values) {
        if (lacks(key, value)) {
            added.push_back(key);
        }
    }
    if (added.empty()) {
        return true;
    }
    Dictionary& entries = contents_.all();
    for (const auto& key : added) {
        entries.emplace(key, values.find(key)->second);
    }
    if (!publish(now, added)) {
        added.clear();
        std::string failure;
        state_ = load(now, failure);
        return false;
    }
    return true;
}

bool DomainFile::lacks(const std::string& key, const Value& value) {
    return !value.isNull() && !contents_.contains(key);
}

bool DomainFile::lacksAny(const Dictionary& values) {
    for (const auto& [key, value] : values) {
        if (lacks(key, value)) {
            return true;
        }
    }
    return false;
}

bool DomainFile::publish(const std::filesystem::path& path,
                         const std::vector<std::string>& changedKeys) {
    // Writers of the domain take turns under its lock, so this is the moment to clear what a
    // writer that died half-way left behind.
    removeAbandonedTemporaries(path);
    Dictionary& entries = contents_.all();
    Value whole(std::move(entries));
    const Data bytes = serializePropertyList(whole, PropertyListFormat::Xml);
    entries = std::move(*whole.dictionary());
    std::string failure;
    if (!writeFileAtomically(path, bytes, failure, &held_)) {
        log::error("cannot write preferences {}: {}", path.string(), failure);
        return false;
    }
    // Cache what the file holds rather than what was asked for (a file drops nulls and
    // repairs text), so this process reads exactly what every other one reads. The rest was
    // read from the file already; each value is written on its own, so the changed ones are
    // put through the file's form alone.
    for (const auto& key : changedKeys) {
        if (const auto found = entries.find(key); found != entries.end()) {
            found->second = asStored(found->second);
        }
    }
    struct stat status {};
    stamp_ = ::fstat(held_.get(), &status) == 0 ? stampOf(status) : FileStamp{};
    state_ = State::Loaded;
    return true;
}

}  // namespace platform::sim
