// Screens, the on-screen window list and Accessibility trust, as the programs read them.

#include "platform/desktop.h"
#include "platform/input.h"
#include "platform/sim/desktop/applications.h"
#include "platform/sim/desktop/processes.h"
#include "platform/sim/desktop/state_store.h"

namespace platform {

std::vector<Screen> screens() {
    return sim::withSession(
        [](sim::SessionState& state, sim::SessionEffects&) { return state.screens; });
}

std::optional<Screen> mainScreen() {
    return sim::withSession([](sim::SessionState& state, sim::SessionEffects&) {
        if (state.screens.empty()) {
            return std::optional<Screen>();
        }
        const auto index = state.mainScreen < state.screens.size() ? state.mainScreen : 0;
        return std::optional<Screen>(state.screens[index]);
    });
}

std::vector<WindowInfo> onScreenWindows() {
    return sim::withSession([](sim::SessionState& state, sim::SessionEffects&) {
        std::vector<WindowInfo> shown;
        for (const auto& window : state.windows) {
            if (window.onScreen) {
                shown.push_back(window);
            }
        }
        return shown;
    });
}

bool isProcessTrusted(bool prompt) {
    const auto bundleIdentifier = sim::programBundleIdentifier();
    const auto executable = sim::currentExecutablePath().string();
    return sim::withSession([&](sim::SessionState& state, sim::SessionEffects&) {
        const auto trusted = [&](const std::string& program) {
            const auto found = state.accessibility.find(program);
            return !program.empty() && found != state.accessibility.end() && found->second;
        };
        const bool answer = trusted(bundleIdentifier) || trusted(executable);
        if (!answer && prompt) {
            ++state.accessibilityPrompts;
        }
        return answer;
    });
}

}  // namespace platform
