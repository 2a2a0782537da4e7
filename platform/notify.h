#pragma once

// Notification centres: the local centre of one process, and the distributed centre that
// carries notifications between the processes of a session over the D-Bus session bus.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/value.h"

namespace platform {

struct Notification {
    std::string name;
    std::string object;  // the distributed centre's object string; empty for none
    Value userInfo;      // a dictionary or null
};

using NotificationHandler = std::function<void(const Notification&)>;
using ObserverToken = std::uint64_t;

// In-process, synchronous delivery on the posting thread.
class NotificationCenter {
public:
    static NotificationCenter& shared();

    // nullopt for name or object observes any.
    ObserverToken addObserver(std::optional<std::string> name, std::optional<std::string> object,
                              NotificationHandler handler);
    void removeObserver(ObserverToken token);
    void post(const Notification& notification);
    void post(const std::string& name, const std::string& object = {}, Value userInfo = {});
};

enum PostOptions : unsigned {
    PostDefault = 0,
    DeliverImmediately = 1u << 0,
    PostToAllSessions = 1u << 1,
};

// Across processes of the session. Observers run on the main run loop of their process, also
// in the posting process. Without a session bus delivery stays in-process (logged once).
class DistributedNotificationCenter {
public:
    static DistributedNotificationCenter& shared();

    ObserverToken addObserver(std::optional<std::string> name, std::optional<std::string> object,
                              NotificationHandler handler);
    void removeObserver(ObserverToken token);
    void post(const std::string& name, const std::string& object = {}, Value userInfo = {},
              unsigned options = PostDefault);

    bool connectedToBus() const;
};

}  // namespace platform
