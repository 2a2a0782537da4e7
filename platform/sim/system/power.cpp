// Sleep on the simulated session: the running applications hear that the machine will sleep.

#include <array>
#include <string_view>

#include "platform/desktop.h"
#include "platform/power.h"
#include "platform/sim/system/state_keys.h"
#include "platform/sim/system/system_state.h"
#include "platform/system_control.h"

namespace platform {
namespace {

using system::control::SleepFailure;
using system::control::SleepStep;

// Any port but 0, which names none.
constexpr power::Port kMasterPort = 0x0b03;

// The state stores failure steps by these names rather than by enum values; the table maps between
// the two.
constexpr std::array<std::pair<SleepStep, std::string_view>, 3> kStepNames = {{
    {SleepStep::MasterPort, "MasterPort"},
    {SleepStep::PowerManager, "PowerManager"},
    {SleepStep::Request, "Request"},
}};

// A failure counts only when the stored step name is one of the three known names; any other or
// missing name means no failure. The code is read as an integer and cast to ReturnCode.
std::optional<SleepFailure> failureOf(const Value& state) {
    const auto step = state[sim::system::kSleepFailureStepKey].stringValue();
    for (const auto& [known, name] : kStepNames) {
        if (step == name) {
            return SleepFailure{known,
                                static_cast<power::ReturnCode>(
                                    state[sim::system::kSleepFailureCodeKey].integerValue())};
        }
    }
    return std::nullopt;
}

bool failsAt(const Value& state, SleepStep step) {
    const auto failure = failureOf(state);
    return failure && failure->step == step;
}

}  // namespace

namespace power {

bool isSleepEnabled() {
    // setSleepEnabled stores an empty value when sleep is enabled, so an absent flag reads as
    // enabled here.
    return !sim::system::readState(
        [](const Value& state) { return state[sim::system::kSleepDisabledKey].boolValue(); });
}

ReturnCode masterPort(Port& port) {
    // The port is cleared first, so a failing call never leaves a usable port behind.
    port = 0;
    const auto failure =
        sim::system::readState([](const Value& state) { return failureOf(state); });
    if (failure && failure->step == SleepStep::MasterPort) {
        return failure->code;
    }
    port = kMasterPort;
    return kSuccess;
}

std::optional<PowerConnection> findPowerManagement(Port port) {
    bool reached = false;
    // The recorded failure is checked inside a transaction. The connection is refused when the
    // port is not the one masterPort hands out, when the transaction cannot run, or when a
    // PowerManager failure is recorded.
    const bool usable = sim::system::runTransaction(
        [&](Value& state) { reached = !failsAt(state, SleepStep::PowerManager); });
    if (port != kMasterPort || !usable || !reached) {
        return std::nullopt;
    }
    return PowerConnection();
}

ReturnCode PowerConnection::requestSleep() const {
    // Starts as a general failure, so a transaction that never runs its body reports failure.
    ReturnCode result = kGeneralFailure;
    sim::system::runTransaction([&](Value& state) {
        using namespace sim::system;
        // A recorded Request failure takes precedence over the disabled flag; only a granted
        // request increments the sleep count, within the same transaction.
        if (failsAt(state, SleepStep::Request)) {
            result = failureOf(state)->code;
        } else if (state[kSleepDisabledKey].boolValue()) {
            result = kNotPermitted;
        } else {
            state.set(kSleepCountKey, state[kSleepCountKey].integerValue() + 1);
            result = kSuccess;
        }
    });
    // Applications are told only after the transaction has finished, and only when sleep was
    // granted.
    if (result == kSuccess) {
        desktop::postWillSleep(0);
    }
    return result;
}

}  // namespace power

namespace system::control {

void setSleepEnabled(bool enabled) {
    sim::system::withState([&](Value& state) {
        state.set(sim::system::kSleepDisabledKey, enabled ? Value() : Value(true));
    });
}

void setSleepFailure(std::optional<SleepFailure> failure) {
    sim::system::withState([&](Value& state) {
        using namespace sim::system;
        // Both keys are cleared first and set again only when the failure's step matches a known
        // name, so passing nothing or an unknown step leaves no failure recorded.
        state.remove(kSleepFailureStepKey);
        state.remove(kSleepFailureCodeKey);
        for (const auto& [step, name] : kStepNames) {
            if (failure && failure->step == step) {
                state.set(kSleepFailureStepKey, name);
                state.set(kSleepFailureCodeKey, failure->code);
            }
        }
    });
}

// Counts the requests requestSleep granted; setSleepFailure and setSleepEnabled leave it
// untouched.
std::int64_t sleepCount() {
    return sim::system::readState(
        [](const Value& state) { return state[sim::system::kSleepCountKey].integerValue(); });
}

}  // namespace system::control
}  // namespace platform
