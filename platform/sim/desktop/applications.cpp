/*
 * Keeps the session's list of running applications consistent. Entries are added or replaced by
 * pid, removed together with their windows, activated, and pruned once their process has ended.
 * Whenever the frontmost application goes, the frontmost pid falls back to Finder, or to 0. The
 * calling process describes itself from its executable path, taking bundle details only when it
 * runs from <bundle>/Contents/MacOS. It registers itself once per state folder per process,
 * tracked in a set that a session reset empties.
 */
#include "platform/sim/desktop/applications.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <set>
#include <string>

#include "platform/bundle.h"
#include "platform/session.h"
#include "platform/sim/desktop/processes.h"

namespace platform::sim {
namespace {

struct Registrations {
    std::mutex mutex;
    std::set<std::string> sessions;  // state folders this process has registered in
};

Registrations& registrations() {
    // Allocated once and never destroyed, so the pointer captured by the reset handler stays
    // valid; the handler is registered only on first use.
    static Registrations* instance = [] {
        auto* made = new Registrations;
        onSessionReset([made] {
            std::lock_guard lock(made->mutex);
            made->sessions.clear();
        });
        return made;
    }();
    return *instance;
}

bool firstUseOf(const std::filesystem::path& stateFolder) {
    auto& r = registrations();
    std::lock_guard lock(r.mutex);
    // insert reports true only for a folder not yet in the set, so the first call per folder
    // returns true and later ones false, until a reset clears the set.
    return r.sessions.insert(stateFolder.string()).second;
}

std::string bundleName(const Bundle& bundle) {
    auto name = bundle.displayName();
    return name.empty() ? bundle.bundlePath().stem().string() : name;
}

bool runsFromBundle(const std::filesystem::path& executable) {
    const auto folder = executable.parent_path();
    // Only the two parent folder names are checked: /X.app/Contents/MacOS/x qualifies, and no
    // bundle is opened here.
    return folder.filename() == "MacOS" && folder.parent_path().filename() == "Contents";
}

}  // namespace

ApplicationEntry currentProcessEntry() {
    ApplicationEntry entry;
    entry.pid = static_cast<std::int32_t>(::getpid());
    // A start time that cannot be read is stored as 0.
    entry.startTime = processStartTime(::getpid()).value_or(0);
    const auto executable = currentExecutablePath();
    entry.executablePath = executable.string();
    entry.name = executable.filename().string();
    if (runsFromBundle(executable)) {
        const Bundle bundle = Bundle::main();
        entry.bundleIdentifier = bundle.bundleIdentifier();
        // Bundle name and path are used only when the bundle has an identifier; otherwise the
        // entry stays named after its executable.
        if (!entry.bundleIdentifier.empty()) {
            entry.name = bundleName(bundle);
            entry.bundlePath = bundle.bundlePath().string();
        }
    }
    return entry;
}

std::string programBundleIdentifier() {
    const char* chosen = std::getenv("MENUVIA_MAIN_BUNDLE");
    // An empty MENUVIA_MAIN_BUNDLE counts the same as an unset one.
    const bool named = chosen != nullptr && *chosen != '\0';
    // Asking for the main bundle of a program without one only earns a warning in the log.
    if (!named && !runsFromBundle(currentExecutablePath())) {
        return {};
    }
    return Bundle::main().bundleIdentifier();
}

void tidyApplications(SessionState& state) {
    // Ended pids are collected first, then the applications and windows belonging to them are
    // erased in one pass each.
    std::set<std::int32_t> ended;
    for (const auto& application : state.applications) {
        if (!processIsAlive(application.pid, application.startTime)) {
            ended.insert(application.pid);
        }
    }
    if (ended.empty()) {
        return;
    }
    std::erase_if(state.applications,
                  [&](const ApplicationEntry& entry) { return ended.contains(entry.pid); });
    std::erase_if(state.windows, [&](const WindowInfo& window) {
        // Windows without an owner pid are always kept.
        return window.ownerPid && ended.contains(*window.ownerPid);
    });
    if (ended.contains(state.frontmostPid)) {
        state.frontmostPid = state.finder.running ? state.finder.pid : 0;
    }
}

void registerCurrentProcess(SessionState& state, const std::filesystem::path& stateFolder) {
    if (!firstUseOf(stateFolder)) {
        return;
    }
    auto entry = currentProcessEntry();
    // Only a bundled process with an identifier is listed, yet a plain program still uses up its
    // first-use registration for this folder.
    if (!entry.bundleIdentifier.empty()) {
        addApplication(state, entry);
    }
}

ApplicationEntry* findApplication(SessionState& state, std::int32_t pid) {
    auto it = std::find_if(state.applications.begin(), state.applications.end(),
                           [pid](const ApplicationEntry& entry) { return entry.pid == pid; });
    return it == state.applications.end() ? nullptr : &*it;
}

const ApplicationEntry* findApplication(const SessionState& state, std::int32_t pid) {
    // The const overload reuses the mutable search and changes nothing.
    return findApplication(const_cast<SessionState&>(state), pid);
}

ApplicationEntry& addApplication(SessionState& state, const ApplicationEntry& entry) {
    // An entry whose pid is already listed overwrites the old one, so a reused pid takes on the
    // new details.
    if (auto* listed = findApplication(state, entry.pid)) {
        *listed = entry;
        return *listed;
    }
    state.applications.push_back(entry);
    return state.applications.back();
}

bool removeApplication(SessionState& state, std::int32_t pid) {
    const auto removed = std::erase_if(
        state.applications, [pid](const ApplicationEntry& entry) { return entry.pid == pid; });
    std::erase_if(state.windows,
                  [pid](const WindowInfo& window) { return window.ownerPid == pid; });
    if (state.frontmostPid == pid) {
        // Finder does not take over the front when it is the one being removed.
        state.frontmostPid = state.finder.running && state.finder.pid != pid ? state.finder.pid : 0;
    }
    return removed > 0;
}

bool activate(SessionState& state, std::int32_t pid) {
    if (findApplication(state, pid) == nullptr) {
        return false;
    }
    state.frontmostPid = pid;
    return true;
}

std::int32_t takeSimulatedPid(SessionState& state) {
    // Simulated pids start at whichever is higher, kFirstSimulatedPid or the stored next value,
    // and each call uses up one.
    state.nextSimulatedPid = std::max(state.nextSimulatedPid, kFirstSimulatedPid);
    return state.nextSimulatedPid++;
}

RunningApplication toRunningApplication(const ApplicationEntry& entry) {
    return {entry.pid, entry.bundleIdentifier, entry.name, entry.bundlePath, entry.executablePath};
}

}  // namespace platform::sim
