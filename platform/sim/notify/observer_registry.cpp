/*
 * Keeps an ordered list of observers under one mutex, each holding a token, optional name and
 * object filters, and a shared handler. add issues increasing tokens from nextToken_, which starts
 * at 1. remove and clear move entries out while locked and let them be destroyed after the lock is
 * released. deliver copies the matching entries while locked, then calls them with the lock
 * released, checking each token again before its call.
 */
#include "platform/sim/notify/observer_registry.h"

#include <algorithm>
#include <iterator>

namespace platform::sim {

bool ObserverRegistry::Observer::matches(const Notification& notification) const {
    // An absent filter matches anything, so an observer with neither a name nor an object receives
    // every notification.
    return (!name || *name == notification.name) && (!object || *object == notification.object);
}

ObserverToken ObserverRegistry::add(std::optional<std::string> name,
                                    std::optional<std::string> object,
                                    NotificationHandler handler) {
    std::lock_guard lock(mutex_);
    const ObserverToken token = nextToken_++;
    // The handler is shared so that the copies taken by deliver stay callable even if remove
    // destroys the registry's own entry in the meantime.
    observers_.push_back(Observer{token, std::move(name), std::move(object),
                                  std::make_shared<const NotificationHandler>(std::move(handler))});
    return token;
}

// Removed handlers are destroyed after the lock is released: what they hold may itself
// remove observers when it goes.
void ObserverRegistry::remove(ObserverToken token) {
    // Declared before the lock_guard, so it is destroyed after the lock is released.
    std::vector<Observer> removed;
    std::lock_guard lock(mutex_);
    // The stable partition keeps the remaining observers in the order they were added, which is
    // the order deliver calls them in; an unknown token moves nothing.
    auto first =
        std::stable_partition(observers_.begin(), observers_.end(),
                              [token](const Observer& each) { return each.token != token; });
    std::move(first, observers_.end(), std::back_inserter(removed));
    observers_.erase(first, observers_.end());
}

void ObserverRegistry::clear() {
    std::vector<Observer> removed;
    std::lock_guard lock(mutex_);
    removed.swap(observers_);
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
        // An observer removed after the copy, for example by an earlier handler, is skipped, and
        // an empty handler is never called.
        if (isRegistered(observer.token) && *observer.handler) {
            (*observer.handler)(notification);
        }
    }
}

}  // namespace platform::sim
