// Screens, the on-screen window list, what a window shows and Accessibility trust, as the
// programs read them.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/desktop.h"
#include "platform/input.h"
#include "platform/sim/desktop/applications.h"
#include "platform/sim/desktop/finder_model.h"
#include "platform/sim/desktop/processes.h"
#include "platform/sim/desktop/state_store.h"

namespace platform {
namespace sim {
namespace {

// The names under which this program may be trusted for Accessibility: its bundle identifier
// and its executable's path.
struct TrustIdentities {
    std::string bundleIdentifier;
    std::string executable;

    // Both names are gathered before withSession is entered.
    static TrustIdentities ofThisProgram() {
        return {programBundleIdentifier(), currentExecutablePath().string()};
    }

    // The program is trusted when either name maps to true. An empty name never counts, such as
    // the empty path currentExecutablePath returns when /proc/self/exe cannot be read.
    bool trustedIn(const SessionState& state) const {
        const auto trusted = [&](const std::string& program) {
            const auto found = state.accessibility.find(program);
            return !program.empty() && found != state.accessibility.end() && found->second;
        };
        return trusted(bundleIdentifier) || trusted(executable);
    }
};

}  // namespace
}  // namespace sim

std::vector<Screen> screens() {
    return sim::withSession(
        [](sim::SessionState& state, sim::SessionEffects&) { return state.screens; });
}

std::optional<Screen> mainScreen() {
    return sim::withSession([](sim::SessionState& state, sim::SessionEffects&) {
        if (state.screens.empty()) {
            return std::optional<Screen>();
        }
        // A stored index past the end falls back to the first screen: mainScreen 3 with 2 screens
        // gives screen 0.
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
    const auto identities = sim::TrustIdentities::ofThisProgram();
    return sim::withSession([&](sim::SessionState& state, sim::SessionEffects&) {
        const bool answer = identities.trustedIn(state);
        // A prompt is counted only for an untrusted program, and only when the caller asked for
        // one.
        if (!answer && prompt) {
            ++state.accessibilityPrompts;
        }
        return answer;
    });
}

std::optional<std::string> windowDocumentPath(std::uint32_t windowNumber) {
    const auto identities = sim::TrustIdentities::ofThisProgram();
    return sim::withSession(
        [&](sim::SessionState& state, sim::SessionEffects&) -> std::optional<std::string> {
            // An untrusted program learns nothing. A trusted one gets a folder only for a Finder
            // window with that number, and nothing for any other window.
            if (!identities.trustedIn(state)) {
                return std::nullopt;
            }
            if (const auto* folderWindow = sim::findFinderWindow(state, windowNumber)) {
                return folderWindow->folder;
            }
            return std::nullopt;
        });
}

}  // namespace platform
