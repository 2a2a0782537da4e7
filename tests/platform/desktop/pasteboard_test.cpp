/*
 * Checks pasteboards as state shared by the whole session. Clearing takes ownership and raises the
 * change count. Typed data and URLs are held as items, and helper processes read and write the
 * same boards. The tests also cover parallel clears losing no increment, unique names, release,
 * and names that can never place a file outside the session's pasteboards folder.
 */
#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "platform/desktop.h"
#include "platform/pasteboard.h"
#include "tests/platform/desktop/desktop_fixture.h"

namespace {

using namespace platform;
using menuvia::testing::DesktopTest;
namespace stdfs = std::filesystem;

class Pasteboards : public DesktopTest {};

// A fresh session's general board has change count 0, no items and no types.
TEST_F(Pasteboards, StartEmpty) {
    const auto board = Pasteboard::general();
    EXPECT_EQ(board.changeCount(), 0);
    EXPECT_FALSE(board.string().has_value());
    EXPECT_EQ(board.itemCount(), 0u);
    EXPECT_TRUE(board.types().empty());
}

// clearContents returns the new change count, one higher per clear; setString does not raise it.
TEST_F(Pasteboards, ClearingTakesOwnershipAndCounts) {
    auto board = Pasteboard::general();
    EXPECT_EQ(board.clearContents(), 1);
    ASSERT_TRUE(board.setString("first"));
    EXPECT_EQ(board.changeCount(), 1);  // writing does not change the owner
    EXPECT_EQ(board.string(), "first");
    EXPECT_EQ(board.clearContents(), 2);
    EXPECT_FALSE(board.string().has_value());
}

TEST_F(Pasteboards, HoldTypedDataOnTheFirstItem) {
    auto board = Pasteboard::general();
    board.clearContents();
    const Data png{0x89, 'P', 'N', 'G', 0, 1, 2};
    ASSERT_TRUE(board.setData(png, pasteboard_type::PNG));
    ASSERT_TRUE(board.setString("caption"));
    EXPECT_EQ(board.data(pasteboard_type::PNG), png);
    EXPECT_EQ(board.string(), "caption");
    // types() lists the types in the order they were written to the first item.
    EXPECT_EQ(board.types(),
              (std::vector<std::string>{pasteboard_type::PNG, pasteboard_type::String}));
    // A type that was never written reads as nullopt.
    EXPECT_FALSE(board.data(pasteboard_type::TIFF).has_value());
}

TEST_F(Pasteboards, KeepURLsAsItemsInOrder) {
    auto board = Pasteboard::drag();
    board.clearContents();
    const std::vector<std::string> urls{"file:///tmp/a%20b.png", "https://example.com/x",
                                        "file:///.file/id=1.2"};
    ASSERT_TRUE(board.writeURLs(urls));
    EXPECT_EQ(board.itemCount(), 3u);
    EXPECT_EQ(board.urls(), urls);
    // fileURLs keeps only the file: URLs, including the file-reference form, in their item order.
    EXPECT_EQ(board.fileURLs(), (std::vector<std::string>{urls[0], urls[2]}));
    EXPECT_TRUE(Pasteboard::general().urls().empty());  // another pasteboard
}

TEST_F(Pasteboards, AreSharedByTheProcessesOfTheSession) {
    auto result = runHelper({"pasteboard-set", "general", "from the helper"});
    ASSERT_EQ(result.exitStatus, 0);
    // The helper prints the change count after its own clear and write: 1 on a fresh board.
    EXPECT_EQ(result.standardOutput, "1\n");
    auto board = Pasteboard::general();
    EXPECT_EQ(board.string(), "from the helper");
    EXPECT_EQ(board.changeCount(), 1);

    board.clearContents();
    board.setString("from the test");
    result = runHelper({"pasteboard-read", "general"});
    // The helper prints the string and then the count: 2 after the test's own clear.
    EXPECT_EQ(result.standardOutput, "from the test\n2\n");
}

// This process keeps what it last read and wrote; a change by another process, even one that
// leaves the file the same size, must still be seen.
TEST_F(Pasteboards, AnotherProcesssChangeIsSeenAfterThisProcessWroteAndRead) {
    // The two strings have the same length, so the helper's write leaves the file size unchanged.
    // The board must still read the new text, and the count 2 comes from one clear by each
    // process.
    auto board = Pasteboard::general();
    board.clearContents();
    board.setString("written by the test");
    ASSERT_EQ(board.string(), "written by the test");
    ASSERT_EQ(runHelper({"pasteboard-set", "general", "written by the help"}).exitStatus, 0);
    EXPECT_EQ(board.string(), "written by the help");
    EXPECT_EQ(board.changeCount(), 2);
}

// Two threads each clear the same named board 40 times; a final count of 80 shows that no
// increment was lost to a race.
TEST_F(Pasteboards, WritersInParallelLoseNoChange) {
    constexpr int kClears = 40;
    auto clearMany = [] {
        auto board = Pasteboard::named("busy");
        for (int i = 0; i < kClears; ++i) {
            board.clearContents();
        }
    };
    std::thread other(clearMany);
    clearMany();
    other.join();
    EXPECT_EQ(Pasteboard::named("busy").changeCount(), 2 * kClears);
}

TEST_F(Pasteboards, UniqueNamesAreFreshAndCanBeReleased) {
    auto first = Pasteboard::withUniqueName();
    auto second = Pasteboard::withUniqueName();
    EXPECT_NE(first.name(), second.name());
    first.clearContents();
    first.setString("private");
    EXPECT_FALSE(second.string().has_value());
    // After release the name reads as a fresh board with change count 0.
    first.release();
    EXPECT_EQ(Pasteboard::named(first.name()).changeCount(), 0);
}

TEST_F(Pasteboards, AnyNameStaysInsideTheSessionsPasteboards) {
    // These include separators, an encoded slash, an empty name, a dot and non-ASCII text. Each
    // must map to its own board and read back its own string.
    const std::vector<std::string> names{"../../escape", "a/b", "a%2Fb", "", ".", "ünï cødé"};
    for (const auto& name : names) {
        auto board = Pasteboard::named(name);
        board.clearContents();
        ASSERT_TRUE(board.setString(name)) << name;
    }
    for (const auto& name : names) {
        EXPECT_EQ(Pasteboard::named(name).string(), name) << name;
    }
    // Every file named with the pb- prefix anywhere under the session root must sit directly in
    // the pasteboards folder beside the state folder.
    const auto folder = desktop::stateFolder().parent_path() / "pasteboards";
    std::set<stdfs::path> outside;
    for (const auto& entry : stdfs::recursive_directory_iterator(session_.root())) {
        const auto name = entry.path().filename().string();
        if (name.starts_with("pb-") && entry.path().parent_path() != folder) {
            outside.insert(entry.path());
        }
    }
    EXPECT_TRUE(outside.empty());
}

}  // namespace
