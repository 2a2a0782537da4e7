#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <set>
#include <vector>

#include "platform/locations.h"
#include "platform/log.h"
#include "platform/path.h"
#include "platform/sandbox.h"
#include "platform/session.h"
#include "platform/sim/fs/canonical.h"
#include "platform/sim/fs/sandbox_check.h"
#include "platform/sim/fs/sandbox_locations.h"

namespace platform {
namespace {

struct SandboxState {
    std::mutex mutex;
    std::optional<SandboxProfile> profile;
    std::multiset<std::string> scopes;
    std::vector<std::string> readable;

    void reset() {
        std::lock_guard lock(mutex);
        profile.reset();
        scopes.clear();
        readable.clear();
    }
};

thread_local int exemptions = 0;

SandboxState& state() {
    static SandboxState& instance = *[] {
        auto* created = new SandboxState;
        onSessionReset([created] { created->reset(); });
        return created;
    }();
    return instance;
}

std::optional<std::string> canonical(const std::string& path) {
    int ignored = 0;
    return sim::fs::canonicalPath(path, sim::fs::Follow::Links, ignored);
}

void appendCanonical(std::vector<std::string>& roots, const std::string& path) {
    if (auto resolved = canonical(path)) {
        roots.push_back(std::move(*resolved));
    }
}

// What the checks need, copied out so that no lock is held while they look at the disk.
struct Confinement {
    SandboxProfile profile;
    std::vector<std::string> scopes;
    std::vector<std::string> readable;
};

std::optional<Confinement> currentConfinement() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    if (!s.profile) {
        return std::nullopt;
    }
    return Confinement{*s.profile, {s.scopes.begin(), s.scopes.end()}, s.readable};
}

// The folders this process may touch, as real paths.
std::vector<std::string> allowedRoots(const Confinement& confinement, sim::fs::Access access) {
    std::vector<std::string> roots;
    for (const auto& location : sim::fs::writableSandboxLocations(confinement.profile)) {
        appendCanonical(roots, location);
    }
    roots.insert(roots.end(), confinement.scopes.begin(), confinement.scopes.end());
    if (access == sim::fs::Access::Read) {
        for (const auto& location : sim::fs::readableSandboxLocations(confinement.profile)) {
            appendCanonical(roots, location);
        }
        roots.insert(roots.end(), confinement.readable.begin(), confinement.readable.end());
    }
    return roots;
}

bool allowed(const Confinement& confinement, const std::string& realPath, sim::fs::Access access) {
    const auto roots = allowedRoots(confinement, access);
    return std::any_of(roots.begin(), roots.end(),
                       [&](const std::string& root) { return path::isInside(realPath, root); });
}

}  // namespace

SandboxExemption::SandboxExemption() {
    ++exemptions;
}
SandboxExemption::~SandboxExemption() {
    --exemptions;
}

void enterSandbox(const SandboxProfile& profile) {
    auto& s = state();
    {
        std::lock_guard lock(s.mutex);
        s.profile = profile;
    }
    sim::fs::prepareSandboxContainer(profile);
    log::info("Sandbox: entered as {}", profile.bundleIdentifier);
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
    return true;
}

void stopAccessing(const std::string& path) {
    auto resolved = canonical(path);
    if (!resolved) {
        return;
    }
    auto& s = state();
    std::lock_guard lock(s.mutex);
    if (auto it = s.scopes.find(*resolved); it != s.scopes.end()) {
        s.scopes.erase(it);
    }
}

void allowReading(const std::string& path) {
    auto resolved = canonical(path);
    if (!resolved || !path::isAbsolute(path)) {
        return;
    }
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.readable.push_back(std::move(*resolved));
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
    if (exemptions > 0) {
        return std::nullopt;
    }
    const auto confinement = currentConfinement();
    if (!confinement) {
        return std::nullopt;
    }
    int error = 0;
    const auto realPath = canonicalPath(path, follow, error);
    if (!realPath) {
        return platform::fs::errorFromErrno(error, path, verb);
    }
    if (allowed(*confinement, *realPath, access)) {
        return std::nullopt;
    }
    log::warning("Sandbox: {} deny file-{} {}", confinement->profile.bundleIdentifier,
                 access == Access::Read ? "read" : "write", *realPath);
    return platform::fs::makeError(platform::fs::ErrorCode::NotPermitted, EPERM, path, verb);
}

std::optional<platform::fs::Error> refusal(const std::string& path, Access access, Follow follow,
                                           const std::string& verb) {
    if (!isUsablePath(path)) {
        return unusablePathError(path, verb);
    }
    return sandboxRefusal(path, access, follow, verb);
}

}  // namespace sim::fs
}  // namespace platform
