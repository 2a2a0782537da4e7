#include "platform/sim/notify/bus_link.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <sdbus-c++/sdbus-c++.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>

#include "platform/log.h"

namespace platform::sim::bus {
namespace {

// How long a post may wait for the bus to take a notification that did not fit its socket.
constexpr auto kFlushLimit = std::chrono::seconds(2);

std::string matchRule() {
    return std::string("type='signal',path='") + kObjectPath + "',interface='" + kInterface +
           "',member='" + kMember + "'";
}

}  // namespace

struct Link::State {
    Receiver receiver;
    std::mutex mutex;  // the connection is not thread-safe: every use holds this
    std::unique_ptr<sdbus::IConnection> connection;
    std::unique_ptr<sdbus::IObject> emitter;
    sdbus::Slot match;
    std::string uniqueName;
    int wakeFd = -1;
    std::atomic<bool> stopping{false};
    std::atomic<bool> lost{false};
    std::thread reader;

    void markLost(const std::string& reason) {
        if (!lost.exchange(true)) {
            log::warning(
                "Distributed notifications: lost the session bus ({}); delivery stays in this "
                "process",
                reason);
        }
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
            log::warning("Distributed notifications: ignored a malformed message from {}: {}",
                         sender, error.what());
            return;
        }
        if (!message) {
            log::warning("Distributed notifications: ignored a truncated message from {}", sender);
            return;
        }
        receiver(std::move(notification));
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
                log::warning("Distributed notifications: the bus is slow to take a notification");
                return;
            }
            pollfd fd{data.fd, POLLOUT, 0};
            ::poll(&fd, 1, static_cast<int>(left.count()));
            connection->processPendingRequest();
        }
    }
};

Link::Link(Receiver receiver) : state_(std::make_shared<State>()) {
    State& state = *state_;
    state.receiver = std::move(receiver);
    state.connection = sdbus::createSessionBusConnection();
    state.uniqueName = state.connection->getUniqueName();
    state.emitter = sdbus::createObject(*state.connection, kObjectPath);
    state.match = state.connection->addMatch(
        matchRule(), [raw = state_.get()](sdbus::Message& message) { raw->onMessage(message); });
    state.wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (state.wakeFd < 0) {
        throw std::runtime_error("cannot create the bus thread's wake-up descriptor");
    }
    state.reader = std::thread([raw = state_.get()] { raw->readLoop(); });
}

Link::~Link() {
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

bool Link::send(const WireNotification& notification) {
    State& state = *state_;
    if (state.lost) {
        return false;
    }
    {
        std::lock_guard lock(state.mutex);
        try {
            auto signal = state.emitter->createSignal(kInterface, kMember);
            signal << notification.name << notification.object << notification.userInfo
                   << notification.options << notification.senderProcess
                   << notification.targetProcess;
            state.emitter->emitSignal(signal);
            state.flushLocked();
        } catch (const std::exception& error) {
            state.markLost(error.what());
            return false;
        }
    }
    // The reader may be waiting with poll events computed before this send.
    state.wakeReader();
    return true;
}

bool Link::usable() const {
    return !state_->lost;
}

}  // namespace platform::sim::bus
