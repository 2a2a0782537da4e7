// The asking side: the declaration of a service, its provider's process, the request and the
// wait for its answer.

#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <limits>
#include <optional>
#include <system_error>

#include "platform/bundle.h"
#include "platform/log.h"
#include "platform/services.h"
#include "platform/sim/desktop/processes.h"
#include "platform/sim/system/services_messages.h"
#include "platform/sim/system/system_state.h"
#include "platform/workspace.h"

namespace platform::services {
namespace {

using namespace sim::services;
using Clock = std::chrono::steady_clock;

using Declaration = ServiceDeclaration;

// Missing keys become empty strings, so a malformed NSServices entry still yields a declaration
// with empty fields. The title comes from the menu item's default text.
Declaration declarationFrom(const Value& service, const std::string& bundlePath) {
    return Declaration{service["NSMenuItem"]["default"].stringValue().value_or(""),
                       service["NSMessage"].stringValue().value_or(""),
                       service["NSPortName"].stringValue().value_or(""),
                       service["NSUserData"].stringValue().value_or(""), bundlePath};
}

// The service bundles an application carries in its plug-ins folder, in name order; a bundle
// reached under several names (symbolic links) counts once, under its own name.
std::vector<std::string> serviceBundlesIn(const Bundle& application) {
    // A missing or unreadable plug-ins folder sets error and ends the iteration at once, giving no
    // bundles.
    std::vector<std::filesystem::path> entries;
    std::error_code error;
    for (const auto& entry :
         std::filesystem::directory_iterator(application.builtInPlugInsPath(), error)) {
        if (entry.path().extension() == ".service") {
            entries.push_back(entry.path());
        }
    }
    // Sorting fixes the name order, and the complete list lets the next loop look up where each
    // link leads.
    std::sort(entries.begin(), entries.end());
    std::vector<std::string> found;
    for (const auto& entry : entries) {
        // A bundle is skipped only when it resolves to a different path that is itself in the
        // list. For example, B.service linking to A.service in the same folder is dropped and
        // A.service is kept. A link to a bundle elsewhere is kept under its own name.
        const auto resolved = std::filesystem::weakly_canonical(entry, error);
        const bool linkToAnother =
            !error && resolved != entry &&
            std::find(entries.begin(), entries.end(), resolved) != entries.end();
        if (!linkToAnother) {
            found.push_back(entry.string());
        }
    }
    return found;
}

// Takes the first declaration whose title matches exactly, in declaredServices order; each call
// rescans the installed applications.
std::optional<Declaration> findDeclaration(const std::string& serviceName) {
    for (auto& declaration : declaredServices()) {
        if (declaration.title == serviceName) {
            return std::move(declaration);
        }
    }
    return std::nullopt;
}

// A provider that has ended but not been reaped yet (its bus gone with the session that started
// it) answers nothing: only a live process counts.
bool processRuns(std::int64_t pid) {
    // The range check keeps a 64-bit state value from being narrowed into a different pid; a
    // readable start time counts as the process running.
    return pid > 0 && pid <= std::numeric_limits<pid_t>::max() &&
           sim::processStartTime(static_cast<pid_t>(pid)).has_value();
}

// The process that registered the port, while it runs.
std::optional<int> registeredProcess(const std::string& port) {
    // A port entry left by a process that has ended is ignored here rather than removed.
    const auto pid = sim::system::readState(
        [&](const Value& state) { return state[kPortsKey][port].integerValue(); });
    return processRuns(pid) ? std::optional<int>(static_cast<int>(pid)) : std::nullopt;
}

// Clamps at zero, so a passed deadline gives a zero wait rather than a negative one.
Seconds remaining(Clock::time_point deadline) {
    return std::max(Seconds(0), std::chrono::duration_cast<Seconds>(deadline - Clock::now()));
}

// Starts the declaring program when no process answers for the port, and waits until one does.
std::optional<int> providerProcess(const Declaration& declaration, Clock::time_point deadline) {
    if (auto pid = registeredProcess(declaration.port)) {
        return pid;
    }
    // The observer is added before the launch, so an announcement sent while the program starts
    // still wakes the run loop.
    auto& center = DistributedNotificationCenter::shared();
    // The announcement wakes the run loop, which then looks at the state again.
    const auto token = center.addObserver(kRegisteredMessage, kObject, [](const Notification&) {});
    LaunchOptions options;
    options.activate = false;
    std::optional<int> pid;
    // A failed launch skips the wait and returns nothing. Otherwise the state is read again at
    // each check until a live process holds the port or the deadline passes.
    if (Workspace::shared().launchApplicationAtPath(declaration.bundlePath, options)) {
        RunLoop::main().runUntil(
            [&] { return (pid = registeredProcess(declaration.port)).has_value(); },
            remaining(deadline));
    }
    // The observer is removed whether or not a provider appeared.
    center.removeObserver(token);
    return pid;
}

// Ids join the pid and a per-process counter, e.g. "4242-0" then "4242-1", so answers to earlier
// requests are not taken for the current one.
std::string nextRequest() {
    static std::atomic<unsigned> counter{0};
    return fmt::format("{}-{}", ::getpid(), counter.fetch_add(1));
}

// The port and message select the provider's handler, the pasteboard is passed by name, and
// replyTo is the pid the provider answers to.
Value request(const Declaration& declaration, const Pasteboard& pasteboard, const std::string& id) {
    Value info;
    info.set(kSessionKey, sessionName());
    info.set(kPortKey, declaration.port);
    info.set(kMessageKey, declaration.message);
    info.set(kUserDataKey, declaration.userData);
    info.set(kPasteboardKey, pasteboard.name());
    info.set(kRequestKey, id);
    info.set(kReplyToKey, static_cast<std::int64_t>(::getpid()));
    return info;
}

// The handler's error, "" when it succeeded; nothing when no answer came.
std::optional<std::string> ask(int pid, const Declaration& declaration,
                               const Pasteboard& pasteboard, Clock::time_point deadline) {
    const std::string id = nextRequest();
    std::optional<std::string> error;
    auto& center = DistributedNotificationCenter::shared();
    // Registered before the request is posted so an early answer is not missed. Answers from other
    // sessions or for other ids are ignored, and an answer without an error text counts as
    // success.
    const auto token = center.addObserver(kAnswerMessage, kObject, [&](const Notification& reply) {
        if (fromThisSession(reply) && reply.userInfo[kRequestKey].stringValue() == id) {
            error = reply.userInfo[kErrorKey].stringValue().value_or("");
        }
    });
    // If the post fails, the wait is skipped and nothing is returned, which performService reports
    // as no answer.
    if (center.postToProcess(pid, kPerformMessage, kObject, request(declaration, pasteboard, id))) {
        RunLoop::main().runUntil([&] { return error.has_value(); }, remaining(deadline));
    }
    center.removeObserver(token);
    return error;
}

}  // namespace

std::vector<ServiceDeclaration> servicesDeclaredBy(const std::string& bundlePath) {
    std::vector<ServiceDeclaration> found;
    const auto bundle = Bundle::atPath(bundlePath);
    // A bundle that cannot be opened, or has no NSServices array, declares nothing.
    const Array* services = bundle ? bundle->infoDictionary()["NSServices"].array() : nullptr;
    for (const Value& service : services ? *services : Array{}) {
        found.push_back(declarationFrom(service, bundlePath));
    }
    return found;
}

std::vector<ServiceDeclaration> declaredServices() {
    std::vector<ServiceDeclaration> all;
    const auto add = [&all](const std::string& bundlePath) {
        auto declared = servicesDeclaredBy(bundlePath);
        all.insert(all.end(), declared.begin(), declared.end());
    };
    // Each installed application contributes its own declarations first, then those of its service
    // plug-ins in name order.
    for (const auto& application : Workspace::shared().installedApplications()) {
        add(application.path);
        if (const auto bundle = Bundle::atPath(application.path)) {
            for (const auto& plugIn : serviceBundlesIn(*bundle)) {
                add(plugIn);
            }
        }
    }
    return all;
}

bool performService(const ServiceDeclaration& declaration, const Pasteboard& pasteboard,
                    Seconds timeout, std::string* failure) {
    const auto fail = [failure](std::string reason) {
        log::warning("Services: {}", reason);
        if (failure != nullptr) {
            *failure = std::move(reason);
        }
        return false;
    };
    // One deadline covers both the wait for a provider and the wait for its answer, so together
    // they are bounded by timeout.
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(timeout);
    const auto pid = providerProcess(declaration, deadline);
    if (!pid) {
        return fail("the provider of \"" + declaration.title + "\" does not run");
    }
    const auto error = ask(*pid, declaration, pasteboard, deadline);
    if (!error) {
        return fail("\"" + declaration.title + "\" did not answer");
    }
    // A handler's own error is passed on without a warning here; the providing process has already
    // logged it.
    if (!error->empty()) {
        if (failure != nullptr) {
            *failure = *error;
        }
        return false;
    }
    return true;
}

bool performService(const std::string& serviceName, const Pasteboard& pasteboard, Seconds timeout,
                    std::string* failure) {
    // An unknown name fails before any provider is looked for or launched.
    const auto declaration = findDeclaration(serviceName);
    if (!declaration) {
        log::warning("Services: no application offers \"{}\"", serviceName);
        if (failure != nullptr) {
            *failure = "no application offers \"" + serviceName + "\"";
        }
        return false;
    }
    return performService(*declaration, pasteboard, timeout, failure);
}

}  // namespace platform::services
