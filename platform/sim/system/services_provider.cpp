// The providing side: handlers by port, and the answers to the requests for them.

#include <unistd.h>

#include <map>
#include <mutex>

#include "platform/log.h"
#include "platform/services.h"
#include "platform/session.h"
#include "platform/sim/system/services_messages.h"
#include "platform/sim/system/system_state.h"

namespace platform {
namespace sim::services {

// The session is named by its state folder's path, so processes share a session exactly when they
// share that folder.
std::string sessionName() {
    return system::stateFolder().string();
}

bool fromThisSession(const Notification& message) {
    // A message without a session string never matches.
    return message.userInfo[kSessionKey].stringValue() == sessionName();
}

}  // namespace sim::services

namespace services {
namespace {

using namespace sim::services;

// Handlers are kept per port; the mutex guards both the map and the listening flag, which
// registration and request handling both reach.
struct Providers {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<ServicesProvider>, std::less<>> byPort;
    bool listening = false;  // the centre forgets its observers with the session
};

Providers& providers() {
    // Created once and kept for the life of the process. The session-reset hook empties the map
    // and clears the flag, so the next registration subscribes again.
    static auto* instance = [] {
        auto* made = new Providers;
        onSessionReset([made] {
            const std::lock_guard lock(made->mutex);
            made->byPort.clear();
            made->listening = false;
        });
        return made;
    }();
    return *instance;
}

// Returns a copy of the shared pointer, so the provider stays alive through a request even if a
// new registration replaces it.
std::shared_ptr<ServicesProvider> providerFor(const std::string& port) {
    auto& all = providers();
    const std::lock_guard lock(all.mutex);
    const auto found = all.byPort.find(port);
    return found == all.byPort.end() ? nullptr : found->second;
}

// Runs the handler the request names; the error it reports, or why none ran.
std::string perform(const Value& request) {
    const std::string port = request[kPortKey].stringValue().value_or("");
    const std::string message = request[kMessageKey].stringValue().value_or("");
    const auto provider = providerFor(port);
    const ServiceHandler* handler = provider ? provider->handler(message) : nullptr;
    // An unknown port or message becomes an error text, which the answer then carries back to the
    // asker.
    if (handler == nullptr) {
        return "no handler for " + message + " at port " + port;
    }
    const std::string pasteboardName = request[kPasteboardKey].stringValue().value_or("");
    // The pasteboard name is checked before the handler runs, so a request with an empty name
    // fails with this text and runs nothing.
    if (pasteboardName.empty()) {
        return "a request for " + message + " without a pasteboard";
    }
    Pasteboard pasteboard = Pasteboard::named(pasteboardName);
    std::string error;
    (*handler)(pasteboard, request[kUserDataKey].stringValue().value_or(""), error);
    return error;
}

// Every answer, failed ones included, goes back to the replyTo pid, tagged with the request id the
// asker waits for.
void answer(const Notification& request) {
    // Requests from other sessions sharing the bus are dropped without any answer.
    if (!fromThisSession(request)) {
        return;
    }
    const std::string error = perform(request.userInfo);
    if (!error.empty()) {
        log::warning("Services: {}", error);
    }
    Value reply;
    reply.set(kSessionKey, sessionName());
    reply.set(kRequestKey, request.userInfo[kRequestKey]);
    reply.set(kErrorKey, error);
    DistributedNotificationCenter::shared().postToProcess(
        static_cast<int>(request.userInfo[kReplyToKey].integerValue()), kAnswerMessage, kObject,
        reply);
}

// The flag makes the subscription happen once per session, however many ports are registered.
void listenForRequests() {
    auto& all = providers();
    const std::lock_guard lock(all.mutex);
    if (!all.listening) {
        DistributedNotificationCenter::shared().addObserver(kPerformMessage, kObject, answer);
        all.listening = true;
    }
}

}  // namespace

// A second handler for the same message replaces the first.
void ServicesProvider::addHandler(std::string message, ServiceHandler handler) {
    handlers_[std::move(message)] = std::move(handler);
}

const ServiceHandler* ServicesProvider::handler(std::string_view message) const {
    const auto found = handlers_.find(message);
    return found == handlers_.end() ? nullptr : &found->second;
}

// The provider is stored and listening has started before the pid is written and the announcement
// posted, so an asker that sees the registration can already be answered.
void registerServicesProvider(std::shared_ptr<ServicesProvider> provider,
                              const std::string& portName) {
    {
        auto& all = providers();
        const std::lock_guard lock(all.mutex);
        all.byPort[portName] = std::move(provider);
    }
    listenForRequests();
    // Reads the ports dictionary, sets this process's pid under the port, replacing any earlier
    // registrant, and stores the dictionary back.
    sim::system::withState([&](Value& state) {
        Value ports = state[kPortsKey];
        ports.set(portName, static_cast<std::int64_t>(::getpid()));
        state.set(kPortsKey, std::move(ports));
    });
    Value announcement;
    announcement.set(kSessionKey, sessionName());
    announcement.set(kPortKey, portName);
    DistributedNotificationCenter::shared().post(kRegisteredMessage, kObject, announcement,
                                                 DeliverImmediately);
}

}  // namespace services
}  // namespace platform
