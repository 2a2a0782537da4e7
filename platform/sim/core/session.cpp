/*
 * Keeps, in one process-wide mutex-guarded holder, the callbacks to run when a session ends and
 * those to run when it is reset, each run in the order registered. A reset first ends the session,
 * so every end hook runs before any reset hook.
 */
#include "platform/session.h"

#include <mutex>
#include <vector>

namespace platform {
namespace {

struct Hooks {
    std::mutex mutex;
    std::vector<std::function<void()>> endHooks;
    std::vector<std::function<void()>> hooks;
};

Hooks& hooks() {
    static Hooks instance;
    return instance;
}

}  // namespace

void onSessionReset(std::function<void()> hook) {
    auto& h = hooks();
    std::lock_guard lock(h.mutex);
    h.hooks.push_back(std::move(hook));
}

void onSessionEnd(std::function<void()> hook) {
    auto& h = hooks();
    std::lock_guard lock(h.mutex);
    h.endHooks.push_back(std::move(hook));
}

void endSession() {
    std::vector<std::function<void()>> ending;
    {
        auto& h = hooks();
        std::lock_guard lock(h.mutex);
        // Copied so the hooks run without the lock and may themselves register hooks; one added
        // during a run is first called on the next run.
        ending = h.endHooks;
    }
    for (const auto& hook : ending) {
        hook();
    }
}

void resetSession() {
    endSession();
    std::vector<std::function<void()>> resetting;
    {
        auto& h = hooks();
        std::lock_guard lock(h.mutex);
        resetting = h.hooks;
    }
    for (const auto& hook : resetting) {
        hook();
    }
}

}  // namespace platform
