#pragma once

// Notification centres: the local centre of one process, and the distributed centre that
// carries notifications between the processes of a session over the D-Bus session bus.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/value.h"

namespace platform {

// Who posted a distributed notification: this process for its own posts, otherwise what the
// session bus says about the sending connection (never what the notification claims), read
// while the sender still runs. Unknown parts stay empty.
struct NotificationSender {
    std::optional<std::int32_t> processId = std::nullopt;
    std::optional<std::uint32_t> userId = std::nullopt;
    // The kernel's login (audit) session of the sending process; empty where there is none.
    std::optional<std::uint32_t> loginSession = std::nullopt;

    static NotificationSender thisProcess();
    // Whether the sender is known to be this process's user in this process's login session.
    bool isThisUserAndLoginSession() const;
};

struct Notification {
    std::string name;
    std::string object;              // the distributed centre's object string; empty for none
    Value userInfo;                  // a dictionary or null
    NotificationSender sender = {};  // distributed notifications only
};

using NotificationHandler = std::function<void(const Notification&)>;
using ObserverToken = std::uint64_t;

// In-process, synchronous delivery on the posting thread, in the order observers were added.
// An observer removed while a notification is being delivered is not called any more; one
// added meanwhile waits for the next notification. Safe to use from any thread.
//
// Besides the shared centre, a module may own a centre of its own (the workspace does). A
// session reset removes the observers of the shared centre.
class NotificationCenter {
  public:
    NotificationCenter();
    ~NotificationCenter();
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    static NotificationCenter& shared();

    // nullopt for name or object observes any.
    ObserverToken addObserver(std::optional<std::string> name, std::optional<std::string> object,
                              NotificationHandler handler);
    void removeObserver(ObserverToken token);
    void post(const Notification& notification);
    void post(const std::string& name, const std::string& object = {}, Value userInfo = {});

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

// Every notification is delivered at once whether the observing application is active or
// not, so DeliverImmediately changes nothing here; a session bus reaches one session, so
// PostToAllSessions reaches the processes of this session. Both are carried to observers'
// processes unchanged.
enum PostOptions : unsigned {
    PostDefault = 0,
    DeliverImmediately = 1u << 0,
    PostToAllSessions = 1u << 1,
};

// Across processes of the session. Observers run on the main run loop of their process, also
// in the posting process (there from the local post, never a second time from the bus).
// Observers match by name and by object; nullopt matches any. User information travels as a
// binary property list. Notifications from one process arrive in the order it posted them.
//
// The centre connects to the session bus on first use ($DBUS_SESSION_BUS_ADDRESS, or the bus
// socket of $XDG_RUNTIME_DIR). Without a session bus, or once the bus is lost, delivery stays
// in-process and one log line says so. A session reset removes every observer, drops the
// connection and undelivered notifications; the next use connects again, reading the
// environment anew.
class DistributedNotificationCenter {
  public:
    static DistributedNotificationCenter& shared();

    ObserverToken addObserver(std::optional<std::string> name, std::optional<std::string> object,
                              NotificationHandler handler);
    void removeObserver(ObserverToken token);
    void post(const std::string& name, const std::string& object = {}, Value userInfo = {},
              unsigned options = PostDefault);

    // A directed message: the notification reaches only the observers in the process with the
    // given id, on its main run loop, like any other distributed notification (the same
    // name and object filters apply). This is how a process hands events to another one, for
    // example to the event tap of another program; such internal traffic uses names under
    // "org.menuvia." and an object of its own, so no observer of the system's notifications
    // sees it. Returns false
    // when the process cannot be reached: another process while there is no session bus.
    // Whether that process exists is not checked.
    bool postToProcess(int processId, const std::string& name, const std::string& object = {},
                       Value userInfo = {});

    bool connectedToBus() const;

    // Starts connecting on another thread, so that loading the bus libraries and the first
    // exchanges with the bus overlap the rest of a program's start; the first use waits for it
    // and says then, as ever, when there is no bus. Does nothing once a connection was tried.
    void connectAhead();

    DistributedNotificationCenter(const DistributedNotificationCenter&) = delete;
    DistributedNotificationCenter& operator=(const DistributedNotificationCenter&) = delete;

    struct Impl;

  private:
    DistributedNotificationCenter();
    ~DistributedNotificationCenter();
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
