#include "platform/sim/fs/held_folders.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <map>

#include "platform/path.h"
#include "platform/sim/fs/change_batch.h"
#include "platform/sim/fs/posix.h"

namespace platform::sim::fs {
namespace {

// Past this many folders the batch lets them all go, so that a walk over many folders never
// runs out of descriptors.
constexpr std::size_t kMostHeldFolders = 64;

// What the kernel appends to the path of an open item that has been removed.
constexpr std::string_view kRemovedMark = " (deleted)";

struct Held {
    std::map<std::string, HeldFolder, std::less<>> byPath;
    std::map<std::string, const HeldFolder*, std::less<>> byDescriptorPath;
};

Held& held() {
    thread_local Held state;
    return state;
}

std::optional<HeldFolder> openFolder(const std::string& folder) {
    auto fd = std::make_shared<UniqueFd>(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    struct stat status {};
    if (!*fd || ::fstat(fd->get(), &status) != 0) {
        return std::nullopt;
    }
    auto place = whereDescriptorLeads(fd->get());
    if (!place || !path::isAbsolute(*place) || place->ends_with(kRemovedMark)) {
        return std::nullopt;
    }
    return HeldFolder{std::move(fd), std::move(*place), status.st_dev, status.st_ino};
}

// Whether the folder is still where it was placed when it was opened. Another program may move
// it meanwhile, out of a grant too; one readlink, with no walk of the path, tells.
bool stillInPlace(const HeldFolder& folder) {
    const auto place = whereDescriptorLeads(folder.fd->get());
    return place && *place == folder.place;
}

void forget(Held& state, std::map<std::string, HeldFolder, std::less<>>::iterator entry) {
    state.byDescriptorPath.erase(descriptorPath(entry->second.fd->get()));
    state.byPath.erase(entry);
}

// A path below /proc names no folder for good: "/proc/self/fd/N" names a different one once N
// is closed and opened again.
bool isProcessPath(const std::string& folder) {
    return folder == "/proc" || folder.starts_with("/proc/");
}

}  // namespace

const HeldFolder* heldFolder(const std::string& folder) {
    if (!changeBatchIsOpen()) {
        return nullptr;
    }
    if (isProcessPath(folder)) {
        return heldFolderNamedBy(folder);
    }
    auto& state = held();
    if (const auto found = state.byPath.find(folder); found != state.byPath.end()) {
        if (stillInPlace(found->second)) {
            return &found->second;
        }
        forget(state, found);
    }
    auto opened = openFolder(folder);
    if (!opened) {
        return nullptr;
    }
    if (state.byPath.size() >= kMostHeldFolders) {
        releaseHeldFolders();
    }
    const std::string named = descriptorPath(opened->fd->get());
    const HeldFolder& entry = state.byPath.emplace(folder, std::move(*opened)).first->second;
    state.byDescriptorPath.emplace(named, &entry);
    return &entry;
}

const HeldFolder* heldFolderNamedBy(const std::string& descriptorPath) {
    auto& state = held();
    if (state.byDescriptorPath.empty()) {
        return nullptr;
    }
    const auto found = state.byDescriptorPath.find(descriptorPath);
    if (found == state.byDescriptorPath.end() || !stillInPlace(*found->second)) {
        return nullptr;
    }
    return found->second;
}

std::optional<HeldEntry> heldEntry(const std::string& path) {
    auto& state = held();
    if (state.byPath.empty() || !changeBatchIsOpen() || path.ends_with('/')) {
        return std::nullopt;
    }
    const std::string absolute = absolutePath(path);
    std::string name = path::lastComponent(absolute);
    if (name == "/" || name == "." || name == "..") {
        return std::nullopt;
    }
    const std::string folder = path::deletingLastComponent(absolute);
    const HeldFolder* found = nullptr;
    if (isProcessPath(folder)) {
        found = heldFolderNamedBy(folder);
    } else if (const auto entry = state.byPath.find(folder);
               entry != state.byPath.end() && stillInPlace(entry->second)) {
        found = &entry->second;
    }
    if (found == nullptr) {
        return std::nullopt;
    }
    return HeldEntry{found->fd->get(), std::move(name)};
}

void releaseHeldFolders() {
    auto& state = held();
    state.byDescriptorPath.clear();
    state.byPath.clear();
}

}  // namespace platform::sim::fs
