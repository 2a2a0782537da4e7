// Events: their helpers and their posting.

#include <unistd.h>

#include "platform/input.h"
#include "platform/sim/desktop/event_routing.h"
#include "platform/sim/desktop/finder_queue.h"
#include "platform/sim/desktop/state_store.h"

namespace platform {
namespace {

// sourcePid is always overwritten with this process's id. The timestamp is set only when it is
// zero, so a time the caller supplied is kept.
void stamp(Event& event) {
    event.sourcePid = static_cast<std::int32_t>(::getpid());
    if (event.timestamp == 0) {
        event.timestamp = sim::monotonicSeconds();
    }
}

}  // namespace

// routeSessionEvent moves the session cursor only for these ten types.
bool isMouseEvent(EventType type) {
    switch (type) {
        case EventType::LeftMouseDown:
        case EventType::LeftMouseUp:
        case EventType::RightMouseDown:
        case EventType::RightMouseUp:
        case EventType::MouseMoved:
        case EventType::LeftMouseDragged:
        case EventType::RightMouseDragged:
        case EventType::OtherMouseDown:
        case EventType::OtherMouseUp:
        case EventType::OtherMouseDragged:
            return true;
        default:
            return false;
    }
}

// FlagsChanged counts as a key event, so modifier changes are delivered to Finder as well.
bool isKeyEvent(EventType type) {
    return type == EventType::KeyDown || type == EventType::KeyUp ||
           type == EventType::FlagsChanged;
}

std::int64_t Event::integerField(int field) const {
    const auto found = integerFields.find(field);
    // A missing field reads as 0, the same as a stored 0. Check integerFields.contains to tell the
    // two apart.
    return found == integerFields.end() ? 0 : found->second;
}

std::vector<Touch> Event::touchesMatching(unsigned phaseMask) const {
    std::vector<Touch> matching;
    for (const auto& touch : touches) {
        if ((static_cast<unsigned>(touch.phase) & phaseMask) != 0) {
            matching.push_back(touch);
        }
    }
    return matching;
}

// Maps a button index (0 left, 1 right, 2 other) and an action code to an event type. For example,
// button 1 with kDragged gives RightMouseDragged. kMoved gives MouseMoved only for button 0 and
// nullopt for the others, as do unknown actions.
std::optional<EventType> Event::mouseEventType(std::int32_t button, std::int32_t action) {
    constexpr int kDown = 1;
    constexpr int kUp = 0;
    constexpr int kDragged = 3;
    constexpr int kMoved = 6;
    struct Row {
        EventType down{};
        EventType up{};
        EventType dragged{};
        std::optional<EventType> moved;
    };
    static const Row rows[] = {
        {EventType::LeftMouseDown, EventType::LeftMouseUp, EventType::LeftMouseDragged,
         EventType::MouseMoved},
        {EventType::RightMouseDown, EventType::RightMouseUp, EventType::RightMouseDragged,
         std::nullopt},
        {EventType::OtherMouseDown, EventType::OtherMouseUp, EventType::OtherMouseDragged,
         std::nullopt},
    };
    // The range check comes before the rows lookup, which has exactly three entries.
    if (button < 0 || button > 2) {
        return std::nullopt;
    }
    const Row& row = rows[button];
    switch (action) {
        case kDown:
            return row.down;
        case kUp:
            return row.up;
        case kDragged:
            return row.dragged;
        case kMoved:
            return row.moved;
        default:
            return std::nullopt;
    }
}

Event Event::mouse(EventType type, Point location, std::int64_t button) {
    Event event;
    event.type = type;
    event.location = location;
    event.buttonNumber = button;
    return event;
}

// down false gives KeyUp. This helper never produces FlagsChanged.
Event Event::key(std::uint16_t keyCode, bool down, std::uint64_t flags) {
    Event event;
    event.type = down ? EventType::KeyDown : EventType::KeyUp;
    event.keyCode = keyCode;
    event.flags = flags;
    return event;
}

// The event is stamped before the transaction. routeSessionEvent then records it with no target
// pid, moves the cursor for mouse events, handles left clicks and Finder keys, and sends it to
// every tap.
void postEvent(Event event) {
    stamp(event);
    const auto folder = sim::sessionStateFolder();
    sim::runSessionTransaction(folder, [&](sim::SessionState& state, sim::SessionEffects& effects) {
        sim::routeSessionEvent(state, effects, event, folder);
    });
}

// Unlike postEvent, this records the target pid and leaves the cursor and the taps alone. Only
// Finder acts on what it receives.
void postEventToProcess(std::int32_t pid, Event event) {
    stamp(event);
    const auto folder = sim::sessionStateFolder();
    sim::runSessionTransaction(folder, [&](sim::SessionState& state, sim::SessionEffects& effects) {
        sim::routeProcessEvent(state, effects, pid, event, folder);
    });
}

// The cursor moves only for mouse events sent through postEvent, because routeProcessEvent never
// sets it.
Point cursorPosition() {
    return sim::withSession(
        [](sim::SessionState& state, sim::SessionEffects&) { return state.cursor; });
}

}  // namespace platform
