// The bus override changes the environment that the session's work reads; work still running
// must see the address it started with until it ends.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "platform/runloop.h"
#include "tests/platform/notify/session_bus.h"

namespace menuvia::testing {
namespace {

constexpr const char* kAddressVariable = "DBUS_SESSION_BUS_ADDRESS";
constexpr const char* kOverridden = "unix:path=/nonexistent/menuvia-override-test";

std::string currentAddress() {
    const char* address = std::getenv(kAddressVariable);
    return address == nullptr ? std::string() : address;
}

TEST(SessionBusOverrideTest, RunningWorkKeepsItsAddressUntilItEnds) {
    std::atomic<bool> started{false};
    std::mutex seenMutex;
    std::string seen;
    {
        SessionBusOverride override(std::string{kOverridden});
        platform::dispatchGlobal([&] {
            started = true;
            // Watches for a change of the address for a while, as a long tool launch reads it.
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
            while (currentAddress() == kOverridden && std::chrono::steady_clock::now() < until) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            std::lock_guard lock(seenMutex);
            seen = currentAddress();
        });
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!started && std::chrono::steady_clock::now() < until) {
            std::this_thread::yield();
        }
        ASSERT_TRUE(started);
    }
    std::lock_guard lock(seenMutex);
    EXPECT_EQ(seen, kOverridden);
}

}  // namespace
}  // namespace menuvia::testing
