/*
 * Runs separate writer processes on the same domain file through WriterProcess, which is given
 * string arguments starting with the domain and the key. The tests check four things. A child's
 * write is read without synchronize. Three writers racing on different keys lose none. Killing a
 * writer mid-write leaves a complete file. The next write removes the temporary files of writers
 * that are gone, and spares those that may still be in use.
 */
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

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
namespace fs = std::filesystem;

using DefaultsAcrossProcesses = SessionTest;

TEST_F(DefaultsAcrossProcesses, AnotherProcessWriteIsReadWithoutSynchronize) {
    Defaults& suite = Defaults::suite("test.shared");
    suite.set("Local", 1);
    ASSERT_FALSE(suite.contains("Remote"));

    WriterProcess writer({"test.shared", "Remote", "3"});
    ASSERT_TRUE(writer.started());
    ASSERT_EQ(writer.wait(), 0);

    // The store already read the file when setting Local, so it must pick up the child's write on
    // a plain read.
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
    // This process and two children each write their own key 150 times. The file ends with all
    // three at 150 only if no writer rewrote the file from a view that lacked another's key.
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

// Polls every millisecond for up to 20 seconds. Returning false on timeout lets the caller assert
// instead of hanging.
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

// The temporary files of the domain's file in the preferences folder.
std::vector<std::string> temporariesOf(const std::string& domain) {
    // Matches ".<domain>.plist." at the start and ".tmp" at the end, so another domain's temporary
    // files are left out.
    const std::string prefix = "." + domain + ".plist.";
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(preferencesFile(domain).parent_path())) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(prefix) && name.ends_with(".tmp")) {
            names.push_back(name);
        }
    }
    return names;
}

TEST_F(DefaultsAcrossProcesses, AWriterKilledMidLoopLeavesACompleteFile) {
    // A 512 KiB payload (524288 bytes) makes each write long enough for a kill to land during one.
    constexpr std::size_t kPayload = std::size_t{512} * 1024;
    Defaults& suite = Defaults::suite("test.killed");
    // A fixed seed makes the kill delays, 0 to just under 20 ms, repeat from run to run.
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
        // Whenever the kill lands, the file parses with a positive counter and a full-size
        // payload.
        EXPECT_GT((*onDisk)["Counter"].integerValue(), 0);
        const platform::Data* payload = (*onDisk)["Payload"].data();
        ASSERT_NE(payload, nullptr);
        EXPECT_EQ(payload->size(), kPayload);

        // The dead writer's lock went with it, and the next write clears what it left.
        suite.set("Counter", 0);
        // Setting then removing Counter makes two writes. They must get the lock the dead writer
        // held and sweep its temporary file.
        suite.remove("Counter");
        EXPECT_FALSE(suite.contains("Counter"));
        EXPECT_EQ(temporariesOf("test.killed"), std::vector<std::string>{});
    }
}

// Forks a child that exits at once and reaps it, giving the id of a process that has ended.
pid_t pidOfAnEndedProcess() {
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

// What a writer killed half-way through leaves: its temporary file, named as writers name it.
// Only files whose writer is gone are removed: one still locked, or whose writer's process
// still runs, may be in the middle of a write.
TEST_F(DefaultsAcrossProcesses, TheNextWriterRemovesTemporaryFilesOfWritersThatAreGone) {
    const std::string gone = std::to_string(pidOfAnEndedProcess());
    const std::string alive = std::to_string(::getpid());
    struct Temporary {
        std::string name;
        bool locked;
        bool removed;
    };
    // Only the first is expected to go. The second is locked, the third names this running
    // process, the fourth belongs to another domain, and the fifth has no process id in its name.
    const Temporary temporaries[] = {
        {".test.killed.plist." + gone + ".0.4711.tmp", false, true},
        {".test.killed.plist." + gone + ".1.4711.tmp", true, false},
        {".test.killed.plist." + alive + ".0.4711.tmp", false, false},
        {".test.other.plist." + gone + ".0.4711.tmp", false, false},
        {".test.killed.plist.notes.tmp", false, false},
    };
    const fs::path folder = preferencesFile("test.killed").parent_path();
    fs::create_directories(folder);
    std::vector<int> held;
    for (const Temporary& temporary : temporaries) {
        const int fd = ::open((folder / temporary.name).c_str(), O_RDWR | O_CREAT, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, "<?xml", 5), 5);
        if (temporary.locked) {
            ASSERT_EQ(::flock(fd, LOCK_EX), 0);
        }
        held.push_back(fd);
    }

    // A single write to the domain runs the sweep while every descriptor, and the one lock, is
    // still held.
    Defaults::suite("test.killed").set("Key", 1);

    for (const Temporary& temporary : temporaries) {
        EXPECT_EQ(fs::exists(folder / temporary.name), !temporary.removed) << temporary.name;
    }
    for (const int fd : held) {
        ::close(fd);
    }
}

}  // namespace
