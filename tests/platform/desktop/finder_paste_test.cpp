// Finder's paste: Command-V copies the general pasteboard's files into the front window's folder,
// Command-Option-V moves them.

#include <gtest/gtest.h>

#include <thread>

#include "platform/desktop.h"
#include "platform/fs.h"
#include "platform/input.h"
#include "platform/pasteboard.h"
#include "platform/sandbox.h"
#include "platform/url.h"
#include "platform/workspace.h"
#include "tests/platform/desktop/desktop_fixture.h"

namespace {

using namespace platform;
using menuvia::testing::DesktopTest;
using menuvia::testing::fileUrl;
using menuvia::testing::pressKey;
using menuvia::testing::readFile;
namespace stdfs = std::filesystem;

// Command-V copies the pasteboard's items into the window, Command-Option-V moves them.
constexpr auto kCommand = modifier::Command;
constexpr auto kCommandOption = modifier::Command | modifier::Option;

class FinderPaste : public DesktopTest {
  protected:
    // Each test starts with a.txt and a folder b holding inner.txt under source in the session
    // home, plus an empty destination folder.
    void SetUp() override {
        a_ = session_.writeFile("source/a.txt", "alpha");
        folder_ = session_.home() / "source" / "b";
        session_.writeFile("source/b/inner.txt", "inner");
        destination_ = session_.home() / "destination";
        stdfs::create_directories(destination_);
    }

    // Replaces the general pasteboard's contents with one file URL per item, in order; a failing
    // ASSERT here returns only from this helper, not from the test.
    void putOnPasteboard(const std::vector<stdfs::path>& items) {
        std::vector<std::string> urls;
        urls.reserve(items.size());
        for (const auto& item : items) {
            urls.push_back(fileUrl(item));
        }
        auto board = Pasteboard::general();
        board.clearContents();
        ASSERT_TRUE(board.writeURLs(urls));
    }

    stdfs::path a_, folder_, destination_;
};

TEST_F(FinderPaste, CommandVCopiesFilesAndFoldersIntoTheFrontWindow) {
    // The paste needs a front Finder window, which here comes from opening the folder through the
    // workspace.
    ASSERT_TRUE(Workspace::shared().openFile(destination_.string()));
    putOnPasteboard({a_, folder_});
    // The results are checked right after the key, so without a key delay the paste has finished
    // by the time the posts return.
    pressKey(keycode::V, kCommand);

    EXPECT_EQ(readFile(destination_ / "a.txt"), "alpha");
    EXPECT_EQ(readFile(destination_ / "b" / "inner.txt"), "inner");
    EXPECT_TRUE(stdfs::exists(a_));
    EXPECT_TRUE(stdfs::exists(folder_));
    // The pasted items become the window's selection, in pasteboard order.
    EXPECT_EQ(desktop::finderWindows().at(0).selection, (std::vector<std::string>{"a.txt", "b"}));
}

TEST_F(FinderPaste, CommandOptionVMovesThem) {
    desktop::openFinderWindow(destination_);
    putOnPasteboard({a_, folder_});
    pressKey(keycode::V, kCommandOption);

    EXPECT_EQ(readFile(destination_ / "a.txt"), "alpha");
    EXPECT_EQ(readFile(destination_ / "b" / "inner.txt"), "inner");
    // After a move, neither source remains.
    EXPECT_FALSE(stdfs::exists(a_));
    EXPECT_FALSE(stdfs::exists(folder_));
}

// The destination already holds a.txt and b, so the first paste gives "a 2.txt" and "b 2", the
// second "a 3.txt" and "b 3", and the older items keep their contents.
TEST_F(FinderPaste, NameClashesGetNumberedNames) {
    session_.writeFile("destination/a.txt", "older");
    stdfs::create_directories(destination_ / "b");
    desktop::openFinderWindow(destination_);
    putOnPasteboard({a_, folder_});
    pressKey(keycode::V, kCommand);
    pressKey(keycode::V, kCommand);

    EXPECT_EQ(readFile(destination_ / "a.txt"), "older");
    EXPECT_EQ(readFile(destination_ / "a 2.txt"), "alpha");
    EXPECT_EQ(readFile(destination_ / "a 3.txt"), "alpha");
    EXPECT_EQ(readFile(destination_ / "b 2" / "inner.txt"), "inner");
    EXPECT_EQ(readFile(destination_ / "b 3" / "inner.txt"), "inner");
}

// Moving an item into the folder it is already in leaves it in place and makes no copy; copying it
// there duplicates it under the next numbered name.
TEST_F(FinderPaste, PastingIntoTheItemsOwnFolderDuplicatesButMovingLeavesIt) {
    desktop::openFinderWindow(a_.parent_path());
    putOnPasteboard({a_});
    pressKey(keycode::V, kCommandOption);
    EXPECT_TRUE(stdfs::exists(a_));
    EXPECT_FALSE(stdfs::exists(a_.parent_path() / "a 2.txt"));
    pressKey(keycode::V, kCommand);
    EXPECT_EQ(readFile(a_.parent_path() / "a 2.txt"), "alpha");
}

// The window shows folder_, which is also on the pasteboard, so it is skipped rather than copied
// into itself; the missing file is skipped too, and a.txt after both is still pasted.
TEST_F(FinderPaste, AFolderIsNeverPastedIntoItselfAndMissingItemsAreSkipped) {
    desktop::openFinderWindow(folder_);
    putOnPasteboard({folder_, session_.home() / "missing.txt", a_});
    pressKey(keycode::V, kCommand);
    EXPECT_FALSE(stdfs::exists(folder_ / "b"));
    EXPECT_EQ(readFile(folder_ / "a.txt"), "alpha");
}

// The sandbox makes the test's own copy fail, yet Finder still pastes when the key comes from this
// sandboxed process.
TEST_F(FinderPaste, FinderIsNotSandboxedWhoeverHandsItTheKey) {
    enterSandbox({"com.example.sandboxed", {}});
    ASSERT_FALSE(fs::copy(a_.string(), (destination_ / "direct.txt").string()).ok());

    desktop::openFinderWindow(destination_);
    putOnPasteboard({a_});
    pressKey(keycode::V, kCommand);
    EXPECT_EQ(readFile(destination_ / "a.txt"), "alpha");
}

TEST_F(FinderPaste, FileReferenceURLsFindTheirItems) {
    // The pasteboard holds a file reference URL instead of a path URL, and the paste must still
    // resolve it to a.txt.
    const auto reference = Url::fileUrl(a_.string()).fileReferenceUrl();
    ASSERT_TRUE(reference.has_value());
    desktop::openFinderWindow(destination_);
    auto board = Pasteboard::general();
    board.clearContents();
    board.writeURLs({reference->string()});
    pressKey(keycode::V, kCommand);
    EXPECT_EQ(readFile(destination_ / "a.txt"), "alpha");
}

// One row of the key table: a label, the event type, the modifier flags, and whether a paste
// should follow.
struct KeyCase {
    const char* what;
    EventType type;
    std::uint64_t flags;
    bool pastes;
};

// Lets gtest print a case by its label instead of as raw bytes.
void PrintTo(const KeyCase& key, std::ostream* out) {
    *out << key.what;
}

class FinderPasteKeys : public FinderPaste, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(FinderPasteKeys, OnlyCommandVDownPastes) {
    desktop::openFinderWindow(destination_);
    putOnPasteboard({a_});
    // A single event is posted with its type overwritten, so the KeyUp case sends a release with
    // no press before it.
    Event event = Event::key(keycode::V, true, GetParam().flags);
    event.type = GetParam().type;
    postEvent(event);
    EXPECT_EQ(stdfs::exists(destination_ / "a.txt"), GetParam().pastes) << GetParam().what;
}

// Command alone or with the Fn bit pastes; a release, no modifier, an added Shift, or Control
// alone does not.
INSTANTIATE_TEST_SUITE_P(
    Keys, FinderPasteKeys,
    ::testing::Values(
        KeyCase{"command", EventType::KeyDown, kCommand, true},
        KeyCase{"with the Fn bit", EventType::KeyDown, kCommand | modifier::Function, true},
        KeyCase{"key up alone", EventType::KeyUp, kCommand, false},
        KeyCase{"no modifier", EventType::KeyDown, 0, false},
        KeyCase{"command shift", EventType::KeyDown, kCommand | modifier::Shift, false},
        KeyCase{"control", EventType::KeyDown, modifier::Control, false}));

TEST_F(FinderPaste, KeysGoToFinderOnlyWhileItIsFrontmost) {
    desktop::openFinderWindow(destination_);
    putOnPasteboard({a_});
    // Bringing the test's own application to the front means the session-wide key no longer goes
    // to Finder.
    Workspace::shared().activateCurrentApplication();
    pressKey(keycode::V, kCommand);
    EXPECT_FALSE(stdfs::exists(destination_ / "a.txt"));

    // Sent to Finder's process, the key reaches it all the same.
    const auto finder = desktop::finderPid().value();
    // Posting straight to Finder's pid reaches it whichever application is frontmost.
    postEventToProcess(finder, Event::key(keycode::V, true, kCommand));
    EXPECT_TRUE(stdfs::exists(destination_ / "a.txt"));
}

TEST_F(FinderPaste, ADelayedKeyIsHandledLaterAndTheNextKeyWaitsForIt) {
    desktop::openFinderWindow(destination_);
    putOnPasteboard({a_});
    const auto count = Pasteboard::general().changeCount();
    // Finder holds Command-V back for 1.5 s before it handles it.
    desktop::setFinderKeyDelay(keycode::V, kCommand, std::chrono::milliseconds(1500));

    pressKey(keycode::V, kCommand);
    // Command-Option-C copies path names; it has no delay, but it waits in Finder's queue behind
    // the paste, so both are pending and the change count has not moved.
    pressKey(keycode::C, kCommandOption);  // no delay of its own, but it queues behind
    EXPECT_FALSE(stdfs::exists(destination_ / "a.txt"));
    EXPECT_EQ(desktop::pendingFinderActionCount(), 2u);
    EXPECT_EQ(Pasteboard::general().changeCount(), count);

    // Waits up to 5 s for both queued actions to finish.
    ASSERT_TRUE(desktop::waitForFinderActions(std::chrono::seconds(5)));
    EXPECT_EQ(readFile(destination_ / "a.txt"), "alpha");
    // The paste ran first and selected the new a.txt, so the path name copied after it is the
    // pasted file's.
    EXPECT_EQ(Pasteboard::general().string(), (destination_ / "a.txt").string());
}

TEST_F(FinderPaste, DelayedKeysAreHandledWithoutAnyoneAsking) {
    desktop::openFinderWindow(destination_);
    putOnPasteboard({a_});
    desktop::setFinderKeyDelay(keycode::V, kCommand, std::chrono::milliseconds(50));
    pressKey(keycode::V, kCommand);
    // No call into the session meanwhile: the posting process wakes to hand the key to Finder.
    const auto copy = destination_ / "a.txt";
    // Polls up to 500 times every 10 ms, about 5 s, without calling into the session; the copy can
    // only appear through the posting process handling the key after its 50 ms delay.
    for (int i = 0; i < 500 && !stdfs::exists(copy); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(readFile(copy), "alpha");
}

}  // namespace
