#include "platform/sim/notify/observer_registry.h"

#include <algorithm>

namespace platform::sim {

bool ObserverRegistry::Observer::matches(const Notification& notification) const {
    return (!name || *name == notification.name) && (!object || *object == notification.object);
}

ObserverToken ObserverRegistry::add(std::optional<std::string> name,
                                    std::optional<std::string> object,
                                    NotificationHandler handler) {
    std::lock_guard lock(mutex_);
    const ObserverToken token = nextToken_++;
    observers_.push_back(Observer{token, std::move(name), std::move(object),
                                  std::make_shared<const NotificationHandler>(std::move(handler))});
    return token;
}

void ObserverRegistry::remove(ObserverToken token) {
    std::lock_guard lock(mutex_);
    std::erase_if(observers_, [token](const Observer& each) { return each.token == token; });
}

void ObserverRegistry::clear() {
    std::lock_guard lock(mutex_);
    observers_.clear();
}

bool ObserverRegistry::isRegistered(ObserverToken token) const {
    std::lock_guard lock(mutex_);
    return std::any_of(observers_.begin(), observers_.end(),
                       [token](const Observer& each) { return each.token == token; });
}

void ObserverRegistry::deliver(const Notification& notification) const {
    std::vector<Observer> matching;
    {
        std::lock_guard lock(mutex_);
        std::copy_if(observers_.begin(), observers_.end(), std::back_inserter(matching),
                     [&](const Observer& each) { return each.matches(notification); });
    }
    for (const auto& observer : matching) {
        if (isRegistered(observer.token) && *observer.handler) {
            (*observer.handler)(notification);
        }
    }
}

}  // namespace platform::sim
