/*
 * Tests the domain's preferences file as the record shared with other writers. Tests replace,
 * extend, lock, corrupt or make unwritable the file under a store, then check what the store reads
 * and writes. The DefaultsFile fixture pairs one store, found by suite name, with the file path
 * given for that domain, so a test can act on both sides. Other writers go through
 * writePropertyListFile or raw bytes, never through the store, so the store has to notice their
 * changes by itself.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "platform/defaults.h"
#include "platform/log.h"
#include "tests/platform/defaults/preferences_file.h"
#include "tests/support/temp_session.h"

namespace {

using menuvia::testing::preferencesFile;
using menuvia::testing::readFile;
using menuvia::testing::SessionTest;
using platform::Defaults;
using platform::Dictionary;
using platform::PropertyListFormat;
using platform::Value;

namespace fs = std::filesystem;

class DefaultsFile : public SessionTest {
  protected:
    // A reference to the object Defaults::suite returns for this name, shared with any other
    // caller asking for the same suite.
    Defaults& suite_ = Defaults::suite("test.file");
    fs::path path_ = preferencesFile("test.file");

    // Writes bytes as given, with no property-list encoding, so malformed contents can be placed.
    // The folder is created first because the store may not have written anything yet, and the
    // path is passed relative to the session home.
    void writeRaw(const std::string& contents) const {
        fs::create_directories(path_.parent_path());
        session_.writeFile(fs::relative(path_, session_.home()), contents);
    }
};

TEST_F(DefaultsFile, ReadsSeeEveryReplacementByAnotherWriter) {
    ASSERT_FALSE(suite_.contains("Key"));
    // Same-sized contents written in quick succession: only the file's identity tells them
    // apart.
    for (int value = 1; value <= 9; ++value) {
        // Each value is written in XML and then in binary, giving 18 replacements. The store must
        // read each new value without synchronize being called.
        for (const auto format : {PropertyListFormat::Xml, PropertyListFormat::Binary}) {
            ASSERT_TRUE(platform::writePropertyListFile(
                path_, Value(Dictionary{{"Key", Value(value)}}), format));
            EXPECT_EQ(suite_.integer("Key"), value);
        }
    }
    // Deleting the file must be noticed too: the key then reads as absent.
    fs::remove(path_);
    EXPECT_FALSE(suite_.contains("Key"));
}

TEST_F(DefaultsFile, WritesKeepKeysAnotherWriterAdded) {
    suite_.set("Mine", 1);
    // Another writer rewrites the file after the store's first set and adds Theirs. The store's
    // next set must merge into the file as it now is, so Theirs survives and Mine becomes 3.
    ASSERT_TRUE(platform::writePropertyListFile(
        path_, Value(Dictionary{{"Mine", Value(1)}, {"Theirs", Value(2)}}),
        PropertyListFormat::Binary));
    suite_.set("Mine", 3);
    EXPECT_EQ(platform::readPropertyListFile(path_),
              Value(Dictionary{{"Mine", Value(3)}, {"Theirs", Value(2)}}));
}

// A change to what the file already holds changes nothing, so it does not wait for another
// process that holds the domain's lock while it writes; the file stays as it was.
TEST_F(DefaultsFile, AChangeThatChangesNothingDoesNotWaitForTheLock) {
    suite_.set("Kept", 5);
    suite_.set("List", platform::Array{Value("a"), Value(2)});
    // The file's bytes after seeding, kept to show that none of the cases rewrites it.
    const auto before = readFile(path_);
    struct Case {
        const char* label;
        std::function<void()> change;
    };
    const std::vector<Case> cases{
        {"the same number", [this] { suite_.set("Kept", 5); }},
        {"the same list",
         [this] {
             suite_.set("List", platform::Array{Value("a"), Value(2)});
         }},
        {"removing an absent key", [this] { suite_.remove("Absent"); }},
        {"adding a key it holds",
         [this] {
             suite_.addMissing(Dictionary{{"Kept", Value(7)}});
         }},
    };
    for (const auto& change : cases) {
        SCOPED_TRACE(change.label);
        // Taking the .lock file beside the preferences file plays the other process holding the
        // domain's lock. It is opened without O_CREAT, so the earlier sets must have created it.
        const int lock = ::open((path_.string() + ".lock").c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(lock, 0);
        ASSERT_EQ(::flock(lock, LOCK_EX), 0);
        auto done = std::async(std::launch::async, change.change);
        // A change that waited for the lock would block here until the 10-second limit.
        const bool finished = done.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
        ::close(lock);  // lets a change that waits go on, so the test can end either way
        done.wait();
        EXPECT_TRUE(finished) << "waited for the other writer's lock";
    }
    // After all four cases the bytes are unchanged, and addMissing did not replace the stored 5
    // with 7.
    EXPECT_EQ(readFile(path_), before);
    EXPECT_EQ(suite_.integer("Kept"), 5);
}

TEST_F(DefaultsFile, SynchronizeRereads) {
    suite_.set("Key", 1);
    ASSERT_TRUE(platform::writePropertyListFile(path_, Value(Dictionary{{"Key", Value(2)}}),
                                                PropertyListFormat::Xml));
    // synchronize reports success and the next read gives the other writer's 2, not the 1 set
    // before.
    EXPECT_TRUE(suite_.synchronize());
    EXPECT_EQ(suite_.integer("Key"), 2);
}

TEST_F(DefaultsFile, AfterEachWriteThisProcessReadsWhatAFreshReaderReads) {
    const Value nested(
        Dictionary{{"list", Value(platform::Array{Value(1), Value(), Value("\xff")})},
                   {"gap", Value()},
                   {"text", Value("caf\xc3\xa9 \xc3")}});
    const std::pair<const char*, Value> writes[] = {
        {"Nested", nested},
        {"Plain", Value(7)},
        {"Nested", Value(platform::Array{nested, Value(), nested})},
        {"Plain", Value()},
    };
    for (const auto& [key, value] : writes) {
        suite_.set(key, value);
        // The comparison is with a fresh parse of the file, not with the value set, so nulls
        // nested in arrays and dictionaries and a null top-level value read back as the file holds
        // them.
        EXPECT_EQ(Value(suite_.snapshot()), platform::readPropertyListFile(path_)) << key;
    }
}

struct MalformedContents {
    const char* name = nullptr;
    const char* contents = nullptr;
};

constexpr MalformedContents kMalformed[] = {
    {"garbage", "not a property list at all"},
    {"empty file", ""},
    {"truncated", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>Key</key><int"},
    {"array root", "<?xml version=\"1.0\"?><plist version=\"1.0\"><array/></plist>"},
};

TEST_F(DefaultsFile, MalformedFileReadsAsEmptyLogsOnceAndStaysUntouched) {
    for (const auto& malformed : kMalformed) {
        SCOPED_TRACE(malformed.name);
        writeRaw(malformed.contents);
        platform::log::Capture capture;
        EXPECT_FALSE(suite_.contains("Key"));
        EXPECT_TRUE(suite_.snapshot().empty());
        // Exactly one log line names the path, although the bad file is read by both contains and
        // snapshot.
        EXPECT_EQ(capture.count(), 1u);
        EXPECT_TRUE(capture.contains(path_.string()));
        EXPECT_EQ(readFile(path_), malformed.contents);
    }
}

TEST_F(DefaultsFile, WritingOverAMalformedFileKeepsItAside) {
    for (const auto& malformed : kMalformed) {
        SCOPED_TRACE(malformed.name);
        writeRaw(malformed.contents);
        platform::log::Capture capture;
        suite_.set("Fresh", 1);
        // The old bytes are moved to path.corrupt, and a fresh file holds only the new key.
        // Removing Fresh lets the next case start with no keys of the store's own.
        EXPECT_EQ(readFile(path_.string() + ".corrupt"), malformed.contents);
        EXPECT_EQ(platform::readPropertyListFile(path_), Value(Dictionary{{"Fresh", Value(1)}}));
        EXPECT_TRUE(capture.contains("kept aside"));
        suite_.remove("Fresh");
    }
}

TEST_F(DefaultsFile, UnwritableFolderFailsWithoutLosingTheStoredValue) {
    suite_.set("Key", 1);
    const fs::path folder = path_.parent_path();
    // Owner read and exec only: the file can still be read, but nothing new can be created in the
    // folder, so setting 2 must fail, leave 1 readable and log once.
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec,
                    fs::perm_options::replace);
    platform::log::Capture capture;
    suite_.set("Key", 2);
    // Permissions are restored before the skip check, so the folder is writable again either way.
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace);
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root writes into read-only folders";
    }
    EXPECT_EQ(suite_.integer("Key"), 1);
    EXPECT_EQ(capture.count(), 1u);
    EXPECT_TRUE(capture.contains("test.file"));
}

}  // namespace
