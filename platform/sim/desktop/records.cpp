// What the session recorded of the programs, its Applications folders, and the sleep notice.

#include "platform/desktop.h"
#include "platform/folders.h"
#include "platform/locations.h"
#include "platform/sim/desktop/app_registry.h"
#include "platform/sim/desktop/state_store.h"
#include "platform/sim/desktop/workspace_messages.h"

namespace platform::desktop {

using sim::SessionEffects;
using sim::SessionState;

std::vector<OpenedItem> openedItems() {
    // Each reader copies what it needs inside withSession and returns plain values, never a
    // reference into the session state.
    return sim::withSession([](SessionState& state, SessionEffects&) {
        std::vector<OpenedItem> items;
        for (const auto& record : state.opened) {
            items.push_back({record.item, record.application, record.bundleIdentifier});
        }
        return items;
    });
}

std::vector<SharedItems> sharedItems() {
    return sim::withSession([](SessionState& state, SessionEffects&) {
        std::vector<SharedItems> shared;
        for (const auto& record : state.shared) {
            shared.push_back({record.service, record.items});
        }
        return shared;
    });
}

std::filesystem::path sessionApplicationsFolder() {
    return folders::applications();
}

std::filesystem::path userApplicationsFolder() {
    return locations::home() / "Applications";
}

// A bundle that describeApplication rejects returns false without touching the session. Otherwise
// the described path is remembered, which may differ from bundlePath as given.
bool registerApplication(const std::filesystem::path& bundlePath) {
    auto application = sim::describeApplication(bundlePath);
    if (!application) {
        return false;
    }
    sim::withSession([&](SessionState& state, SessionEffects&) {
        sim::rememberApplication(state, application->path);
    });
    return true;
}

void postWillSleep(std::int32_t pid) {
    sim::withSession([&](SessionState&, SessionEffects& effects) {
        Value userInfo;
        userInfo.set("pid", pid);
        // A pid of 0 sends the message to no particular process. Any other pid addresses that
        // process. userInfo carries the pid in both cases.
        const auto target = pid == 0 ? std::nullopt : std::optional<std::int32_t>(pid);
        effects.send(sim::kWillSleepMessage, std::move(userInfo), target);
    });
}

}  // namespace platform::desktop
