/*
 * Posts notifications to other processes over the session bus and hands every notification, sent
 * or received, to observers on the main run loop. One link per session is made lazily: by the
 * first observer, post or connectedToBus on the caller's thread, or earlier on another thread
 * through connectAhead. Incoming notifications arrive on the link's thread, are filtered by target
 * and decoded there, then posted to the main loop tagged with a session generation. A session
 * reset drops the link, bumps the generation so queued deliveries are discarded, and clears
 * observers. At exit, the link is torn down and never remade.
 */
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <future>
#include <mutex>
#include <string>

#include "platform/log.h"
#include "platform/notify.h"
#include "platform/runloop.h"
#include "platform/session.h"
#include "platform/sim/notify/bus_link.h"
#include "platform/sim/notify/observer_registry.h"

namespace platform {
namespace {

// A null value travels as empty bytes, which decodeUserInfo turns back into null.
Data encodeUserInfo(const Value& userInfo) {
    if (userInfo.isNull()) {
        return {};
    }
    return serializePropertyList(userInfo, PropertyListFormat::Binary);
}

Value decodeUserInfo(const Data& bytes, const std::string& name) {
    if (bytes.empty()) {
        return {};
    }
    auto value = parsePropertyList(bytes);
    if (!value) {
        log::warning("Distributed notifications: \"{}\" arrived with unreadable user information",
                     name);
        return {};
    }
    return std::move(*value);
}

}  // namespace

NotificationSender NotificationSender::thisProcess() {
    const auto self = static_cast<std::int32_t>(::getpid());
    return {self, static_cast<std::uint32_t>(::getuid()), sim::bus::loginSessionOf(self)};
}

// Needs a known process and user id, and the same user. Login sessions compare as optionals, so
// {pid 42, uid 1000, no session} matches a process that also has no session.
bool NotificationSender::isThisUserAndLoginSession() const {
    const NotificationSender self = thisProcess();
    return processId && userId && *userId == *self.userId && loginSession == self.loginSession;
}

struct DistributedNotificationCenter::Impl {
    sim::ObserverRegistry observers;
    // Read when a delivery is queued and again when it runs.
    std::atomic<std::uint64_t> generation{0};  // notifications of an earlier session are dropped

    // A connection made, or why there is none.
    struct Attempt {
        std::shared_ptr<sim::bus::Link> link;
        std::string failure;
    };

    // The mutex also guards the connection attempt.
    std::mutex mutex;  // guards the three below
    std::shared_ptr<sim::bus::Link> link;
    bool connectAttempted = false;
    std::future<Attempt> ahead;  // a connection being made on another thread

    // Makes only one attempt per session. A link that was made and later lost is not replaced, so
    // this returns null from then on. Collecting a connection made ahead blocks until it is
    // finished.
    std::shared_ptr<sim::bus::Link> currentLink() {
        std::lock_guard lock(mutex);
        if (!connectAttempted) {
            connectAttempted = true;
            adopt(attempt());
        } else if (ahead.valid()) {
            adopt(ahead.get());
        }
        if (link && link->usable()) {
            return link;
        }
        return nullptr;
    }

    // Does nothing once an attempt exists; the result is adopted by the next currentLink.
    void connectAhead() {
        std::lock_guard lock(mutex);
        if (connectAttempted) {
            return;
        }
        connectAttempted = true;
        ahead = std::async(std::launch::async, [this] { return attempt(); });
    }

    // Link throws when there is no bus or the module cannot load; the text is kept for the log.
    Attempt attempt() {
        Attempt made;
        try {
            made.link = std::make_shared<sim::bus::Link>(
                [this](sim::bus::WireNotification wire) { receive(std::move(wire)); });
        } catch (const std::exception& error) {
            made.failure = error.what();
        }
        return made;
    }

    // Said where the connection is first used, also when it was made ahead: the log reads the
    // same whichever way it was made.
    void adopt(Attempt made) {
        link = std::move(made.link);
        if (!link) {
            log::warning(
                "Distributed notifications: no session bus ({}); delivery stays in this process",
                made.failure);
        }
    }

    // A connection still being made is waited for, then dropped unused. Under the lock.
    std::shared_ptr<sim::bus::Link> takeLink() {
        // Waits for a connection still being made. Whichever link exists is handed back so the
        // caller destroys it outside the mutex.
        std::shared_ptr<sim::bus::Link> taken = std::move(link);
        if (ahead.valid()) {
            auto unused = ahead.get().link;
            if (!taken) {
                taken = std::move(unused);
            }
        }
        return taken;
    }

    // The generation is captured now. For example, a delivery queued at 3 is dropped if a reset
    // raised it to 4 before the task ran.
    void deliverOnMainLoop(Notification notification) {
        RunLoop::main().post(
            [this, session = generation.load(), notification = std::move(notification)] {
                if (generation == session) {
                    observers.deliver(notification);
                }
            });
    }

    // On the bus thread.
    void receive(sim::bus::WireNotification wire) {
        // Broadcasts (0) pass; anything aimed at another process is ignored.
        if (wire.targetProcess != 0 && wire.targetProcess != ::getpid()) {
            return;
        }
        Value userInfo = decodeUserInfo(wire.userInfo, wire.name);
        // The sender comes from what the bus vouched for, not from the message's own process
        // field.
        deliverOnMainLoop(
            Notification{std::move(wire.name),
                         std::move(wire.object),
                         std::move(userInfo),
                         {wire.busSenderProcess, wire.busSenderUser, wire.busSenderLoginSession}});
    }

    // Returns false with no usable link; a target of 0 broadcasts.
    bool send(const Notification& notification, unsigned options, int target) {
        auto current = currentLink();
        if (!current) {
            return false;
        }
        return current->send(sim::bus::WireNotification{
            notification.name, notification.object, encodeUserInfo(notification.userInfo), options,
            static_cast<std::int32_t>(::getpid()), target});
    }

    // At the end of the process: the bus thread is stopped and joined before what it uses goes
    // away, and no new connection is made.
    void disconnectForGood() {
        std::shared_ptr<sim::bus::Link> old;
        {
            std::lock_guard lock(mutex);
            old = takeLink();
            // Keeps any later currentLink from connecting again.
            connectAttempted = true;
        }
        // The link's destruction joins its thread, and that join happens without holding the
        // mutex.
        old.reset();
    }

    void reset() {
        std::shared_ptr<sim::bus::Link> old;
        {
            std::lock_guard lock(mutex);
            old = takeLink();
            // Lets the next use connect again.
            connectAttempted = false;
        }
        old.reset();  // stops its thread: nothing more arrives from the old connection
        // Raised only after the old thread is gone, so a late message cannot be tagged with the
        // new generation.
        ++generation;
        observers.clear();
    }
};

DistributedNotificationCenter::DistributedNotificationCenter() : impl_(std::make_unique<Impl>()) {}
DistributedNotificationCenter::~DistributedNotificationCenter() = default;

DistributedNotificationCenter& DistributedNotificationCenter::shared() {
    // Never destroyed: observers and exit handlers reach it until the very end.
    static DistributedNotificationCenter* center = [] {
        auto* created = new DistributedNotificationCenter;
        onSessionReset([created] { created->impl_->reset(); });
        // The static is reached directly; a captureless lambda is all atexit takes.
        std::atexit([] { center->impl_->disconnectForGood(); });
        return created;
    }();
    return *center;
}

ObserverToken DistributedNotificationCenter::addObserver(std::optional<std::string> name,
                                                         std::optional<std::string> object,
                                                         NotificationHandler handler) {
    // A failed connection is only logged; the observer still receives this process's own posts.
    impl_->currentLink();  // listening starts with the first observer
    return impl_->observers.add(std::move(name), std::move(object), std::move(handler));
}

void DistributedNotificationCenter::removeObserver(ObserverToken token) {
    impl_->observers.remove(token);
}

void DistributedNotificationCenter::post(const std::string& name, const std::string& object,
                                         Value userInfo, unsigned options) {
    Notification notification{name, object, std::move(userInfo), NotificationSender::thisProcess()};
    // The result is ignored: delivery still happens locally.
    impl_->send(notification, options, 0);
    // The connection skips messages from its own name, so local observers get each post once.
    impl_->deliverOnMainLoop(std::move(notification));
}

bool DistributedNotificationCenter::postToProcess(int processId, const std::string& name,
                                                  const std::string& object, Value userInfo) {
    Notification notification{name, object, std::move(userInfo), NotificationSender::thisProcess()};
    // Delivered without the bus and always reported as sent.
    if (processId == ::getpid()) {
        impl_->deliverOnMainLoop(std::move(notification));
        return true;
    }
    // Non-positive ids are refused, since 0 would otherwise mean every process.
    if (processId <= 0) {
        log::warning("Distributed notifications: \"{}\" addressed to no process ({})", name,
                     processId);
        return false;
    }
    // Waits briefly for the target's receipt before returning.
    return impl_->send(notification, DeliverImmediately, processId);
}

bool DistributedNotificationCenter::connectedToBus() const {
    // May make the first connection attempt, or collect one made ahead.
    return impl_->currentLink() != nullptr;
}

void DistributedNotificationCenter::connectAhead() {
    impl_->connectAhead();
}

}  // namespace platform
