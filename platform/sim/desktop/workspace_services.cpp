// The workspace's notification centre, sharing services and login items.

#include <unistd.h>

#include <algorithm>
#include <memory>
#include <mutex>

#include "platform/notify.h"
#include "platform/path.h"
#include "platform/session.h"
#include "platform/sim/desktop/state_store.h"
#include "platform/sim/desktop/workspace_messages.h"
#include "platform/url.h"
#include "platform/workspace.h"

namespace platform {
namespace {

// A new session starts with a fresh centre, as the shared centre forgets its observers. The
// centre of an earlier session is kept (never destroyed), since callers may still hold it.
struct WorkspaceCenter {
    std::mutex mutex;
    std::vector<std::unique_ptr<NotificationCenter>> centers;  // the last one is current
    // False until the first request and again after each session reset; while it is false, the
    // next notificationCenter call makes a new centre.
    bool current = false;
};

WorkspaceCenter& workspaceCenter() {
    // Made once on first use and never freed, so the pointer captured by the reset hook stays
    // valid.
    static auto* instance = [] {
        auto* made = new WorkspaceCenter;
        onSessionReset([made] {
            std::lock_guard lock(made->mutex);
            made->current = false;
        });
        return made;
    }();
    return *instance;
}

// Relays the machine-wide will-sleep message to one centre; the captured raw pointer stays valid
// because centres are never destroyed.
void listenForSleep(NotificationCenter* center) {
    DistributedNotificationCenter::shared().addObserver(
        sim::kWillSleepMessage, sim::kDesktopNotificationObject,
        [center](const Notification& message) {
            const auto pid = message.userInfo["pid"].integerValue();
            // Only messages from this session count, and only those for this process or for every
            // process (pid 0).
            if (sim::fromThisSession(message) && (pid == 0 || pid == ::getpid())) {
                center->post(kWorkspaceWillSleepNotification);
            }
        });
}

std::string standardizedBundlePath(const std::string& bundlePath) {
    return path::standardized(bundlePath);
}

}  // namespace

NotificationCenter& Workspace::notificationCenter() {
    auto& workspace = workspaceCenter();
    std::lock_guard lock(workspace.mutex);
    // The listener is attached right after the centre is made, still under the lock, so each new
    // centre is wired once.
    if (!workspace.current) {
        workspace.centers.push_back(std::make_unique<NotificationCenter>());
        workspace.current = true;
        listenForSleep(workspace.centers.back().get());
    }
    return *workspace.centers.back();
}

// Only the AirDrop service exists here; any other name gives nullopt.
std::optional<SharingService> SharingService::named(const std::string& name) {
    if (name != kSharingServiceSendViaAirDrop) {
        return std::nullopt;
    }
    return SharingService(name);
}

// An empty list is refused, as is any URL that does not parse as a file URL.
bool SharingService::canPerform(const std::vector<std::string>& itemURLs) const {
    return !itemURLs.empty() &&
           std::all_of(itemURLs.begin(), itemURLs.end(),
                       [](const std::string& url) { return Url::parse(url).isFileUrl(); });
}

bool SharingService::perform(const std::vector<std::string>& itemURLs) const {
    if (!canPerform(itemURLs)) {
        return false;
    }
    // Performing only records the service name and items in the session's shared list.
    sim::withSession([&](sim::SessionState& state, sim::SessionEffects&) {
        state.shared.push_back({name_, itemURLs});
    });
    return true;
}

// Returns a copy of the list taken inside the session, so later changes do not reach the caller.
std::vector<std::string> loginItems() {
    return sim::withSession(
        [](sim::SessionState& state, sim::SessionEffects&) { return state.loginItems; });
}

void addLoginItem(const std::string& bundlePath) {
    // Both add and remove standardise the path first, so they compare items in one form.
    const auto item = standardizedBundlePath(bundlePath);
    sim::withSession([&](sim::SessionState& state, sim::SessionEffects&) {
        auto& items = state.loginItems;
        // Adding an item that is already listed does nothing, which keeps the list free of
        // duplicates.
        if (std::find(items.begin(), items.end(), item) == items.end()) {
            items.push_back(item);
        }
    });
}

bool removeLoginItem(const std::string& bundlePath) {
    const auto item = standardizedBundlePath(bundlePath);
    return sim::withSession([&](sim::SessionState& state, sim::SessionEffects&) {
        // True when at least one matching entry was erased.
        return std::erase(state.loginItems, item) > 0;
    });
}

}  // namespace platform
