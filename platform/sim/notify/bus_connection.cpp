#include "platform/sim/notify/bus_connection.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <fmt/format.h>
#include <sdbus-c++/sdbus-c++.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <unordered_map>

namespace platform::sim::bus {
namespace {

// How long a post may wait for the bus to take a notification that did not fit its socket.
constexpr auto kFlushLimit = std::chrono::seconds(2);
// How long a directed post waits for its receiver to confirm it has taken it.
constexpr auto kReceiptLimit = std::chrono::seconds(2);
// Senders whose credentials are remembered; the bus never reuses a connection's name.
constexpr std::size_t kSendersRemembered = 256;

struct Credentials {
    std::optional<std::int32_t> process;
    std::optional<std::uint32_t> user;
    std::optional<std::uint32_t> loginSession;
};

// A ping to a process's bus name, answered by its bus library once everything that name's
// owner received before it was handled.
struct Receipt {
    std::mutex mutex;
    std::condition_variable arrived;
    bool done = false;

    // Waits, within a limit, until the answer arrived.
    void wait() {
        std::unique_lock lock(mutex);
        arrived.wait_for(lock, kReceiptLimit, [this] { return done; });
    }
};

std::string matchRule() {
    return std::string("type='signal',path='") + kObjectPath + "',interface='" + kInterface +
           "',member='" + kMember + "'";
}

struct State {
    ConnectionHooks hooks;
    std::mutex mutex;  // the connection is not thread-safe: every use holds this
    std::unique_ptr<sdbus::IConnection> connection;
    std::unique_ptr<sdbus::IObject> emitter;
    sdbus::Slot match;
    std::string uniqueName;
    std::unordered_map<std::string, Credentials> senders;
    int wakeFd = -1;
    std::atomic<bool> stopping{false};
    std::atomic<bool> lost{false};
    std::thread reader;

    void markLost(const std::string& reason) {
        if (!lost.exchange(true)) {
            warn(
                "Distributed notifications: lost the session bus ({}); delivery stays in this "
                "process",
                reason);
        }
    }

    template <typename... Args>
    void warn(fmt::format_string<Args...> format, Args&&... args) const {
        hooks.warn(fmt::format(format, std::forward<Args>(args)...));
    }

    void wakeReader() const {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(wakeFd, &one, sizeof one);
    }

    void onMessage(sdbus::Message& message) {
        const std::string sender = message.getSender();
        if (sender == uniqueName) {
            return;  // the posting process delivered it already
        }
        WireNotification notification;
        try {
            message >> notification.name >> notification.object >> notification.userInfo >>
                notification.options >> notification.senderProcess >> notification.targetProcess;
        } catch (const std::exception& error) {
            warn("Distributed notifications: ignored a malformed message from {}: {}", sender,
                 error.what());
            return;
        }
        if (!message) {
            warn("Distributed notifications: ignored a truncated message from {}", sender);
            return;
        }
        const Credentials credentials = credentialsOf(message, sender);
        notification.busSenderProcess = credentials.process;
        notification.busSenderUser = credentials.user;
        notification.busSenderLoginSession = credentials.loginSession;
        hooks.receiver(std::move(notification));
    }

    // Asks the bus (once per sender) which process and user sent the message.
    Credentials credentialsOf(sdbus::Message& message, const std::string& sender) {
        if (const auto known = senders.find(sender); known != senders.end()) {
            return known->second;
        }
        Credentials credentials;
        try {
            credentials.process = message.getCredsPid();
            credentials.user = message.getCredsUid();
            credentials.loginSession = loginSessionOf(*credentials.process);
        } catch (const std::exception& error) {
            warn("Distributed notifications: the bus cannot say who {} is: {}", sender,
                 error.what());
            return {};
        }
        if (senders.size() >= kSendersRemembered) {
            senders.clear();
        }
        senders.emplace(sender, credentials);
        return credentials;
    }

    // Sends the ping; the reader thread sees the answer (or the error) arrive.
    std::unique_ptr<sdbus::IProxy> askForReceipt(std::int32_t target,
                                                 const std::shared_ptr<Receipt>& receipt) {
        auto proxy = sdbus::createProxy(*connection, processBusName(target), "/");
        auto ping = proxy->createMethodCall("org.freedesktop.DBus.Peer", "Ping");
        proxy->callMethod(
            ping,
            [receipt](sdbus::MethodReply&, const sdbus::Error*) {
                const std::lock_guard lock(receipt->mutex);
                receipt->done = true;
                receipt->arrived.notify_all();
            },
            std::chrono::duration_cast<std::chrono::microseconds>(kReceiptLimit).count());
        return proxy;
    }

    // Runs what the bus has for us; returns the poll data for the next wait, or nothing once
    // the bus is gone.
    std::optional<sdbus::IConnection::PollData> processIncoming() {
        std::lock_guard lock(mutex);
        try {
            while (connection->processPendingRequest()) {
            }
            return connection->getEventLoopPollData();
        } catch (const std::exception& error) {
            markLost(error.what());
            return std::nullopt;
        }
    }

    void readLoop() {
        while (!stopping) {
            const auto data = processIncoming();
            if (!data) {
                return;
            }
            pollfd fds[2] = {{data->fd, data->events, 0}, {wakeFd, POLLIN, 0}};
            const int ready = ::poll(fds, 2, data->getPollTimeout());
            if (ready < 0 && errno != EINTR) {
                markLost("cannot wait for the bus");
                return;
            }
            if ((fds[1].revents & POLLIN) != 0) {
                std::uint64_t count = 0;
                [[maybe_unused]] const auto drained = ::read(wakeFd, &count, sizeof count);
            }
            if ((fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
                processIncoming();  // takes what arrived before the hang-up
                markLost("the bus closed the connection");
                return;
            }
        }
    }

    // Waits, within a limit, until the connection has written everything queued.
    void flushLocked() {
        const auto limit = std::chrono::steady_clock::now() + kFlushLimit;
        for (;;) {
            const auto data = connection->getEventLoopPollData();
            if ((data.events & POLLOUT) == 0) {
                return;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                limit - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                warn("Distributed notifications: the bus is slow to take a notification");
                return;
            }
            pollfd fd{data.fd, POLLOUT, 0};
            ::poll(&fd, 1, static_cast<int>(left.count()));
            connection->processPendingRequest();
        }
    }
};

// The process keeps its connection until it ends; the reader thread uses the state until it
// has been joined.
class SdbusConnection final : public Connection {
  public:
    explicit SdbusConnection(ConnectionHooks hooks);
    ~SdbusConnection() override;
    SdbusConnection(const SdbusConnection&) = delete;
    SdbusConnection& operator=(const SdbusConnection&) = delete;

    bool send(const WireNotification& notification) override;
    bool usable() const override;

  private:
    std::shared_ptr<State> state_;
};

SdbusConnection::SdbusConnection(ConnectionHooks hooks) : state_(std::make_shared<State>()) {
    State& state = *state_;
    state.hooks = std::move(hooks);
    state.connection = sdbus::createSessionBusConnection();
    state.uniqueName = state.connection->getUniqueName();
    try {
        state.connection->requestName(processBusName(static_cast<std::int32_t>(::getpid())));
    } catch (const sdbus::Error& error) {
        state.warn("Distributed notifications: cannot own this process's bus name: {}",
                   error.what());
    }
    state.emitter = sdbus::createObject(*state.connection, kObjectPath);
    state.match = state.connection->addMatch(
        matchRule(), [raw = state_.get()](sdbus::Message& message) { raw->onMessage(message); });
    state.wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (state.wakeFd < 0) {
        throw std::runtime_error("cannot create the bus thread's wake-up descriptor");
    }
    state.reader = std::thread([raw = state_.get()] { raw->readLoop(); });
}

SdbusConnection::~SdbusConnection() {
    State& state = *state_;
    state.stopping = true;
    state.wakeReader();
    state.reader.join();
    std::lock_guard lock(state.mutex);
    // Match and object refer to the connection, so they go first.
    state.match.reset();
    state.emitter.reset();
    state.connection.reset();
    ::close(state.wakeFd);
}

bool SdbusConnection::send(const WireNotification& notification) {
    State& state = *state_;
    if (state.lost) {
        return false;
    }
    const auto receipt = std::make_shared<Receipt>();
    std::unique_ptr<sdbus::IProxy> receiptProxy;
    {
        std::lock_guard lock(state.mutex);
        try {
            auto signal = state.emitter->createSignal(kInterface, kMember);
            signal << notification.name << notification.object << notification.userInfo
                   << notification.options << notification.senderProcess
                   << notification.targetProcess;
            state.emitter->emitSignal(signal);
            if (notification.targetProcess != 0) {
                receiptProxy = state.askForReceipt(notification.targetProcess, receipt);
            }
            state.flushLocked();
        } catch (const std::exception& error) {
            state.markLost(error.what());
            return false;
        }
    }
    // The reader may be waiting with poll events computed before this send.
    state.wakeReader();
    if (receiptProxy) {
        receipt->wait();
        // Dropped under the connection's lock, after the reader has run the answer's handler.
        std::lock_guard lock(state.mutex);
        receiptProxy.reset();
    }
    return true;
}

bool SdbusConnection::usable() const {
    return !state_->lost;
}

}  // namespace
}  // namespace platform::sim::bus

extern "C" __attribute__((visibility("default"))) platform::sim::bus::Connection*
menuvia_bus_connect(const platform::sim::bus::ConnectionHooks& hooks, std::string& error) {
    try {
        return new platform::sim::bus::SdbusConnection(hooks);
    } catch (const std::exception& failure) {
        error = failure.what();
        return nullptr;
    }
}
