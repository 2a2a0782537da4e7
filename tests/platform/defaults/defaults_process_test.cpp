#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "platform/defaults.h"
#include "tests/platform/defaults/preferences_file.h"
#include "tests/platform/defaults/writer_process.h"
#include "tests/support/temp_session.h"

namespace {

using menuvia::testing::preferencesFile;
using menuvia::testing::SessionTest;
using menuvia::testing::WriterProcess;
using platform::Defaults;

using namespace std::chrono_literals;

using DefaultsAcrossProcesses = SessionTest;

TEST_F(DefaultsAcrossProcesses, AnotherProcessWriteIsReadWithoutSynchronize) {
    Defaults& suite = Defaults::suite("test.shared");
    suite.set("Local", 1);
    ASSERT_FALSE(suite.contains("Remote"));

    WriterProcess writer({"test.shared", "Remote", "3"});
    ASSERT_TRUE(writer.started());
    ASSERT_EQ(writer.wait(), 0);

    EXPECT_EQ(suite.integer("Remote"), 3);
    EXPECT_EQ(suite.integer("Local"), 1);
}

TEST_F(DefaultsAcrossProcesses, SimultaneousWritersOfDifferentKeysLoseNeither) {
    constexpr int kWrites = 150;
    const std::string count = std::to_string(kWrites);
    Defaults& suite = Defaults::suite("test.shared");

    WriterProcess first({"test.shared", "First", count});
    WriterProcess second({"test.shared", "Second", count});
    ASSERT_TRUE(first.started());
    ASSERT_TRUE(second.started());
    for (int i = 1; i <= kWrites; ++i) {
        suite.set("Here", i);
    }
    EXPECT_EQ(first.wait(), 0);
    EXPECT_EQ(second.wait(), 0);

    const auto onDisk = platform::readPropertyListFile(preferencesFile("test.shared"));
    ASSERT_TRUE(onDisk.has_value());
    EXPECT_EQ((*onDisk)["First"].integerValue(), kWrites);
    EXPECT_EQ((*onDisk)["Second"].integerValue(), kWrites);
    EXPECT_EQ((*onDisk)["Here"].integerValue(), kWrites);
    EXPECT_EQ(suite.integer("First"), kWrites);
}

bool waitForKey(Defaults& suite, const std::string& key) {
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!suite.contains(key)) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

TEST_F(DefaultsAcrossProcesses, AWriterKilledMidLoopLeavesACompleteFile) {
    constexpr std::size_t kPayload = std::size_t{512} * 1024;
    Defaults& suite = Defaults::suite("test.killed");
    std::mt19937 random(12345);
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        WriterProcess writer({"test.killed", "Counter", "0", std::to_string(kPayload)});
        ASSERT_TRUE(writer.started());
        ASSERT_TRUE(waitForKey(suite, "Counter"));
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
        writer.kill();

        const auto onDisk = platform::readPropertyListFile(preferencesFile("test.killed"));
        ASSERT_TRUE(onDisk.has_value());
        EXPECT_GT((*onDisk)["Counter"].integerValue(), 0);
        const platform::Data* payload = (*onDisk)["Payload"].data();
        ASSERT_NE(payload, nullptr);
        EXPECT_EQ(payload->size(), kPayload);

        // The dead writer's lock went with it.
        suite.set("Counter", 0);
        suite.remove("Counter");
        EXPECT_FALSE(suite.contains("Counter"));
    }
}

}  // namespace
