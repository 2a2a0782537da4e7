/*
 * Hands out one Defaults object per domain name, created on first request and kept for the
 * process, and records which name the standard store uses. A separate live set holds every
 * Defaults state; its first use registers a session-reset hook that makes each state forget its
 * cached file and observers. Both holders are allocated once and never freed.
 */
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "platform/defaults.h"
#include "platform/session.h"
#include "platform/sim/defaults/defaults_impl.h"

namespace platform {
namespace {

// What the standard store uses until a non-empty domain is set, and again after an empty one.
constexpr const char* kFallbackStandardDomain = "menuvia.standard";

// Objects handed out stay alive for the whole process (callers keep references); a new
// session only clears what they cached. Never destroyed, so code running at exit can still
// use them.
struct Registry {
    std::mutex mutex;
    std::string standardDomain = kFallbackStandardDomain;
    std::map<std::string, std::unique_ptr<Defaults>, std::less<>> suites;
};

Registry& registry() {
    static auto* instance = new Registry;
    return *instance;
}

struct LiveStates {
    std::mutex mutex;
    std::set<Defaults::Impl*> states;
};

LiveStates& liveStates() {
    // Runs once, so the reset hook is registered a single time, on the first track.
    static auto* instance = [] {
        auto* states = new LiveStates;
        onSessionReset([states] {
            const std::lock_guard lock(states->mutex);
            // Each forget takes that store's lock inside this one, so the live-set lock is always
            // taken before a store's lock.
            for (Defaults::Impl* impl : states->states) {
                impl->forget();
            }
        });
        return states;
    }();
    return *instance;
}

}  // namespace

namespace sim {

void track(Defaults::Impl* impl) {
    auto& live = liveStates();
    const std::lock_guard lock(live.mutex);
    live.states.insert(impl);
}

void untrack(Defaults::Impl* impl) {
    auto& live = liveStates();
    const std::lock_guard lock(live.mutex);
    live.states.erase(impl);
}

bool isStandardDomain(const std::string& domain) {
    auto& r = registry();
    const std::lock_guard lock(r.mutex);
    return r.standardDomain == domain;
}

}  // namespace sim

Defaults& Defaults::standard() {
    // Copied and the lock released first: suite takes the same mutex, which cannot be taken twice
    // by one thread.
    std::string domain;
    {
        auto& r = registry();
        const std::lock_guard lock(r.mutex);
        domain = r.standardDomain;
    }
    return suite(domain);
}

Defaults& Defaults::suite(const std::string& name) {
    auto& r = registry();
    const std::lock_guard lock(r.mutex);
    auto found = r.suites.find(name);
    if (found == r.suites.end()) {
        found = r.suites.emplace(name, std::make_unique<Defaults>(name)).first;
    }
    return *found->second;
}

void Defaults::setStandardDomain(const std::string& domain) {
    auto& r = registry();
    const std::lock_guard lock(r.mutex);
    // Objects already handed out keep their domain; standard() and the global fallback follow the
    // new name from the next call.
    r.standardDomain = domain.empty() ? kFallbackStandardDomain : domain;
}

}  // namespace platform
