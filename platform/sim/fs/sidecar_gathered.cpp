#include "platform/sim/fs/sidecar_gathered.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <compare>
#include <cstring>
#include <map>
#include <memory>

#include "platform/log.h"
#include "platform/path.h"
#include "platform/sim/fs/attribute_store.h"
#include "platform/sim/fs/change_batch.h"
#include "platform/sim/fs/posix.h"

namespace platform::sim::fs::sidecar {
namespace {

// Each gathered sidecar holds its folder open; past this many folders the sidecars gathered so
// far are written, so that a batch over many folders never runs out of descriptors.
constexpr std::size_t kMostHeldFolders = 64;

struct FolderIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    auto operator<=>(const FolderIdentity&) const = default;
};

struct Gathered {
    std::map<FolderIdentity, GatheredSidecar*> byFolder;
    std::vector<std::unique_ptr<GatheredSidecar>> sidecars;  // in the order first used
};

Gathered& gathered() {
    thread_local Gathered state;
    return state;
}

// Where a held folder is now, for the log.
std::string currentPathOf(const std::string& heldPath) {
    char target[4096];
    const ssize_t length = ::readlink(heldPath.c_str(), target, sizeof target);
    return length > 0 ? std::string(target, static_cast<std::size_t>(length)) : heldPath;
}

}  // namespace

std::string sidecarIn(const std::string& folder) {
    return path::appendingComponent(folder, attributes::kSidecarName);
}

Value readSidecar(const std::string& file) {
    Data bytes;
    if (readWhole(file, bytes) != 0 || bytes.empty()) {
        return Value(Dictionary{});
    }
    auto parsed = parsePropertyList(bytes);
    return parsed && parsed->isDictionary() ? *parsed : Value(Dictionary{});
}

int writeSidecar(const std::string& file, const Value& contents) {
    if (contents.size() == 0) {
        return ::unlink(file.c_str()) == 0 || errno == ENOENT ? 0 : errno;
    }
    const Data bytes = serializePropertyList(contents, PropertyListFormat::Binary);
    return writeAtomically(file, bytes.data(), bytes.size());
}

GatheredSidecar::GatheredSidecar(UniqueFd folder)
    : folder_(std::move(folder)), contents_(readSidecar(sidecarIn(heldPath()))) {}

std::string GatheredSidecar::heldPath() const {
    return descriptorPath(folder_.get());
}

void GatheredSidecar::remember(const std::string& key) {
    std::optional<Value> record;
    if (const Dictionary* records = contents_.dictionary()) {
        if (const auto found = records->find(key); found != records->end()) {
            record = found->second;
        }
    }
    edits_.emplace_back(key, std::move(record));
}

int GatheredSidecar::write() const {
    if (edits_.empty()) {
        return 0;
    }
    const std::string folder = heldPath();
    const FolderLock lock(folder);
    const std::string file = sidecarIn(folder);
    Value current = readSidecar(file);
    for (const auto& [key, record] : edits_) {
        if (record) {
            current.set(key, *record);
        } else {
            current.remove(key);
        }
    }
    return writeSidecar(file, current);
}

GatheredSidecar* gatheredSidecar(const std::string& folder) {
    if (!changeBatchIsOpen()) {
        return nullptr;
    }
    auto& state = gathered();
    // A folder already gathered is found without opening it again; a new one is identified by
    // what was opened, whatever has come to stand at the path since the lookup.
    struct stat status {};
    if (::stat(folder.c_str(), &status) == 0) {
        const auto found = state.byFolder.find({status.st_dev, status.st_ino});
        if (found != state.byFolder.end()) {
            return found->second;
        }
    }
    UniqueFd held(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!held || ::fstat(held.get(), &status) != 0) {
        return nullptr;
    }
    const FolderIdentity identity{status.st_dev, status.st_ino};
    if (const auto found = state.byFolder.find(identity); found != state.byFolder.end()) {
        return found->second;
    }
    if (state.sidecars.size() >= kMostHeldFolders) {
        writeGathered();
    }
    auto& sidecar = state.sidecars.emplace_back(std::make_unique<GatheredSidecar>(std::move(held)));
    state.byFolder.emplace(identity, sidecar.get());
    return sidecar.get();
}

void writeGathered() {
    auto& state = gathered();
    const auto sidecars = std::move(state.sidecars);
    state.sidecars.clear();
    state.byFolder.clear();
    for (const auto& sidecar : sidecars) {
        // A folder removed since has taken its sidecar along.
        if (const int error = sidecar->write(); error != 0 && error != ENOENT) {
            log::error("cannot write the attribute sidecar of {}: {}",
                       currentPathOf(sidecar->heldPath()), std::strerror(error));
        }
    }
}

}  // namespace platform::sim::fs::sidecar
