// Every location follows the environment as it is when asked: a test, or a tool started for
// another home, that changes HOME or an XDG_* variable gets the new places at once, also from a
// thread that asked before.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/locations.h"
#include "tests/support/environment_setting.h"

namespace menuvia::testing {
namespace {

namespace locations = platform::locations;

// nullptr: the variable is not set.
struct Environment {
    const char* home;
    const char* config;
    const char* data;
    const char* state;
};

struct Expected {
    const char* home;
    const char* configRoot;
    const char* dataRoot;
    const char* stateRoot;
    const char* loginName;
};

std::optional<std::string> setting(const char* value) {
    return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

struct Step {
    Environment environment;
    Expected expected;
};

// One after the other in the same thread, each changing one thing the one before did not.
const Step kSteps[] = {
    {{"/home/ann", nullptr, nullptr, nullptr},
     {"/home/ann", "/home/ann/.config/menuvia", "/home/ann/.local/share/menuvia",
      "/home/ann/.local/state/menuvia", "ann"}},
    {{"/home/bob", nullptr, nullptr, nullptr},
     {"/home/bob", "/home/bob/.config/menuvia", "/home/bob/.local/share/menuvia",
      "/home/bob/.local/state/menuvia", "bob"}},
    {{"/home/bob", "/x/config", nullptr, nullptr},
     {"/home/bob", "/x/config/menuvia", "/home/bob/.local/share/menuvia",
      "/home/bob/.local/state/menuvia", "bob"}},
    {{"/home/bob", "/x/config", "/x/data", "/x/state"},
     {"/home/bob", "/x/config/menuvia", "/x/data/menuvia", "/x/state/menuvia", "bob"}},
    {{"/home/cy", "/x/config", "/x/data", "/x/state"},
     {"/home/cy", "/x/config/menuvia", "/x/data/menuvia", "/x/state/menuvia", "cy"}},
    {{"/home/./dee/../eve/", "", "", ""},
     {"/home/eve/", "/home/eve/.config/menuvia", "/home/eve/.local/share/menuvia",
      "/home/eve/.local/state/menuvia", "eve"}},
    {{nullptr, nullptr, nullptr, nullptr},
     {"/", "/.config/menuvia", "/.local/share/menuvia", "/.local/state/menuvia", ""}},
    {{"/home/ann", nullptr, nullptr, nullptr},
     {"/home/ann", "/home/ann/.config/menuvia", "/home/ann/.local/share/menuvia",
      "/home/ann/.local/state/menuvia", "ann"}},
};

TEST(Locations, FollowTheEnvironmentAsItIsWhenAsked) {
    for (const auto& step : kSteps) {
        const EnvironmentSetting home("HOME", setting(step.environment.home));
        const EnvironmentSetting config("XDG_CONFIG_HOME", setting(step.environment.config));
        const EnvironmentSetting data("XDG_DATA_HOME", setting(step.environment.data));
        const EnvironmentSetting state("XDG_STATE_HOME", setting(step.environment.state));
        SCOPED_TRACE(std::string("HOME=") + setting(step.environment.home).value_or("(unset)") +
                     " XDG_CONFIG_HOME=" + setting(step.environment.config).value_or("(unset)"));
        const std::string configRoot = step.expected.configRoot;
        // Asked twice: the second answer must not be an older one either.
        for (int round = 0; round < 2; ++round) {
            EXPECT_EQ(locations::home().string(), step.expected.home);
            EXPECT_EQ(locations::configRoot().string(), step.expected.configRoot);
            EXPECT_EQ(locations::preferencesFolder().string(), configRoot + "/Preferences");
            EXPECT_EQ(locations::dataRoot().string(), step.expected.dataRoot);
            EXPECT_EQ(locations::stateRoot().string(), step.expected.stateRoot);
            EXPECT_EQ(locations::loginName(), step.expected.loginName);
        }
    }
}

}  // namespace
}  // namespace menuvia::testing
