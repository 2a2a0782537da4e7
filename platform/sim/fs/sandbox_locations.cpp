/*
 * Derives the sandbox's fixed places from a profile: per-identifier folders under the data root
 * for the container, group containers and application scripts, and system folders plus the
 * program's own bundle as read-only. Every identifier passes isUsableIdentifier first. An
 * identifier that could climb out of its parent folder, or reach across into another one,
 * therefore yields no location rather than a wrong one.
 */
#include "platform/sim/fs/sandbox_locations.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "platform/locations.h"
#include "platform/path.h"

namespace platform::sim::fs {
namespace {

std::string dataRoot() {
    return locations::dataRoot().string();
}

std::optional<std::string> below(std::string_view folder, std::string_view identifier) {
    if (!isUsableIdentifier(identifier)) {
        return std::nullopt;
    }
    return path::appendingComponent(path::appendingComponent(dataRoot(), folder), identifier);
}

// The bundle the running program belongs to (the nearest "*.app" folder above its executable),
// else the executable's folder.
std::string ownBundleFolder() {
    std::string executable(4096, '\0');
    // readlink writes no terminator, so the string is cut to the returned length; an error or
    // empty result gives an empty folder, which readableSandboxLocations leaves out.
    const ssize_t n = ::readlink("/proc/self/exe", executable.data(), executable.size());
    if (n <= 0) {
        return {};
    }
    executable.resize(static_cast<std::size_t>(n));
    // Walks up from the executable's folder: /opt/Tool.app/bin/tool gives /opt/Tool.app, while
    // /usr/local/bin/tool, with no such folder above it, gives /usr/local/bin.
    for (std::string folder = path::deletingLastComponent(executable); folder != "/";
         folder = path::deletingLastComponent(folder)) {
        if (path::extension(folder) == "app") {
            return folder;
        }
    }
    return path::deletingLastComponent(executable);
}

}  // namespace

bool isUsableIdentifier(std::string_view identifier) {
    // Accepts only what can stand as a single path component: not empty, not "." or "..", and with
    // no slash or NUL.
    return !identifier.empty() && identifier != "." && identifier != ".." &&
           identifier.find('/') == std::string_view::npos &&
           identifier.find('\0') == std::string_view::npos;
}

std::optional<std::string> containerRoot(std::string_view bundleIdentifier) {
    return below("Containers", bundleIdentifier);
}

std::optional<std::string> groupContainerPath(std::string_view groupIdentifier) {
    return below("Group Containers", groupIdentifier);
}

std::optional<std::string> applicationScriptsPath(std::string_view bundleIdentifier) {
    return below("Application Scripts", bundleIdentifier);
}

std::vector<std::string> writableSandboxLocations(const SandboxProfile& profile) {
    std::vector<std::string> locations;
    if (auto container = containerRoot(profile.bundleIdentifier)) {
        locations.push_back(*container);
    }
    for (const auto& group : profile.appGroups) {
        if (auto container = groupContainerPath(group)) {
            locations.push_back(*container);
        }
    }
    return locations;
}

std::vector<std::string> readableSandboxLocations(const SandboxProfile& profile) {
    // Computed once per process, on the first call.
    static const std::string bundle = ownBundleFolder();
    std::vector<std::string> locations = {"/usr",  "/lib", "/lib64", "/bin",
                                          "/sbin", "/etc", "/opt"};
    if (!bundle.empty()) {
        locations.push_back(bundle);
    }
    if (auto scripts = applicationScriptsPath(profile.bundleIdentifier)) {
        locations.push_back(*scripts);
    }
    return locations;
}

void prepareSandboxContainer(const SandboxProfile& profile) {
    if (auto container = containerRoot(profile.bundleIdentifier)) {
        // Creation errors are ignored; a container that could not be made is then missing from the
        // resolved writable locations.
        std::error_code ignored;
        std::filesystem::create_directories(path::appendingComponent(*container, "Data/tmp"),
                                            ignored);
    }
}

}  // namespace platform::sim::fs
