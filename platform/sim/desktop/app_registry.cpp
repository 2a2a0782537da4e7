/*
 * Lists the installed applications. Finder comes first, then the .app bundles in the session and
 * user Applications folders, then registered bundles whose paths were not already found. Each
 * folder's entries are sorted, so the order stays the same from one scan to the next.
 * installedApplications rescans on every call unless an InstalledApplicationsScope is alive on the
 * calling thread. Within a scope, the first result is cached in a thread_local and reused until
 * the outermost scope ends. rememberApplication adds paths to the registered list that later scans
 * consult.
 */
#include "platform/sim/desktop/app_registry.h"

#include <algorithm>
#include <system_error>

#include "platform/bundle.h"
#include "platform/desktop.h"
#include "platform/sim/desktop/state_store.h"

namespace platform::sim {
namespace {

// Applications may sit one folder down (a "Utilities" folder); bundles are not entered.
constexpr int kSearchDepth = 2;

bool isApplicationBundleName(const std::filesystem::path& path) {
    return path.extension() == ".app";
}

void collect(const std::filesystem::path& folder, int depth,
             std::vector<InstalledApplication>& found) {
    std::error_code error;
    std::vector<std::filesystem::path> entries;
    // An error on opening or advancing ends the listing quietly, so an unreadable folder
    // contributes nothing.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        entries.push_back(it->path());
    }
    // Sorting makes the scan order, and so which application a name lookup meets first,
    // independent of directory order.
    std::sort(entries.begin(), entries.end());
    for (const auto& entry : entries) {
        // Plain files and broken links are skipped; is_directory follows symbolic links, so a
        // linked bundle or folder still counts.
        if (!std::filesystem::is_directory(entry, error)) {
            continue;
        }
        if (isApplicationBundleName(entry)) {
            if (auto application = describeApplication(entry)) {
                found.push_back(std::move(*application));
            }
        } else if (depth > 1 && entry.filename().string().front() != '.') {
            collect(entry, depth - 1, found);
        }
    }
}

// The reading of the thread's outermost InstalledApplicationsScope, once taken.
struct ScopedReading {
    // The number of InstalledApplicationsScope objects alive on this thread; the cache is used
    // only while it is positive.
    int depth = 0;
    std::optional<std::vector<InstalledApplication>> applications;
};

// Being thread_local, each thread has its own cache, and one thread's scopes never see another
// thread's reading.
thread_local ScopedReading scopedReading;

std::vector<InstalledApplication> readInstalledApplications() {
    // Only the registered paths are copied out of the session, so the disk scan runs after the
    // session callback has returned.
    const auto registered = withSession(
        [](SessionState& state, SessionEffects&) { return state.registeredApplications; });
    return scanInstalledApplications(registered);
}

}  // namespace

std::optional<InstalledApplication> describeApplication(const std::filesystem::path& bundlePath) {
    std::error_code error;
    if (!std::filesystem::is_directory(bundlePath, error)) {
        return std::nullopt;
    }
    auto bundle = Bundle::atPath(bundlePath);
    if (!bundle) {
        return std::nullopt;
    }
    const auto executable = bundle->executablePath();
    if (!executable) {
        return std::nullopt;
    }
    // lexically_normal keeps a trailing slash as an empty filename. For /Applications/X.app/ the
    // parent /Applications/X.app is taken, which gives the stem X.
    auto clean = bundlePath.lexically_normal();
    if (clean.filename().empty()) {
        clean = clean.parent_path();
    }
    return InstalledApplication{clean.string(), bundle->bundleIdentifier(), clean.stem().string(),
                                executable->string()};
}

InstalledApplication finderApplication() {
    return {kFinderBundlePath, kFinderBundleIdentifier, kFinderName,
            std::string(kFinderBundlePath) + "/Contents/MacOS/Finder"};
}

std::vector<InstalledApplication> scanInstalledApplications(
    const std::vector<std::string>& registered) {
    std::vector<InstalledApplication> found{finderApplication()};
    collect(desktop::sessionApplicationsFolder(), kSearchDepth, found);
    collect(desktop::userApplicationsFolder(), kSearchDepth, found);
    for (const auto& path : registered) {
        // Registered paths are compared with the paths describeApplication produced for the folder
        // scan. Bundles that no longer describe an application are dropped.
        auto application = describeApplication(path);
        const bool listed = application && std::any_of(found.begin(), found.end(),
                                                       [&](const InstalledApplication& known) {
                                                           return known.path == application->path;
                                                       });
        if (application && !listed) {
            found.push_back(std::move(*application));
        }
    }
    return found;
}

std::vector<InstalledApplication> installedApplications() {
    // Outside any scope, every call rescans.
    if (scopedReading.depth == 0) {
        return readInstalledApplications();
    }
    if (!scopedReading.applications) {
        scopedReading.applications = readInstalledApplications();
    }
    return *scopedReading.applications;
}

void rememberApplication(SessionState& state, const std::string& bundlePath) {
    auto& registered = state.registeredApplications;
    if (std::find(registered.begin(), registered.end(), bundlePath) == registered.end()) {
        registered.push_back(bundlePath);
    }
}

}  // namespace platform::sim

namespace platform {

InstalledApplicationsScope::InstalledApplicationsScope() {
    ++sim::scopedReading.depth;
}

InstalledApplicationsScope::~InstalledApplicationsScope() {
    // Only the end of the outermost scope drops the cache, so nested scopes share one reading.
    if (--sim::scopedReading.depth == 0) {
        sim::scopedReading.applications.reset();
    }
}

}  // namespace platform
