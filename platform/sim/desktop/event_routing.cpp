#include "platform/sim/desktop/event_routing.h"

#include "platform/sim/desktop/applications.h"
#include "platform/sim/desktop/finder_model.h"
#include "platform/sim/desktop/finder_queue.h"
#include "platform/sim/desktop/window_list.h"

namespace platform::sim {
namespace {

void record(SessionEffects& effects, const Event& event, std::optional<std::int32_t> targetPid) {
    effects.postedEvents.push_back({event, targetPid});
}

// A left click raises the window under it and activates its owner; Finder also selects.
void clickAt(SessionState& state, Point point) {
    const auto* hit = windowAtPoint(state, point);
    if (hit == nullptr || !hit->ownerPid) {
        return;
    }
    const WindowInfo window = *hit;
    if (isFinder(state, *window.ownerPid)) {
        finderClick(state, window, point);
        return;
    }
    if (!isDesktopWindow(window)) {
        raiseWindow(state, window.number);
    }
    activate(state, *window.ownerPid);
}

// A click posted to Finder's process for one of its windows brings that window forward, the
// way a click on its title bar would; the selection stays. Without a window it lands where it
// points, among Finder's windows.
void finderProcessClick(SessionState& state, const Event& event) {
    if (!event.integerFields.contains(event_field::TargetWindowNumber)) {
        const auto* hit = windowAtPoint(state, event.location);
        if (hit != nullptr && hit->ownerPid == state.finder.pid) {
            finderClick(state, *hit, event.location);
        }
        return;
    }
    const auto number =
        static_cast<std::uint32_t>(event.integerField(event_field::TargetWindowNumber));
    const auto* window = findWindow(state, number);
    if (window == nullptr || window->ownerPid != state.finder.pid) {
        return;
    }
    if (findFinderWindow(state, number) != nullptr) {
        focusFolderWindow(state, number);
    } else {
        focusDesktop(state);
    }
}

}  // namespace

void routeSessionEvent(SessionState& state, SessionEffects& effects, const Event& event,
                       const std::filesystem::path& stateFolder) {
    record(effects, event, std::nullopt);
    if (isMouseEvent(event.type)) {
        state.cursor = event.location;
    }
    if (event.type == EventType::LeftMouseDown) {
        clickAt(state, event.location);
    } else if (isKeyEvent(event.type) && isFinder(state, state.frontmostPid)) {
        deliverKeyToFinder(state, effects, event, stateFolder);
    }
    Value userInfo;
    userInfo.set("event", encodeEvent(event));
    effects.send(kTapEventNotification, std::move(userInfo), std::nullopt);
}

void routeProcessEvent(SessionState& state, SessionEffects& effects, std::int32_t pid,
                       const Event& event, const std::filesystem::path& stateFolder) {
    record(effects, event, pid);
    if (!isFinder(state, pid)) {
        return;
    }
    if (event.type == EventType::LeftMouseDown) {
        finderProcessClick(state, event);
    } else if (isKeyEvent(event.type)) {
        deliverKeyToFinder(state, effects, event, stateFolder);
    }
}

}  // namespace platform::sim
