#pragma once

// Shared cases and helpers of the notification tests.

#include <optional>
#include <string>
#include <vector>

#include "platform/notify.h"
#include "platform/runloop.h"
#include "tests/platform/notify/session_bus.h"
#include "tests/support/temp_session.h"

namespace menuvia::testing {

inline constexpr const char* kGroup = "cn.orvane.Menuvia.group";

struct PostedNotification {
    const char* name;
    const char* object;
};

// Posted in this order for every filter case.
inline constexpr PostedNotification kFilterPosts[] = {
    {"Greeting", kGroup}, {"Greeting", "other"}, {"Farewell", kGroup},
    {"Greeting", ""},     {"Farewell", ""},
};

struct FilterCase {
    const char* label;
    std::optional<std::string> name;
    std::optional<std::string> object;
    std::vector<std::string> expected;  // "name/object" in posting order
};

inline std::vector<FilterCase> filterCases() {
    const std::string group = kGroup;
    return {
        {"name and object", "Greeting", group, {"Greeting/" + group}},
        {"any name for an object", std::nullopt, group, {"Greeting/" + group, "Farewell/" + group}},
        {"a name with any object",
         "Greeting",
         std::nullopt,
         {"Greeting/" + group, "Greeting/other", "Greeting/"}},
        {"a name without object", "Farewell", std::string(), {"Farewell/"}},
        {"anything",
         std::nullopt,
         std::nullopt,
         {"Greeting/" + group, "Greeting/other", "Farewell/" + group, "Greeting/", "Farewell/"}},
        {"nothing matches", "Unknown", std::nullopt, {}},
    };
}

// Every test gets its own session bus, so tests running side by side never hear each other.
class NotifyTest : public SessionTest {
  protected:
    platform::DistributedNotificationCenter& center() {
        return platform::DistributedNotificationCenter::shared();
    }
    platform::RunLoop& loop() { return platform::RunLoop::main(); }

    PrivateSessionBus bus_;
};

// Skips a test that needs a session bus when no dbus-daemon can be started. A bus that runs
// but that the centre cannot reach is a fault of the centre, so that fails the test.
#define MENUVIA_REQUIRE_SESSION_BUS()                                          \
    do {                                                                       \
        if (!bus_.running()) {                                                 \
            GTEST_SKIP() << "no D-Bus session bus (" << bus_.failure() << ")"; \
        }                                                                      \
        ASSERT_TRUE(center().connectedToBus()) << "the session bus runs";      \
    } while (false)

}  // namespace menuvia::testing
