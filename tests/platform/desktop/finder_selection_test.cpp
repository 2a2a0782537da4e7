// Finder's selection: clicks, copying path names and items, the alert when there is nothing to
// copy, hidden files, and a session without Finder.

#include <gtest/gtest.h>

#include <thread>

#include "platform/desktop.h"
#include "platform/fs.h"
#include "platform/input.h"
#include "platform/notify.h"
#include "platform/pasteboard.h"
#include "platform/path.h"
#include "platform/sim/desktop/state_store.h"
#include "platform/url.h"
#include "platform/workspace.h"
#include "tests/platform/desktop/desktop_fixture.h"

namespace {

using namespace platform;
using menuvia::testing::DesktopTest;
using menuvia::testing::fileUrl;
using menuvia::testing::pressKey;
namespace stdfs = std::filesystem;

constexpr auto kCommand = modifier::Command;
constexpr auto kCommandOption = modifier::Command | modifier::Option;

// A left press and release at the same point, posted to the whole session.
void click(Point point) {
    postEvent(Event::mouse(EventType::LeftMouseDown, point, mouse_button::Left));
    postEvent(Event::mouse(EventType::LeftMouseUp, point, mouse_button::Left));
}

class FinderSelection : public DesktopTest {
  protected:
    // Each test starts with a folder holding one.txt and two.txt, open in a Finder window whose
    // number is kept in window_.
    void SetUp() override {
        session_.writeFile("folder/one.txt", "1");
        session_.writeFile("folder/two.txt", "2");
        folder_ = session_.home() / "folder";
        window_ = desktop::openFinderWindow(folder_);
    }

    std::string copiedPaths() {
        pressKey(keycode::C, kCommandOption);
        return Pasteboard::general().string().value_or("<none>");
    }

    stdfs::path folder_;
    std::uint32_t window_ = 0;
};

TEST_F(FinderSelection, CopyPathNamesGivesTheSelectionOrTheFolder) {
    // With nothing selected, the path copied is the window's own folder.
    EXPECT_EQ(copiedPaths(), folder_.string());

    desktop::setFinderSelection(window_, {"one.txt", "two.txt"});
    const auto before = Pasteboard::general().changeCount();
    EXPECT_EQ(copiedPaths(),
              (folder_ / "one.txt").string() + "\n" + (folder_ / "two.txt").string());
    // One copy raises the change count by exactly one.
    EXPECT_EQ(Pasteboard::general().changeCount(), before + 1);

    // An item that went away since it was selected is left out.
    desktop::setFinderSelection(window_, {"gone.txt", "two.txt"});
    // gone.txt never existed, so only two.txt's path is copied.
    EXPECT_EQ(copiedPaths(), (folder_ / "two.txt").string());
}

TEST_F(FinderSelection, CopyWithoutSelectionSoundsTheAlert) {
    int beeps = 0;
    // Counts beep notifications from this session only; fromThisSession's result adds 0 or 1.
    DistributedNotificationCenter::shared().addObserver(
        std::string(kSystemBeepNotification), std::nullopt,
        [&](const Notification& n) { beeps += sim::fromThisSession(n); });
    auto board = Pasteboard::general();
    board.clearContents();
    board.setString("kept");
    const auto count = board.changeCount();

    // Command-C with nothing selected sounds the alert and leaves the pasteboard as it was.
    pressKey(keycode::C, kCommand);

    EXPECT_EQ(desktop::alertSoundCount(), 1);
    EXPECT_EQ(board.changeCount(), count);
    EXPECT_EQ(board.string(), "kept");
    // The alert count is right at once, but the beep notification arrives through the run loop, so
    // the test waits for it.
    EXPECT_TRUE(runUntil([&] { return beeps == 1; }));
}

TEST_F(FinderSelection, CopyWithSelectionPutsTheItemsOnThePasteboard) {
    desktop::setFinderSelection(window_, {"one.txt", "two.txt"});
    pressKey(keycode::C, kCommand);
    const auto board = Pasteboard::general();
    // The pasteboard holds both file URLs and, as text, the item names one per line.
    EXPECT_EQ(board.fileURLs(),
              (std::vector{fileUrl(folder_ / "one.txt"), fileUrl(folder_ / "two.txt")}));
    EXPECT_EQ(board.string(), "one.txt\ntwo.txt");
    EXPECT_EQ(desktop::alertSoundCount(), 0);
}

// A selection too large to look at item by item is looked up in one listing of its folder; what
// Finder copies is what it copies for a small one: the items still there, in the selection's
// order, folders (also through a link) with their URLs ending in "/".
TEST_F(FinderSelection, ALargeSelectionCopiesAsASmallOneDoes) {
    std::vector<std::string> selection;
    for (int i = 0; i < 80; ++i) {
        // Names run from "item 79.txt" down to "item 0.txt", so the selection's order is the
        // reverse of their numbering.
        const std::string name = "item " + std::to_string(79 - i) + ".txt";
        // i % 10 == 3 skips i = 3, 13, …, 73: eight selected names get no file, which leaves 72
        // files.
        if (i % 10 != 3) {
            session_.writeFile("folder/" + name, "x");
        }
        selection.push_back(name);
    }
    stdfs::create_directory(folder_ / "sub");
    stdfs::create_directory_symlink(folder_ / "sub", folder_ / "link to sub");
    stdfs::create_symlink(folder_ / "nowhere", folder_ / "dangling");
    // At index 5 go a folder, a link to it, a link to nothing, a path inside the folder that does
    // not exist, and the empty name.
    selection.insert(selection.begin() + 5, {"sub", "link to sub", "dangling", "sub/x", ""});
    desktop::setFinderSelection(window_, selection);

    std::string paths;
    std::vector<std::string> urls;
    std::string names;
    // What Finder copies of a small selection, name by name.
    for (const auto& name : selection) {
        // The expected result is built name by name: missing entries are skipped, and paths and
        // names are joined with newlines.
        const auto item = platform::path::appendingComponent(folder_.string(), name);
        if (!fs::entryExists(item)) {
            continue;
        }
        paths += (paths.empty() ? "" : "\n") + item;
        urls.push_back(Url::fileUrl(item).string());
        names += (names.empty() ? "" : "\n") + platform::path::lastComponent(item);
    }
    // 72 files, plus sub, the link to sub, the dangling link (the link itself exists) and the
    // folder itself, make 76; sub/x is not there.
    ASSERT_EQ(urls.size(), 76U);  // "" names the folder itself
    EXPECT_EQ(copiedPaths(), paths);
    pressKey(keycode::C, kCommand);
    const auto board = Pasteboard::general();
    EXPECT_EQ(board.fileURLs(), urls);
    EXPECT_EQ(board.string(), names);
}

TEST_F(FinderSelection, FinderHandlesItsKeysOneAfterAnother) {
    // Finder takes a while for each key: a reader that watches the change count sees the path
    // names before Command-C replaces them with the items.
    desktop::setFinderSelection(window_, {"one.txt"});
    // Both copies are delayed 300 ms, so polling the change count every millisecond (up to 5000
    // times) catches the moment after the path-name copy alone.
    desktop::setFinderKeyDelay(keycode::C, kCommandOption, std::chrono::milliseconds(300));
    desktop::setFinderKeyDelay(keycode::C, kCommand, std::chrono::milliseconds(300));
    auto board = Pasteboard::general();
    // clearContents returns the change count that the two later copies are counted from.
    const auto noted = board.clearContents();
    pressKey(keycode::C, kCommandOption);
    pressKey(keycode::C, kCommand);

    for (int polls = 0; polls < 5000 && board.changeCount() == noted; ++polls) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(board.string(), (folder_ / "one.txt").string());
    ASSERT_TRUE(desktop::waitForFinderActions(std::chrono::seconds(5)));
    // After both copies the count is noted plus two, and the pasteboard holds the item's URL
    // instead of its path.
    EXPECT_EQ(board.changeCount(), noted + 2);
    EXPECT_EQ(board.fileURLs(), std::vector{fileUrl(folder_ / "one.txt")});
}

TEST_F(FinderSelection, ClicksOnTheDesktopSelectItsItems) {
    const auto desktopFolder = desktop::desktopFolder();
    stdfs::create_directories(desktopFolder);
    session_.writeFile("Desktop/note.txt", "n");
    const auto desktopWindow = desktop::desktopWindowNumbers().at(0);
    // note.txt sits at 1700,900 with size 64x64, so the click at 1710,910 falls inside it.
    ASSERT_TRUE(desktop::setItemFrame(desktopWindow, "note.txt", Rect{1700, 900, 64, 64}));

    click({1710, 910});
    EXPECT_TRUE(desktop::finderDesktopIsFocused());
    EXPECT_EQ(desktop::desktopSelection(), (std::vector<std::string>{"note.txt"}));
    EXPECT_EQ(copiedPaths(), (desktopFolder / "note.txt").string());

    // The point 1500,1000 is outside the item's frame, so the click clears the desktop selection,
    // and a path copy then gives the Desktop folder itself.
    click({1500, 1000});  // empty desktop space
    EXPECT_TRUE(desktop::desktopSelection().empty());
    EXPECT_EQ(copiedPaths(), desktopFolder.string());
}

TEST_F(FinderSelection, AClickRaisesTheWindowUnderIt) {
    // The newly opened window comes to the front, and the fixture's window moves to index 1.
    const auto front = desktop::openFinderWindow(session_.root());
    ASSERT_EQ(desktop::finderWindows().at(0).number, front);
    const auto back = desktop::finderWindows().at(1);
    ASSERT_EQ(back.number, window_);

    desktop::setFinderSelection(window_, {"one.txt"});
    // two.txt's 10x10 frame starts 2 points inside the back window's origin, so a click 5 points
    // in lands on it (2 < 5 < 12).
    desktop::setItemFrame(window_, "two.txt",
                          Rect{back.bounds.origin.x + 2, back.bounds.origin.y + 2, 10, 10});
    click({back.bounds.origin.x + 5, back.bounds.origin.y + 5});
    EXPECT_EQ(desktop::finderWindows().at(0).number, window_);
    // The click raises the window and replaces its selection with the clicked item.
    EXPECT_EQ(desktop::finderWindows().at(0).selection, (std::vector<std::string>{"two.txt"}));
}

TEST_F(FinderSelection, AClickPostedToFinderForOneWindowRaisesItAndKeepsItsSelection) {
    const auto front = desktop::openFinderWindow(session_.root());
    desktop::setFinderSelection(window_, {"one.txt"});
    // The test application is frontmost, so the click reaches Finder only because it is posted to
    // Finder's pid, with the target window given through TargetWindowNumber.
    Workspace::shared().activateCurrentApplication();

    Event down = Event::mouse(EventType::LeftMouseDown, {0, 0}, mouse_button::Left);
    down.setIntegerField(event_field::ClickState, 1);
    down.setIntegerField(event_field::TargetWindowNumber, window_);
    postEventToProcess(*desktop::finderPid(), down);

    const auto windows = desktop::finderWindows();
    EXPECT_EQ(windows.at(0).number, window_);
    EXPECT_EQ(windows.at(1).number, front);
    // The window comes to the front with one.txt still selected, and Finder becomes the frontmost
    // application.
    EXPECT_EQ(windows.at(0).selection, (std::vector<std::string>{"one.txt"}));
    EXPECT_EQ(Workspace::shared().frontmostApplication()->bundleIdentifier,
              kFinderBundleIdentifier);
}

TEST_F(FinderSelection, CommandShiftPeriodTogglesHiddenFiles) {
    // .dotfile is hidden by its name, and two.txt by the hidden flag set just below; both show
    // only while the toggle is on.
    session_.writeFile("folder/.dotfile", "d");
    ASSERT_TRUE(fs::setHidden((folder_ / "two.txt").string(), true).ok());
    const std::vector<std::string> visible{"one.txt"};
    EXPECT_EQ(desktop::finderVisibleItems(folder_), visible);

    pressKey(keycode::Period, modifier::Command | modifier::Shift);
    EXPECT_TRUE(desktop::finderShowsHiddenFiles());
    EXPECT_EQ(desktop::finderVisibleItems(folder_),
              (std::vector<std::string>{".dotfile", "one.txt", "two.txt"}));

    pressKey(keycode::Period, modifier::Command | modifier::Shift);
    // A second press turns the toggle off again.
    EXPECT_EQ(desktop::finderVisibleItems(folder_), visible);
}

TEST_F(FinderSelection, WithoutFinderNothingAnswersForIt) {
    // After Finder quits, nothing reports its pid, its windows or any on-screen window.
    desktop::quitFinder();
    EXPECT_FALSE(desktop::finderPid().has_value());
    EXPECT_TRUE(Workspace::shared().runningApplications(kFinderBundleIdentifier).empty());
    EXPECT_TRUE(desktop::finderWindows().empty());
    EXPECT_TRUE(onScreenWindows().empty());

    const auto count = Pasteboard::general().changeCount();
    pressKey(keycode::C, kCommandOption);
    // With no Finder, a path copy leaves the change count alone.
    EXPECT_EQ(Pasteboard::general().changeCount(), count);

    // Opening a folder starts Finder again, in front.
    ASSERT_TRUE(Workspace::shared().openFile(folder_.string()));
    // Opening the folder relaunched Finder; it is frontmost, with one window for the folder and
    // one desktop window.
    ASSERT_TRUE(desktop::finderPid().has_value());
    EXPECT_EQ(Workspace::shared().frontmostApplication()->pid, desktop::finderPid());
    EXPECT_EQ(desktop::finderWindows().size(), 1u);
    EXPECT_EQ(desktop::desktopWindowNumbers().size(), 1u);
}

}  // namespace
