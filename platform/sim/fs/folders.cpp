/*
 * Works out the paths of the user's standard folders from the home folder and the data root. When
 * a sandbox profile is active, it switches the library and temporary folders to the app's
 * container. Group containers and application scripts folders are created on demand through
 * ensureFolder. ensureFolder records each folder it made or found in the MadeFolders set, so later
 * calls skip the disk, and that set is emptied whenever the session resets.
 */
#include "platform/folders.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <set>
#include <system_error>

#include "platform/fs.h"
#include "platform/locations.h"
#include "platform/path.h"
#include "platform/sandbox.h"
#include "platform/session.h"
#include "platform/sim/fs/sandbox_locations.h"

namespace platform::folders {
namespace {

// The name is appended to home(), so "Desktop" under a home of "/home/u" gives "/home/u/Desktop".
std::string inHome(std::string_view name) {
    return path::appendingComponent(home(), name);
}

// The folders ensureFolder has made or found in this session. The platform makes a container
// on first use; menus ask for it once per item, and a stat each time was most of their cost.
class MadeFolders {
  public:
    static MadeFolders& shared() {
        // The instance is allocated once and never destroyed, so the this pointer that the
        // session-reset callback captures stays valid for the life of the process.
        static MadeFolders* const instance = new MadeFolders;
        return *instance;
    }
    bool contains(const std::string& folder) {
        const std::lock_guard lock(mutex_);
        return folders_.contains(folder);
    }
    void insert(const std::string& folder) {
        const std::lock_guard lock(mutex_);
        folders_.insert(folder);
    }

  private:
    MadeFolders() {
        // Emptying the set on reset means a folder made in an earlier session is created or found
        // on disk again at its next use.
        onSessionReset([this] {
            const std::lock_guard lock(mutex_);
            folders_.clear();
        });
    }
    std::mutex mutex_;
    std::set<std::string> folders_;
};

// Makes a folder of the platform's own (outside the sandbox's reach, as the system would).
fs::Result<std::string> ensureFolder(const std::optional<std::string>& folder,
                                     std::string_view identifier) {
    // With no path for the identifier, there is nothing to create, so the error names the
    // identifier instead and reports EINVAL.
    if (!folder) {
        return fs::makeError(fs::ErrorCode::InvalidArgument, EINVAL, std::string(identifier),
                             "created");
    }
    auto& made = MadeFolders::shared();
    // A folder already made or found in this session is returned without touching the disk.
    if (made.contains(*folder)) {
        return *folder;
    }
    std::error_code error;
    // create_directories also succeeds when the folder already exists, so one call both finds and
    // makes it; the error_code overload reports failure instead of throwing.
    std::filesystem::create_directories(*folder, error);
    if (error) {
        // The error_code's value is passed on as the errno value, with the folder as the path.
        return fs::errorFromErrno(error.value(), *folder, "created");
    }
    // A folder is only recorded once creation succeeded, so a failed attempt is tried again on the
    // next call.
    made.insert(*folder);
    return *folder;
}

}  // namespace

std::string home() {
    return locations::home().string();
}
std::string usersFolder() {
    // The users folder is the parent of home, so "/home/u" gives "/home".
    return path::deletingLastComponent(home());
}
std::string loginName() {
    return locations::loginName();
}

std::string desktop() {
    return inHome("Desktop");
}
std::string documents() {
    return inHome("Documents");
}
std::string downloads() {
    return inHome("Downloads");
}
std::string pictures() {
    return inHome("Pictures");
}
std::string music() {
    return inHome("Music");
}
std::string movies() {
    return inHome("Movies");
}
std::string publicFolder() {
    return inHome("Public");
}

std::string applications() {
    return path::appendingComponent(locations::dataRoot().string(), "Applications");
}

std::string library() {
    // Inside a sandbox, the library is the container's own rather than the one in home.
    if (const auto profile = sandboxProfile()) {
        return containerLibrary(profile->bundleIdentifier);
    }
    return inHome("Library");
}

std::string containerLibrary(std::string_view bundleIdentifier) {
    // For "com.ex.app", this gives home/Library/Containers/com.ex.app/Data/Library.
    return path::appendingComponent(inHome("Library/Containers"),
                                    path::appendingComponent(bundleIdentifier, "Data/Library"));
}

std::string sandboxContainer(std::string_view bundleIdentifier) {
    const auto root = sim::fs::containerRoot(bundleIdentifier);
    // It is an empty string when containerRoot knows no container for the bundle.
    return root ? path::appendingComponent(*root, "Data") : std::string();
}

fs::Result<std::string> groupContainer(std::string_view groupIdentifier) {
    return ensureFolder(sim::fs::groupContainerPath(groupIdentifier), groupIdentifier);
}

fs::Result<std::string> applicationScripts(std::string_view bundleIdentifier) {
    return ensureFolder(sim::fs::applicationScriptsPath(bundleIdentifier), bundleIdentifier);
}

fs::Result<std::string> applicationScripts() {
    const auto profile = sandboxProfile();
    if (!profile) {
        // Outside a sandbox there is no bundle identifier to name the folder by, so it is reported
        // as not found.
        return fs::makeError(fs::ErrorCode::NoSuchFile, ENOENT, "Application Scripts", "found");
    }
    return applicationScripts(profile->bundleIdentifier);
}

std::string temporary() {
    if (const auto profile = sandboxProfile()) {
        std::string folder =
            path::appendingComponent(sandboxContainer(profile->bundleIdentifier), "tmp");
        std::error_code ignored;
        // The folder is made if it is missing; the error is ignored, and the path is returned
        // either way.
        std::filesystem::create_directories(folder, ignored);
        return folder;
    }
    const char* configured = std::getenv("TMPDIR");
    // Only an absolute TMPDIR is taken; an empty or relative value, or none at all, gives "/tmp".
    return configured != nullptr && *configured == '/' ? path::standardized(configured) : "/tmp";
}

}  // namespace platform::folders
