#pragma once

// The observers of one notification centre, safe to use from any thread. Handlers are called
// outside the registry's lock, so a handler may add or remove observers.

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/notify.h"

namespace platform::sim {

class ObserverRegistry {
  public:
    ObserverToken add(std::optional<std::string> name, std::optional<std::string> object,
                      NotificationHandler handler);
    void remove(ObserverToken token);
    void clear();

    // Calls every observer matching the notification, in the order they were added. Only
    // observers registered when delivery starts are considered, and each is checked again
    // just before its call.
    void deliver(const Notification& notification) const;

  private:
    struct Observer {
        ObserverToken token;
        std::optional<std::string> name;
        std::optional<std::string> object;
        std::shared_ptr<const NotificationHandler> handler;

        bool matches(const Notification& notification) const;
    };

    bool isRegistered(ObserverToken token) const;

    mutable std::mutex mutex_;
    std::vector<Observer> observers_;
    ObserverToken nextToken_ = 1;
};

}  // namespace platform::sim
