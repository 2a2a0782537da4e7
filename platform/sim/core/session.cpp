#include "platform/session.h"

#include <mutex>
#include <vector>

namespace platform {
namespace {

struct Hooks {
    std::mutex mutex;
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

void resetSession() {
    std::vector<std::function<void()>> copy;
    {
        auto& h = hooks();
        std::lock_guard lock(h.mutex);
        copy = h.hooks;
    }
    for (const auto& hook : copy) {
        hook();
    }
}

}  // namespace platform
