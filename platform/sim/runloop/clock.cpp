/*
 * Keeps the process-wide clock that clock() answers with: a steady-clock system clock by default,
 * or a replacement installed through installClock. ClockState keeps every clock ever installed
 * alive, so references returned earlier stay valid, while readers get the current one through an
 * atomic pointer without taking the mutex. A ManualClock's time moves only when it is advanced,
 * and each advance wakes the main loop so it looks at due work again. runGuarded, shared across
 * the run-loop module, logs what a block throws instead of passing it on.
 */
#include <atomic>
#include <chrono>
#include <mutex>
#include <vector>

#include "platform/log.h"
#include "platform/runloop.h"
#include "platform/sim/runloop/runloop_internal.h"

namespace platform {
namespace {

class SystemClock final : public Clock {
  public:
    Seconds now() const override {
        return std::chrono::duration_cast<Seconds>(
            std::chrono::steady_clock::now().time_since_epoch());
    }
    bool isManual() const override { return false; }
    void advanceTo(Seconds /*when*/) override {}
};

struct ClockState {
    std::mutex mutex;
    std::vector<std::shared_ptr<Clock>> installed;  // kept alive for outstanding references
    std::atomic<Clock*> current{nullptr};
};

ClockState& clockState() {
    // Never destroyed: worker threads may read the clock while the process exits.
    static auto* state = [] {
        auto* created = new ClockState;
        auto system = std::make_shared<SystemClock>();
        created->current = system.get();
        created->installed.push_back(std::move(system));
        return created;
    }();
    return *state;
}

}  // namespace

Seconds ManualClock::now() const {
    return Seconds(now_.load());
}

void ManualClock::advanceTo(Seconds when) {
    double current = now_.load();
    // Time only moves forward: if now_ already holds a later value, compare_exchange_weak reloads
    // it into current and the condition ends the loop, so advanceTo(5) at time 7 leaves 7. The
    // loop also retries spurious failures of the weak exchange.
    while (when.count() > current && !now_.compare_exchange_weak(current, when.count())) {
    }
    sim::wakeMainLoop();
}

void ManualClock::advanceBy(Seconds delta) {
    advanceTo(now() + delta);
}

Clock& clock() {
    return *clockState().current.load();
}

namespace sim {

Clock& installClock(std::shared_ptr<Clock> replacement) {
    auto& state = clockState();
    std::lock_guard lock(state.mutex);
    if (!replacement) {
        // nullptr restores the system clock, which clockState always puts first in installed and
        // never removes.
        state.current = state.installed.front().get();
    } else {
        state.current = replacement.get();
        state.installed.push_back(std::move(replacement));
    }
    return *state.current.load();
}

void runGuarded(const Block& block, const char* where) {
    try {
        block();
    } catch (const std::exception& error) {
        log::error("A block on {} failed: {}", where, error.what());
    } catch (...) {
        log::error("A block on {} failed with an unknown exception", where);
    }
}

}  // namespace sim
}  // namespace platform
