// Event taps: listen-only observers of the events posted to the session, fed over the session
// bus so that a tap sees the events of every process.

#include <atomic>
#include <cstddef>

#include "platform/desktop.h"
#include "platform/input.h"
#include "platform/notify.h"
#include "platform/sim/desktop/event_routing.h"
#include "platform/sim/desktop/state_store.h"

namespace platform {
namespace {

// Counts the EventTap objects alive in this process: the constructor adds one and the destructor
// takes one away.
std::atomic<std::size_t> liveTaps{0};

}  // namespace

std::size_t desktop::eventTapCount() {
    return liveTaps.load();
}

// Impl is held in a shared_ptr, and the observer closures keep only weak pointers to it. A
// notification that arrives after the Impl has been destroyed finds nothing to lock and is
// dropped.
struct EventTap::Impl {
    EventMask mask = 0;
    Callback callback;
    std::atomic<bool> enabled{true};
    ObserverToken eventObserver = 0;
    ObserverToken noticeObserver = 0;

    void deliverEvent(const Notification& notification) {
        // A disabled tap ignores events, and notifications that fromThisSession rejects are
        // skipped.
        if (!enabled || !sim::fromThisSession(notification)) {
            return;
        }
        const Event event = sim::decodeEvent(notification.userInfo["event"]);
        // The callback runs only when the bit for the event's type is set in mask.
        if ((mask & eventMaskBit(event.type)) != 0) {
            callback(event);
        }
    }

    // Notices are not filtered by mask or by session. Only TapDisabledByTimeout looks at the
    // enabled flag; every other notice reaches the callback even while the tap is disabled.
    void deliverNotice(const Notification& notification) {
        Event notice;
        notice.type = static_cast<EventType>(
            static_cast<std::uint32_t>(notification.userInfo["notice"].integerValue()));
        if (notice.type == EventType::TapDisabledByTimeout) {
            if (notification.userInfo["trustRevoked"].boolValue() && isProcessTrusted(false)) {
                return;  // another program lost its trust
            }
            // exchange clears enabled and returns its old value, so each enabled tap is disabled
            // and told once, and an already disabled tap hears nothing.
            if (!enabled.exchange(false)) {
                return;  // only an enabled tap can be disabled, and told so
            }
        }
        callback(notice);
    }
};

std::unique_ptr<EventTap> EventTap::create(EventMask mask, Callback callback) {
    // No tap is made when isProcessTrusted(false) fails or the callback is empty.
    if (!isProcessTrusted(false) || !callback) {
        return nullptr;
    }
    auto impl = std::make_shared<Impl>();
    impl->mask = mask;
    impl->callback = std::move(callback);
    std::weak_ptr<Impl> weak = impl;
    auto& center = DistributedNotificationCenter::shared();
    impl->eventObserver =
        center.addObserver(sim::kTapEventNotification, sim::kDesktopNotificationObject,
                           [weak](const Notification& notification) {
                               if (auto alive = weak.lock()) {
                                   alive->deliverEvent(notification);
                               }
                           });
    impl->noticeObserver =
        center.addObserver(sim::kTapNoticeNotification, sim::kDesktopNotificationObject,
                           [weak](const Notification& notification) {
                               if (auto alive = weak.lock()) {
                                   alive->deliverNotice(notification);
                               }
                           });
    return std::unique_ptr<EventTap>(new EventTap(std::move(impl)));
}

EventTap::EventTap(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {
    ++liveTaps;
}

// Removes both observers, so no further notification reaches this tap.
EventTap::~EventTap() {
    --liveTaps;
    auto& center = DistributedNotificationCenter::shared();
    center.removeObserver(impl_->eventObserver);
    center.removeObserver(impl_->noticeObserver);
}

void EventTap::setEnabled(bool enabled) {
    impl_->enabled = enabled;
}

bool EventTap::isEnabled() const {
    return impl_->enabled;
}

}  // namespace platform
