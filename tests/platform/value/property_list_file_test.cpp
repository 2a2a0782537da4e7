/*
 * Writing and reading property list files on disk, inside the temporary home that SessionTest
 * provides, with every path under a Records folder. The tests check that a write replaces the
 * whole file, keeps its permissions and leaves no other file behind, and that a failed write
 * leaves the old contents in place. They also check that each unreadable or missing file gives no
 * value and exactly one log line naming it. Log lines are counted by a Capture made just before
 * the call under test, so only that call's lines are seen.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "platform/log.h"
#include "platform/value.h"
#include "tests/support/temp_session.h"

namespace {

using menuvia::testing::SessionTest;
using platform::Dictionary;
using platform::PropertyListFormat;
using platform::Value;

namespace fs = std::filesystem;

class PropertyListFile : public SessionTest {
  protected:
    fs::path folder() const { return session_.home() / "Records"; }

    // Lists the folder in whatever order the directory iterator yields; it is only compared with a
    // one-entry list, so order never matters. The iterator throws if the folder does not exist.
    std::vector<std::string> namesInFolder() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder())) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }
};

TEST_F(PropertyListFile, WritesReplaceWholeFilesAndLeaveNoTemporaries) {
    const fs::path path = folder() / "Record.plist";
    const Value first(Dictionary{{"Version", Value(1)}, {"Name", Value("old")}});
    const Value second(Dictionary{{"Version", Value(2)}});
    // Both formats write the same path in turn, so the binary round also replaces a file the XML
    // round left behind.
    for (const auto format : {PropertyListFormat::Xml, PropertyListFormat::Binary}) {
        ASSERT_TRUE(platform::writePropertyListFile(path, first, format));
        // The second value lacks the Name key, so reading back exactly second shows the file was
        // replaced, not merged or partly overwritten.
        ASSERT_TRUE(platform::writePropertyListFile(path, second, format));
        EXPECT_EQ(platform::readPropertyListFile(path), second);
        // Any temporary used on the way must be gone after success; a leftover would make this
        // list longer than one name.
        EXPECT_EQ(namesInFolder(), std::vector<std::string>{"Record.plist"});
    }
}

TEST_F(PropertyListFile, ReplacingKeepsTheFilePermissions) {
    const fs::path path = folder() / "Private.plist";
    ASSERT_TRUE(platform::writePropertyListFile(path, Value(1), PropertyListFormat::Xml));
    // Mode 0600 is set by hand after the first write, so the second write must carry it over
    // rather than give the file a mode of its own.
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write,
                    fs::perm_options::replace);
    ASSERT_TRUE(platform::writePropertyListFile(path, Value(2), PropertyListFormat::Xml));
    EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(PropertyListFile, UnreadableFilesGiveNoValueAndOneLineNamingThem) {
    // Three files that exist but cannot be parsed: no bytes at all, text that is not a property
    // list, and XML cut off inside a dict.
    const std::pair<const char*, std::string> files[] = {
        {"Empty.plist", ""},
        {"Garbage.plist", "{ not: a plist"},
        {"Truncated.plist", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>A</key>"},
    };
    for (const auto& [name, contents] : files) {
        SCOPED_TRACE(name);
        const fs::path path = session_.writeFile(fs::path("Records") / name, contents);
        platform::log::Capture capture;
        EXPECT_EQ(platform::readPropertyListFile(path), std::nullopt);
        EXPECT_EQ(capture.count(), 1u);
        EXPECT_TRUE(capture.contains(name));
        // A failed read must neither change nor remove the file: its bytes are still exactly what
        // was written.
        EXPECT_EQ(menuvia::testing::readFile(path), contents);
    }
}

TEST_F(PropertyListFile, MissingFileGivesNoValueAndSaysSo) {
    platform::log::Capture capture;
    EXPECT_EQ(platform::readPropertyListFile(folder() / "Absent.plist"), std::nullopt);
    EXPECT_EQ(capture.count(), 1u);
    // The single line gives the cause as well as the file name.
    EXPECT_TRUE(capture.contains("Absent.plist: no such file"));
}

TEST_F(PropertyListFile, FailedWriteLeavesTheOldFileAndLogs) {
    const fs::path path = folder() / "Kept.plist";
    ASSERT_TRUE(platform::writePropertyListFile(path, Value("old"), PropertyListFormat::Xml));
    // Read and execute only: the folder's files stay readable, but entries in it can no longer be
    // created or renamed.
    fs::permissions(folder(), fs::perms::owner_read | fs::perms::owner_exec,
                    fs::perm_options::replace);
    platform::log::Capture capture;
    const bool written =
        platform::writePropertyListFile(path, Value("new"), PropertyListFormat::Xml);
    // Permissions are restored before any check or skip, so the folder can still be removed even
    // if the test ends early.
    fs::permissions(folder(), fs::perms::owner_all, fs::perm_options::replace);
    // With effective user id 0, directory permission checks do not apply, so the write may succeed
    // and the checks below would not hold.
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root writes into read-only folders";
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(capture.count(), 1u);
    EXPECT_TRUE(capture.contains("Kept.plist"));
    // The old value still reads back, so the failed write neither truncated nor replaced the
    // target.
    EXPECT_EQ(platform::readPropertyListFile(path), Value("old"));
}

TEST_F(PropertyListFile, NullValueIsNotWritten) {
    const fs::path path = folder() / "Null.plist";
    platform::log::Capture capture;
    // A null Value serializes to no bytes, so nothing is written, not even an empty file.
    EXPECT_FALSE(platform::writePropertyListFile(path, Value(), PropertyListFormat::Binary));
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(capture.count(), 1u);
}

}  // namespace
