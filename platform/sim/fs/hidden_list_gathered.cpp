#include "platform/sim/fs/hidden_list_gathered.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <compare>
#include <cstring>
#include <map>
#include <memory>

#include "platform/log.h"
#include "platform/path.h"
#include "platform/sim/fs/change_batch.h"
#include "platform/sim/fs/hidden_list.h"
#include "platform/sim/fs/posix.h"

namespace platform::sim::fs::hidden_list {
namespace {

// Each gathered list holds its folder open; past this many folders the lists gathered so far
// are written, so that a batch over many folders never runs out of descriptors.
constexpr std::size_t kMostHeldFolders = 64;

struct FolderIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    auto operator<=>(const FolderIdentity&) const = default;
};

struct Gathered {
    std::map<FolderIdentity, GatheredList*> byFolder;
    std::vector<std::unique_ptr<GatheredList>> lists;  // in the order first used
};

Gathered& gathered() {
    thread_local Gathered state;
    return state;
}

std::string descriptorPath(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}

// Where a held folder is now, for the log.
std::string currentPathOf(const std::string& heldPath) {
    char target[4096];
    const ssize_t length = ::readlink(heldPath.c_str(), target, sizeof target);
    return length > 0 ? std::string(target, static_cast<std::size_t>(length)) : heldPath;
}

}  // namespace

ListedNames readList(const std::string& folder, int& error) {
    Data bytes;
    // A ".hidden" that is a symbolic link or no regular file is not read: it is not the
    // platform's to take or change.
    error = readWhole(path::appendingComponent(folder, kFileName), bytes);
    if (error == ENOENT) {
        error = 0;
    }
    if (error != 0) {
        return {};
    }
    return ListedNames(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

int writeList(const std::string& folder, const ListedNames& names) {
    const std::string file = path::appendingComponent(folder, kFileName);
    if (names.isBlank()) {
        return ::unlink(file.c_str()) == 0 || errno == ENOENT ? 0 : errno;
    }
    const std::string text = names.text();
    return writeAtomically(file, text.data(), text.size());
}

GatheredList::GatheredList(UniqueFd folder) : folder_(std::move(folder)) {
    names_ = readList(heldPath(), readError_);
}

std::string GatheredList::heldPath() const {
    return descriptorPath(folder_.get());
}

int GatheredList::setListed(const std::string& name, bool listed) {
    if (readError_ != 0) {
        return readError_;
    }
    if (names_.setListed(name, listed)) {
        edits_.emplace_back(name, listed);
    }
    return 0;
}

int GatheredList::write() const {
    if (edits_.empty()) {
        return 0;
    }
    const std::string folder = heldPath();
    const FolderLock lock(folder);
    int error = 0;
    ListedNames current = readList(folder, error);
    if (error != 0) {
        return error;
    }
    bool changed = false;
    for (const auto& [name, listed] : edits_) {
        changed = current.setListed(name, listed) || changed;
    }
    return changed ? writeList(folder, current) : 0;
}

GatheredList* gatheredList(const std::string& folder) {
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
    if (state.lists.size() >= kMostHeldFolders) {
        writeGathered();
    }
    auto& list = state.lists.emplace_back(std::make_unique<GatheredList>(std::move(held)));
    state.byFolder.emplace(identity, list.get());
    return list.get();
}

void writeGathered() {
    auto& state = gathered();
    const auto lists = std::move(state.lists);
    state.lists.clear();
    state.byFolder.clear();
    for (const auto& list : lists) {
        // A folder removed since has taken its list along.
        if (const int error = list->write(); error != 0 && error != ENOENT) {
            log::error("cannot write the hidden-items list of {}: {}",
                       currentPathOf(list->heldPath()), std::strerror(error));
        }
    }
}

}  // namespace platform::sim::fs::hidden_list
