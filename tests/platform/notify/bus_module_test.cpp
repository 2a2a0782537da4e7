// The session-bus library and what it brings in are loaded with a process's first connection,
// from the build's module folder whatever the working folder, and not at start.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/notify.h"
#include "tests/support/loaded_library.h"

namespace {

using menuvia::testing::loaded;

// Each failing step exits with its own code.
[[noreturn]] void startThenConnectElsewhere() {
    if (loaded("libsdbus-c++.so.1") || loaded("libsystemd.so.0")) {
        std::exit(1);
    }
    if (::chdir("/") != 0) {
        std::exit(2);
    }
    if (!platform::DistributedNotificationCenter::shared().connectedToBus()) {
        std::exit(3);
    }
    if (!loaded("libsdbus-c++.so.1")) {
        std::exit(4);
    }
    std::exit(0);
}

// Run in a freshly executed process, as a program starts.
TEST(BusModuleTest, IsLoadedWithTheFirstConnectionFromAnyWorkingFolder) {
    ASSERT_NE(std::getenv("DBUS_SESSION_BUS_ADDRESS"), nullptr) << "run under dbus-run-session";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(startThenConnectElsewhere(), ::testing::ExitedWithCode(0), "");
}

// Without an address and with nothing at the default one, no connection can be made: the
// process learns it without loading the bus library and what it brings.
[[noreturn]] void connectWhereNoBusListens() {
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    char folder[] = "/tmp/menuvia-no-bus-XXXXXX";
    if (::mkdtemp(folder) == nullptr) {
        std::exit(1);
    }
    ::setenv("XDG_RUNTIME_DIR", folder, 1);
    const bool connected = platform::DistributedNotificationCenter::shared().connectedToBus();
    ::rmdir(folder);
    if (connected) {
        std::exit(2);
    }
    if (loaded("libsdbus-c++.so.1") || loaded("libsystemd.so.0")) {
        std::exit(3);
    }
    std::exit(0);
}

TEST(BusModuleTest, IsNotLoadedWhenNoBusListensAtTheDefaultAddress) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(connectWhereNoBusListens(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
