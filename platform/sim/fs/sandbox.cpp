/*
 * Simulates an app sandbox for this process: the profile's container, group containers and system
 * folders, plus folders opened up at run time, decide which real paths file operations may read or
 * write. All state lives in one SandboxState under a mutex and is cleared on session reset. Each
 * change drops the cached Confinement, and the next check rebuilds it as an immutable snapshot, so
 * the disk is examined without the lock. checkedPath checks where a path really leads and hands
 * back a CheckedPath that names the entry through a held folder descriptor. A thread-local
 * exemption count switches checks off, and the sandbox travels to children as an XML property list
 * in an environment variable.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "platform/locations.h"
#include "platform/log.h"
#include "platform/path.h"
#include "platform/sandbox.h"
#include "platform/session.h"
#include "platform/sim/fs/canonical.h"
#include "platform/sim/fs/document_scope.h"
#include "platform/sim/fs/held_folders.h"
#include "platform/sim/fs/sandbox_check.h"
#include "platform/sim/fs/sandbox_locations.h"
#include "platform/value.h"

namespace platform {
namespace {

// What the checks of one moment need: the places open for writing and for reading.
struct Confinement {
    std::string bundleIdentifier;
    std::vector<std::string> writable;
    std::vector<std::string> readable;
};

struct SandboxState {
    std::mutex mutex;
    std::optional<SandboxProfile> profile;
    // The profile's own locations as real paths, resolved once when the sandbox is entered.
    std::vector<std::string> writableLocations;
    std::vector<std::string> readOnlyLocations;
    // A multiset, so each startAccessing adds one count and each stopAccessing removes one; the
    // place stays open until every start has been matched.
    std::multiset<std::string> scopes;
    // Paths added by allowReading, in the order given; duplicates are kept.
    std::vector<std::string> readable;
    // Made from the above at the first check after each change; nullptr until then.
    std::shared_ptr<const Confinement> confinement;

    void reset() {
        std::lock_guard lock(mutex);
        confinement.reset();
        profile.reset();
        writableLocations.clear();
        readOnlyLocations.clear();
        scopes.clear();
        readable.clear();
    }
};

// Per thread, so an exemption on one thread does not lift the checks on others, and nested
// exemptions stack.
thread_local int exemptions = 0;

SandboxState& state() {
    // Allocated once and never deleted, so the pointer captured by the reset callback stays valid.
    static SandboxState& instance = *[] {
        auto* created = new SandboxState;
        onSessionReset([created] { created->reset(); });
        return created;
    }();
    return instance;
}

std::optional<std::string> canonical(const std::string& path) {
    // The errno of a failed resolution is dropped; these callers need only whether the path
    // resolves.
    int ignored = 0;
    return sim::fs::canonicalPath(path, sim::fs::Follow::Links, ignored);
}

std::vector<std::string> canonicalAll(const std::vector<std::string>& paths) {
    std::vector<std::string> resolved;
    for (const auto& path : paths) {
        // A path that cannot be resolved, for example one that does not exist yet, is left out
        // rather than kept in unresolved form.
        if (auto real = canonical(path)) {
            resolved.push_back(std::move(*real));
        }
    }
    return resolved;
}

// Each started scope once: a scope started again and again (a command that asks for access to
// its folder for every item) counts its starts, but is one place to check and to hand down.
std::vector<std::string> distinctScopes(const std::multiset<std::string>& scopes) {
    std::vector<std::string> distinct;
    // upper_bound jumps past every copy of the current key: {A, A, B} yields A, then B.
    for (auto it = scopes.begin(); it != scopes.end(); it = scopes.upper_bound(*it)) {
        distinct.push_back(*it);
    }
    return distinct;
}

// What the checks need, shared out so that no lock is held while they look at the disk. Made
// again only after the sandbox changed, not for every check.
std::shared_ptr<const Confinement> currentConfinement() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    if (!s.profile) {
        return nullptr;
    }
    // Scopes grant writing, so they join the writable list; readable is the profile's read-only
    // locations followed by the allowReading paths.
    if (!s.confinement) {
        auto made = std::make_shared<Confinement>(
            Confinement{s.profile->bundleIdentifier, s.writableLocations, s.readOnlyLocations});
        const auto scopes = distinctScopes(s.scopes);
        made->writable.insert(made->writable.end(), scopes.begin(), scopes.end());
        made->readable.insert(made->readable.end(), s.readable.begin(), s.readable.end());
        s.confinement = std::move(made);
    }
    return s.confinement;
}

// A writable root grants reading as well as writing, while readable roots grant only reading;
// containment is decided on the resolved path.
bool allowed(const Confinement& confinement, const std::string& realPath, sim::fs::Access access) {
    auto contains = [&realPath](const std::vector<std::string>& roots) {
        return std::any_of(roots.begin(), roots.end(),
                           [&](const std::string& root) { return path::isInside(realPath, root); });
    };
    return contains(confinement.writable) ||
           (access == sim::fs::Access::Read && contains(confinement.readable));
}

void logDenial(const Confinement& confinement, const std::string& realPath,
               sim::fs::Access access) {
    log::warning("Sandbox: {} deny file-{} {}", confinement.bundleIdentifier,
                 access == sim::fs::Access::Read ? "read" : "write", realPath);
}

// The folder an entry lies in, held open, with the place it really is and the entry's name.
struct EntryFolder {
    std::shared_ptr<const sim::UniqueFd> folder;
    std::string place;
    std::string name;
};

// For an operation on the entry itself: its folder opened and named by the kernel in one walk,
// which is what resolving the folder and then opening it would give; in a change batch, the
// folder the batch holds. nullopt where that needs the full resolution: a name that is no entry
// ("/", ".", ".."), a folder on the way missing, or one the kernel names by no path of this
// process's root or marks as removed.
std::optional<EntryFolder> openEntryFolder(const std::string& path) {
    const std::string absolute = sim::fs::absolutePath(path);
    std::string name = path::lastComponent(absolute);
    // These names have no entry of their own in a folder, so the full resolution handles them.
    if (name == "/" || name == "." || name == "..") {
        return std::nullopt;
    }
    const std::string folderPath = path::deletingLastComponent(absolute);
    // Within a change batch, the batch's held folder is reused, so every operation in it goes
    // through the same descriptor.
    if (const sim::fs::HeldFolder* held = sim::fs::heldFolder(folderPath)) {
        return EntryFolder{held->fd, held->place, std::move(name)};
    }
    auto folder = std::make_shared<const sim::UniqueFd>(
        ::open(folderPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!*folder) {
        return std::nullopt;
    }
    auto place = sim::fs::whereDescriptorLeads(folder->get());
    // A path that is not absolute, or one marked " (deleted)", cannot be checked against the
    // sandbox roots.
    if (!place || !path::isAbsolute(*place) || place->ends_with(" (deleted)")) {
        return std::nullopt;
    }
    return EntryFolder{std::move(folder), std::move(*place), std::move(name)};
}

}  // namespace

SandboxExemption::SandboxExemption() {
    // The count belongs to the constructing thread, so the object must also be destroyed on that
    // thread to undo it there.
    ++exemptions;
}
SandboxExemption::~SandboxExemption() {
    --exemptions;
}

void enterSandbox(const SandboxProfile& profile) {
    // The container's Data/tmp is created before resolving, because canonicalAll drops a location
    // that does not exist yet.
    sim::fs::prepareSandboxContainer(profile);
    auto writable = canonicalAll(sim::fs::writableSandboxLocations(profile));
    auto readOnly = canonicalAll(sim::fs::readableSandboxLocations(profile));
    auto& s = state();
    {
        std::lock_guard lock(s.mutex);
        // Entering replaces the profile and its locations and discards the snapshot; scopes and
        // readable paths added earlier are kept.
        s.profile = profile;
        s.confinement.reset();
        s.writableLocations = std::move(writable);
        s.readOnlyLocations = std::move(readOnly);
    }
    log::info("Sandbox: entered as {}", profile.bundleIdentifier);
}

std::optional<std::string> sandboxForChildren() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    if (!s.profile) {
        return std::nullopt;
    }
    // Builds an array from a range followed by extra strings; writable, for example, becomes the
    // profile's locations followed by each distinct scope once.
    auto strings = [](auto first, auto last, const std::vector<std::string>& more = {}) {
        Array list;
        for (auto it = first; it != last; ++it) {
            list.emplace_back(*it);
        }
        for (const auto& extra : more) {
            list.emplace_back(extra);
        }
        return Value(std::move(list));
    };
    Value description;
    description.set("bundleIdentifier", s.profile->bundleIdentifier);
    description.set("appGroups", strings(s.profile->appGroups.begin(), s.profile->appGroups.end()));
    description.set("writable", strings(s.writableLocations.begin(), s.writableLocations.end(),
                                        distinctScopes(s.scopes)));
    description.set("readable",
                    strings(s.readOnlyLocations.begin(), s.readOnlyLocations.end(), s.readable));
    // This XML text is what enterInheritedSandbox parses from the environment in the child.
    const Data xml = serializePropertyList(description, PropertyListFormat::Xml);
    return std::string(xml.begin(), xml.end());
}

void enterInheritedSandbox() {
    const char* text = std::getenv(kInheritedSandboxVariable);
    // An unset or empty variable leaves the process unsandboxed.
    if (text == nullptr || *text == '\0') {
        return;
    }
    const std::string_view bytes(text);
    const auto description =
        parsePropertyList(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    // Reads the array under key, keeping only string items and, for paths, only absolute ones; a
    // missing description or key gives an empty list.
    auto strings = [&description](const char* key, bool paths = true) {
        std::vector<std::string> list;
        if (const Array* items = description ? (*description)[key].array() : nullptr) {
            for (const auto& item : *items) {
                if (const std::string* value = item.string();
                    value && (!paths || path::isAbsolute(*value))) {
                    list.push_back(*value);
                }
            }
        }
        return list;
    };
    // A description that fails to parse or lacks an identifier still sandboxes the process rather
    // than leaving it free, under the identifier "unknown".
    SandboxProfile profile{"unknown", {}};
    if (const std::string* identifier =
            description ? (*description)["bundleIdentifier"].string() : nullptr) {
        profile.bundleIdentifier = *identifier;
    } else {
        log::error(
            "Sandbox: the inherited sandbox cannot be read; nothing is open to this process");
    }
    for (auto& group : strings("appGroups", false)) {
        profile.appGroups.push_back(std::move(group));
    }
    // Inherited paths are resolved again in this process, and those missing here are dropped;
    // inherited scopes become fixed locations that no stopAccessing here can remove.
    auto writable = canonicalAll(strings("writable"));
    auto readOnly = canonicalAll(strings("readable"));
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.profile = std::move(profile);
    s.confinement.reset();
    s.writableLocations = std::move(writable);
    s.readOnlyLocations = std::move(readOnly);
}

bool isSandboxed() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return s.profile.has_value();
}

std::optional<SandboxProfile> sandboxProfile() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return s.profile;
}

bool startAccessing(const std::string& path) {
    // Relative and unresolvable paths are refused; the resolved form is stored so that
    // stopAccessing finds it however the path was spelled.
    if (!path::isAbsolute(path)) {
        return false;
    }
    auto resolved = canonical(path);
    if (!resolved) {
        return false;
    }
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.scopes.insert(std::move(*resolved));
    s.confinement.reset();
    return true;
}

namespace sim::fs {

// Opens the item with O_PATH, requires a regular file, and requires that the kernel's name for the
// descriptor still leads to the same device and inode; only then is that name added as a scope.
// Returns 0, an errno from open or fstat, or EINVAL.
int startAccessingRegularFile(const std::string& path) {
    if (!path::isAbsolute(path) || !isUsablePath(path)) {
        return EINVAL;
    }
    const UniqueFd item(::open(path.c_str(), O_PATH | O_CLOEXEC));
    if (!item) {
        return errno;
    }
    struct stat opened {};
    if (::fstat(item.get(), &opened) != 0) {
        return errno;
    }
    const auto place = sim::fs::whereDescriptorLeads(item.get());
    struct stat there {};
    if (!S_ISREG(opened.st_mode) || !place || !path::isAbsolute(*place) ||
        ::lstat(place->c_str(), &there) != 0 || there.st_dev != opened.st_dev ||
        there.st_ino != opened.st_ino) {
        return EINVAL;
    }
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.scopes.insert(*place);
    s.confinement.reset();
    return 0;
}

}  // namespace sim::fs

void stopAccessing(const std::string& path) {
    auto resolved = canonical(path);
    if (!resolved) {
        return;
    }
    auto& s = state();
    std::lock_guard lock(s.mutex);
    // Erasing through the iterator removes one count of a scope started several times; a path
    // never started changes nothing and keeps the snapshot.
    if (auto it = s.scopes.find(*resolved); it != s.scopes.end()) {
        s.scopes.erase(it);
        s.confinement.reset();
    }
}

void allowReading(const std::string& path) {
    auto resolved = canonical(path);
    // A relative path is ignored even when it resolves.
    if (!resolved || !path::isAbsolute(path)) {
        return;
    }
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.readable.push_back(std::move(*resolved));
    s.confinement.reset();
}

bool sandboxAllowsReading(const std::string& path) {
    return !sim::fs::sandboxRefusal(path, sim::fs::Access::Read, sim::fs::Follow::Links, "read");
}

bool sandboxAllowsWriting(const std::string& path) {
    return !sim::fs::sandboxRefusal(path, sim::fs::Access::Write, sim::fs::Follow::Links, "saved");
}

namespace sim::fs {

std::optional<platform::fs::Error> sandboxRefusal(const std::string& path, Access access,
                                                  Follow follow, const std::string& verb) {
    // An exempt thread skips resolution too, so a missing path is not reported by this check.
    if (exemptions > 0) {
        return std::nullopt;
    }
    // Outside the sandbox every access is allowed, and the path is not even resolved.
    const auto confinement = currentConfinement();
    if (!confinement) {
        return std::nullopt;
    }
    int error = 0;
    // follow decides whether a final link is resolved to its destination before the check, so a
    // link and its target can get different answers.
    const auto realPath = canonicalPath(path, follow, error);
    if (!realPath) {
        return platform::fs::errorFromErrno(error, path, verb);
    }
    if (allowed(*confinement, *realPath, access)) {
        return std::nullopt;
    }
    logDenial(*confinement, *realPath, access);
    return platform::fs::makeError(platform::fs::ErrorCode::NotPermitted, EPERM, path, verb);
}

std::optional<platform::fs::Error> refusal(const std::string& path, Access access, Follow follow,
                                           const std::string& verb) {
    if (!isUsablePath(path)) {
        return unusablePathError(path, verb);
    }
    return sandboxRefusal(path, access, follow, verb);
}

CheckedPath::CheckedPath(std::shared_ptr<const UniqueFd> folder, const std::string& name)
    : folder_(std::move(folder)), name_(name), path_(pathThroughFolder(folder_->get(), name)) {}

std::optional<ItemStat> CheckedPath::stat(Follow follow) const {
    ItemStat result;
    // With a held folder, the entry is looked up relative to the descriptor, not through the path
    // text.
    const int error =
        folder_ ? statItem(folder_->get(), name_, follow, result) : statItem(path_, follow, result);
    return error == 0 ? std::optional(result) : std::nullopt;
}

std::string CheckedPath::shown(const std::string& actedOn, const std::string& given) const {
    // Maps an internal path back to the caller's. With path_ "/proc/self/fd/7/a" and given
    // "docs/a", actedOn "/proc/self/fd/7/a/b" becomes "docs/a/b"; a path unrelated to path_ comes
    // back unchanged.
    if (actedOn == path_) {
        return given;
    }
    if (actedOn.starts_with(path_ + "/")) {
        return given + actedOn.substr(path_.size());
    }
    return actedOn;
}

platform::fs::Result<CheckedPath> checkedPath(const std::string& path, Access access, Follow follow,
                                              const std::string& verb) {
    if (!isUsablePath(path)) {
        return unusablePathError(path, verb);
    }
    // Exempt threads and unsandboxed processes get the path as given, with nothing held.
    const auto confinement = exemptions > 0 ? nullptr : currentConfinement();
    if (!confinement) {
        return CheckedPath(path);
    }
    // When the final link is not followed, the entry's folder can be opened directly; the check
    // uses the kernel's name for that folder joined with the entry name.
    if (follow == Follow::NotFinalLink) {
        if (auto held = openEntryFolder(path)) {
            const std::string checked = path::appendingComponent(held->place, held->name);
            if (!allowed(*confinement, checked, access)) {
                logDenial(*confinement, checked, access);
                return platform::fs::makeError(platform::fs::ErrorCode::NotPermitted, EPERM, path,
                                               verb);
            }
            return CheckedPath(std::move(held->folder), held->name);
        }
    }
    int error = 0;
    const auto realPath = canonicalPath(path, follow, error);
    if (!realPath) {
        return platform::fs::errorFromErrno(error, path, verb);
    }
    // The root has no folder above it, so it is held as "." within "/" itself.
    const bool root = *realPath == "/";
    const std::string name = root ? "." : path::lastComponent(*realPath);
    if (const sim::fs::HeldFolder* held =
            root ? nullptr : sim::fs::heldFolder(path::deletingLastComponent(*realPath))) {
        const std::string checked = path::appendingComponent(held->place, name);
        if (!allowed(*confinement, checked, access)) {
            logDenial(*confinement, checked, access);
            return platform::fs::makeError(platform::fs::ErrorCode::NotPermitted, EPERM, path,
                                           verb);
        }
        return CheckedPath(held->fd, name);
    }
    // The resolved folder is opened and checked by where its descriptor leads, so a folder swapped
    // after resolution is judged by what was actually opened.
    UniqueFd folder(::open(root ? "/" : path::deletingLastComponent(*realPath).c_str(),
                           O_PATH | O_DIRECTORY | O_CLOEXEC));
    // errno is saved at once, before the following calls can change it.
    const int openError = errno;
    const auto heldFolder = folder ? sim::fs::whereDescriptorLeads(folder.get()) : std::nullopt;
    // Without a folder to hold (it does not exist), the operation fails anyway; the sandbox
    // still answers first for a place it refuses, as it does for every other path.
    const std::string checked =
        heldFolder ? (root ? *heldFolder : path::appendingComponent(*heldFolder, name)) : *realPath;
    if (!allowed(*confinement, checked, access)) {
        logDenial(*confinement, checked, access);
        return platform::fs::makeError(platform::fs::ErrorCode::NotPermitted, EPERM, path, verb);
    }
    if (!heldFolder) {
        // A folder that opened but whose kernel name could not be read reports ENOENT; a failed
        // open reports its own error.
        return platform::fs::errorFromErrno(folder ? ENOENT : openError, path, verb);
    }
    return CheckedPath(std::make_shared<const UniqueFd>(std::move(folder)), name);
}

}  // namespace sim::fs
}  // namespace platform
