/*
 * Simulates the Finder extension's state inside the shared system state, reading it through
 * readState and changing it through withState under keys from state_keys.h. The control functions
 * let a test set whether the extension is enabled, make showing the management interface enable
 * it, and read how often that interface was shown.
 */
#include "platform/sim/system/state_keys.h"
#include "platform/sim/system/system_state.h"
#include "platform/system.h"
#include "platform/system_control.h"

namespace platform::system {

bool isFinderExtensionEnabled() {
    return sim::system::readState(
        [](const Value& state) { return state[sim::system::kExtensionEnabledKey].boolValue(); });
}

void showFinderExtensionManagementInterface() {
    sim::system::withState([](Value& state) {
        using namespace sim::system;
        // The count rises on every call, whether or not the extension gets enabled.
        state.set(kManagementShownKey, state[kManagementShownKey].integerValue() + 1);
        if (state[kEnablesWhenShownKey].boolValue()) {
            state.set(kExtensionEnabledKey, true);
        }
    });
}

namespace control {

void setFinderExtensionEnabled(bool enabled) {
    sim::system::withState(
        [&](Value& state) { state.set(sim::system::kExtensionEnabledKey, enabled); });
}

void setEnablesFinderExtensionWhenShown(bool enables) {
    sim::system::withState(
        [&](Value& state) { state.set(sim::system::kEnablesWhenShownKey, enables); });
}

std::int64_t finderExtensionManagementShownCount() {
    return sim::system::readState(
        [](const Value& state) { return state[sim::system::kManagementShownKey].integerValue(); });
}

}  // namespace control
}  // namespace platform::system
