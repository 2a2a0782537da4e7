/*
 * Implements the notification centre by forwarding every call to one ObserverRegistry kept behind
 * a pointer to Impl, whose mutex lets add, remove and post be called from any thread. The shared
 * centre is built once, on first use, and registers a session-reset callback that drops all of its
 * observers.
 */
#include <mutex>

#include "platform/notify.h"
#include "platform/session.h"
#include "platform/sim/notify/observer_registry.h"

namespace platform {

struct NotificationCenter::Impl {
    sim::ObserverRegistry observers;
};

NotificationCenter::NotificationCenter() : impl_(std::make_unique<Impl>()) {}
NotificationCenter::~NotificationCenter() = default;

NotificationCenter& NotificationCenter::shared() {
    // Never destroyed: observers may still post from other threads while the process exits.
    static auto* center = [] {
        auto* created = new NotificationCenter;
        // After a reset, observers added earlier receive nothing further, and their old tokens
        // remove nothing because no entry carries them any longer.
        onSessionReset([created] { created->impl_->observers.clear(); });
        return created;
    }();
    return *center;
}

ObserverToken NotificationCenter::addObserver(std::optional<std::string> name,
                                              std::optional<std::string> object,
                                              NotificationHandler handler) {
    return impl_->observers.add(std::move(name), std::move(object), std::move(handler));
}

void NotificationCenter::removeObserver(ObserverToken token) {
    impl_->observers.remove(token);
}

void NotificationCenter::post(const Notification& notification) {
    impl_->observers.deliver(notification);
}

void NotificationCenter::post(const std::string& name, const std::string& object, Value userInfo) {
    // Packs the three parts into a Notification and delivers it through the other overload.
    post(Notification{name, object, std::move(userInfo)});
}

}  // namespace platform
