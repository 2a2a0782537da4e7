// The workspace: opening items and URLs, launching and finding applications.

#include "platform/workspace.h"

#include "platform/fs.h"
#include "platform/log.h"
#include "platform/path.h"
#include "platform/sim/desktop/app_registry.h"
#include "platform/sim/desktop/application_launch.h"
#include "platform/sim/desktop/applications.h"
#include "platform/sim/desktop/finder_model.h"
#include "platform/sim/desktop/state_store.h"
#include "platform/url.h"

namespace platform {
namespace {

// A bundle counts as an application only when describeApplication can read it; any other bundle
// falls through to the later branches of openFile.
bool isApplicationBundle(const std::string& path) {
    return fs::isBundle(path) && sim::describeApplication(path).has_value();
}

}  // namespace

Workspace& Workspace::shared() {
    static Workspace instance;
    return instance;
}

bool Workspace::openFile(const std::string& path) {
    if (!fs::exists(path)) {
        log::warning("cannot open {}: it does not exist", path);
        return false;
    }
    // Tested before the folder branch, so a launchable bundle is launched rather than shown in a
    // Finder window.
    if (isApplicationBundle(path)) {
        return launchApplicationAtPath(path).has_value();
    }
    if (fs::isDirectory(path)) {
        // A folder opens as a Finder window inside one session transaction.
        sim::withSession([&](sim::SessionState& state, sim::SessionEffects&) {
            sim::openFolderWindow(state, path);
        });
        return true;
    }
    // A file with a default application is handed to it. A file without one is still recorded as
    // opened and counts as success.
    if (auto application = sim::defaultApplicationForFile(path)) {
        return sim::openWithApplication(*application, {}, {path}).has_value();
    }
    sim::recordOpenedWithoutApplication(path);
    return true;
}

bool Workspace::openFile(const std::string& path, const std::string& applicationName) {
    if (!fs::exists(path)) {
        log::warning("cannot open {}: it does not exist", path);
        return false;
    }
    auto application = sim::resolveApplication(applicationName);
    if (!application) {
        log::warning("cannot open {}: no application named {}", path, applicationName);
        return false;
    }
    // Only a plain folder needs an application that opens folders; a bundle is passed on like a
    // document.
    if (fs::isDirectory(path) && !fs::isBundle(path) && !sim::opensFolders(*application)) {
        log::warning("cannot open {}: {} does not open folders", path, applicationName);
        return false;
    }
    return sim::openWithApplication(*application, {}, {path}).has_value();
}

bool Workspace::openURL(const std::string& url) {
    const auto parsed = Url::parse(url);
    if (!parsed.isValid()) {
        log::warning("cannot open the URL {}: it is none", url);
        return false;
    }
    // A file URL goes through openFile with its path. Any other valid URL is only recorded as
    // opened, with no application, and returns true.
    if (parsed.isFileUrl()) {
        return openFile(parsed.path());
    }
    sim::recordOpenedWithoutApplication(parsed.string());
    return true;
}

bool Workspace::launchApplication(const std::string& nameOrPath) {
    auto application = sim::resolveApplication(nameOrPath);
    if (!application) {
        log::warning("cannot launch {}: no such application", nameOrPath);
        return false;
    }
    // An empty item list launches the application without documents.
    return sim::openWithApplication(*application, {}, {}).has_value();
}

bool Workspace::launchApplicationWithBundleIdentifier(const std::string& bundleIdentifier) {
    auto application = sim::applicationWithBundleIdentifier(bundleIdentifier);
    if (!application) {
        log::warning("cannot launch {}: no such application", bundleIdentifier);
        return false;
    }
    return sim::openWithApplication(*application, {}, {}).has_value();
}

std::optional<std::int32_t> Workspace::launchApplicationAtPath(const std::string& bundlePath,
                                                               const LaunchOptions& options) {
    // A relative path gets a './' prefix, so 'Tool.app' is passed as './Tool.app' and carries a
    // slash.
    auto application =
        sim::resolveApplication(path::isAbsolute(bundlePath) ? bundlePath : "./" + bundlePath);
    if (!application) {
        log::warning("cannot launch {}: no application there", bundlePath);
        return std::nullopt;
    }
    return sim::openWithApplication(*application, options, {});
}

std::optional<std::string> Workspace::fullPathForApplication(const std::string& name) const {
    // Anything containing a slash returns nothing, even the path of an existing application.
    if (name.find('/') != std::string::npos) {
        return std::nullopt;  // a name, not a path
    }
    auto application = sim::resolveApplication(name);
    return application ? std::optional(application->path) : std::nullopt;
}

std::vector<std::string> Workspace::applicationPathsForBundleIdentifier(
    const std::string& bundleIdentifier) const {
    std::vector<std::string> paths;
    for (const auto& application : installedApplications()) {
        // An empty identifier matches nothing, even applications whose identifier is empty.
        if (!bundleIdentifier.empty() && application.bundleIdentifier == bundleIdentifier) {
            paths.push_back(application.path);
        }
    }
    return paths;
}

std::vector<InstalledApplication> Workspace::installedApplications() const {
    return sim::installedApplications();
}

std::vector<RunningApplication> Workspace::runningApplications() const {
    // Reading runs a full transaction, so ended applications are tidied first. When the session
    // cannot be locked, the result is an empty list.
    return sim::withSession([](sim::SessionState& state, sim::SessionEffects&) {
        std::vector<RunningApplication> running;
        for (const auto& entry : state.applications) {
            running.push_back(sim::toRunningApplication(entry));
        }
        return running;
    });
}

std::vector<RunningApplication> Workspace::runningApplications(
    const std::string& bundleIdentifier) const {
    auto running = runningApplications();
    // Keeps only exact matches of the identifier.
    std::erase_if(running, [&](const RunningApplication& application) {
        return application.bundleIdentifier != bundleIdentifier;
    });
    return running;
}

std::optional<RunningApplication> Workspace::frontmostApplication() const {
    return sim::withSession([](sim::SessionState& state, sim::SessionEffects&) {
        // Nothing when the frontmost pid is not among the listed applications.
        const auto* entry = sim::findApplication(state, state.frontmostPid);
        return entry == nullptr ? std::optional<RunningApplication>()
                                : std::optional(sim::toRunningApplication(*entry));
    });
}

bool Workspace::activateApplication(std::int32_t pid) {
    // False both when activate refuses and when the session cannot be locked, since withSession
    // then returns its default.
    return sim::withSession(
        [&](sim::SessionState& state, sim::SessionEffects&) { return sim::activate(state, pid); });
}

void Workspace::activateCurrentApplication() {
    // The entry is built before the transaction. Listing it where missing and activating it happen
    // in one transaction, so no other process sees it listed but not yet frontmost.
    const auto entry = sim::currentProcessEntry();
    sim::withSession([&](sim::SessionState& state, sim::SessionEffects&) {
        if (sim::findApplication(state, entry.pid) == nullptr) {
            sim::addApplication(state, entry);
        }
        sim::activate(state, entry.pid);
    });
}

bool Workspace::selectFile(const std::string& path, const std::string& rootPath) {
    if (!fs::entryExists(path)) {
        log::warning("cannot reveal {}: it does not exist", path);
        return false;
    }
    // Without a root, the item's parent folder opens: for /a/b/c.txt that is /a/b, with c.txt
    // selected.
    const auto folder = rootPath.empty() ? path::deletingLastComponent(path) : rootPath;
    sim::withSession([&](sim::SessionState& state, sim::SessionEffects&) {
        // The selection holds only the item's name, relative to the folder of the window just
        // opened.
        const auto number = sim::openFolderWindow(state, folder);
        sim::findFinderWindow(state, number)->selection = {path::lastComponent(path)};
    });
    return true;
}

}  // namespace platform
