/*
 * Runs the middle-click capture end to end against a simulated desktop. The trigger clicks the
 * item or window under the pointer, has Finder copy the selection with one or two key strokes,
 * polls the pasteboard for the answer and opens a menu with the paths found, which the fixture
 * records in menus_. The tests check which events are posted and to which process, and the
 * empty-space case. They also check the lowered and restored alert volume around the quiet beep,
 * the rejection of answers that are not the clicked window's selection, slow and late Finder
 * replies, the busy flag that refuses a second capture, and that the person's clipboard and the
 * extension's pasteboard marker are given back.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/app_delegate.h"
#include "app/input/window_lookup.h"
#include "platform/defaults.h"
#include "platform/log.h"
#include "platform/notify.h"
#include "platform/pasteboard.h"
#include "tests/menu/pop_up_fixture.h"

namespace menuvia {
namespace {

using platform::Point;
using platform::Rect;
using std::chrono::milliseconds;
using testing::PopUpTest;

// keyStrokes counts strokes by these flag sets, and Finder's key delays are set per key code and
// flag set.
constexpr std::uint64_t kCommandOption = 0x180000;
constexpr std::uint64_t kCommand = 0x100000;

class SelectionCapture : public PopUpTest {
  protected:
    // The desktop with a photo whose icon lies at (1400, 100)-(1464, 164).
    void desktopWithPhoto() {
        std::ofstream(home() + "/Desktop/photo.jpg") << "x";
        const auto desktop = platform::desktop::desktopWindowNumbers().front();
        platform::desktop::setItemFrame(desktop, "photo.jpg", Rect{1400, 100, 64, 64});
    }

    // Returns the paths of the index-th menu opened, or an empty list when fewer menus opened, so
    // a check after no menu fails on content instead of indexing past the end.
    std::vector<std::string> menuPaths(std::size_t index = 0) const {
        return index < menus_.size() ? menus_[index].paths : std::vector<std::string>{};
    }
};

TEST_F(SelectionCapture, DesktopIconIsClickedAndCopiedAsPath) {
    openWindow("Photos", {"a.png"}, {"a.png"}, {100, 100, 600, 400});
    desktopWithPhoto();
    // Clearing here leaves only the capture's own posted events to count.
    platform::desktop::clearPostedEvents();

    middleClick({1420, 120});
    finishCapture();

    const auto clicks = posted(platform::EventType::LeftMouseDown);
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0].event.location, (Point{1420, 120}));
    // The click on a desktop icon is posted at the pointer itself, with no target process.
    EXPECT_EQ(clicks[0].event.integerField(platform::event_field::MouseEventNumber), 999);
    EXPECT_FALSE(clicks[0].targetPid.has_value());
    // A desktop item is captured with the kCommandOption stroke alone.
    EXPECT_EQ(keyStrokes(kCommandOption), 1u);
    EXPECT_EQ(keyStrokes(kCommand), 0u);
    ASSERT_EQ(menus_.size(), 1u);
    EXPECT_EQ(menuPaths(), std::vector<std::string>{home() + "/Desktop/photo.jpg"});
    EXPECT_FALSE(menus_[0].atSpace);
}

TEST_F(SelectionCapture, EmptyDesktopGivesTheEmptySpaceMenuForTheDesktop) {
    desktopWithPhoto();
    middleClick({800, 800});
    finishCapture();
    ASSERT_EQ(menus_.size(), 1u);
    EXPECT_EQ(menuPaths(), std::vector<std::string>{home() + "/Desktop"});
    EXPECT_TRUE(menus_[0].atSpace);
}

// After a click on the desktop Finder's keys stay with the desktop, also while a window is in
// front: the frontmost window is clicked too, so the keys copy its selection.
TEST_F(SelectionCapture, FrontmostWindowIsClickedSoThatTheKeysLeaveTheDesktop) {
    const auto front =
        openWindow("Photos", {"a.png", "b.png", "c.png"}, {"a.png", "c.png"}, {100, 100, 600, 400});
    // A real left click on empty desktop gives the desktop Finder's key focus, which is the state
    // this test needs.
    for (const auto type : {platform::EventType::LeftMouseDown, platform::EventType::LeftMouseUp}) {
        platform::postEvent(
            platform::Event::mouse(type, {1200, 800}, platform::mouse_button::Left));
    }
    ASSERT_TRUE(platform::desktop::finderDesktopIsFocused());
    platform::desktop::clearPostedEvents();

    middleClick({300, 300});
    finishCapture();

    const auto clicks = posted(platform::EventType::LeftMouseDown);
    ASSERT_EQ(clicks.size(), 1u);
    // The extra click goes to the front window through Finder's process, so the kCommand stroke
    // after it lands in that window rather than on the desktop.
    EXPECT_EQ(clicks[0].targetPid, platform::desktop::finderPid());
    EXPECT_EQ(clicks[0].event.integerField(platform::event_field::TargetWindowNumber), front);
    EXPECT_EQ(keyStrokes(kCommand), 1u);
    EXPECT_EQ(keyStrokes(kCommandOption), 1u);
    ASSERT_EQ(menus_.size(), 1u);
    const auto photos = folderPath("Photos");
    EXPECT_EQ(menuPaths(), (std::vector<std::string>{photos + "/a.png", photos + "/c.png"}));
    EXPECT_FALSE(menus_[0].atSpace);
}

TEST_F(SelectionCapture, WindowBehindOthersIsClickedThroughFindersProcess) {
    const auto behind = openWindow("Behind", {"x.txt"}, {"x.txt"}, {100, 100, 400, 300});
    openWindow("Front", {"y.txt"}, {"y.txt"}, {700, 100, 400, 300});
    platform::desktop::clearPostedEvents();

    middleClick({200, 200});
    finishCapture();

    const auto clicks = posted(platform::EventType::LeftMouseDown);
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0].targetPid, platform::desktop::finderPid());
    EXPECT_EQ(clicks[0].event.integerField(platform::event_field::TargetWindowNumber), behind);
    // A click sent to a window through the process carries click state 1 at location (0, 0), and
    // its release carries click state 0. Afterwards that window is Finder's front window.
    EXPECT_EQ(clicks[0].event.integerField(platform::event_field::ClickState), 1);
    EXPECT_EQ(clicks[0].event.location, (Point{0, 0}));
    const auto releases = posted(platform::EventType::LeftMouseUp);
    ASSERT_EQ(releases.size(), 1u);
    EXPECT_EQ(releases[0].event.integerField(platform::event_field::ClickState), 0);
    EXPECT_EQ(platform::desktop::finderWindows().front().number, behind);
    EXPECT_EQ(menuPaths(), std::vector<std::string>{folderPath("Behind") + "/x.txt"});
}

TEST_F(SelectionCapture, WindowWithNothingSelectedBeepsQuietlyAndGivesTheEmptySpaceMenu) {
    openWindow("Empty", {"a.png"}, {}, {100, 100, 600, 400});
    std::vector<float> volumeAtBeep;
    // Records the alert volume at the moment the system beep is announced, to show that the beep
    // played while the volume was lowered.
    platform::DistributedNotificationCenter::shared().addObserver(
        platform::kSystemBeepNotification, std::nullopt, [&](const platform::Notification&) {
            volumeAtBeep.push_back(platform::readAlertVolume().volume);
        });
    const auto soundsBefore = platform::desktop::alertSoundCount();

    middleClick({300, 300});
    finishCapture();

    EXPECT_EQ(platform::desktop::alertSoundCount(), soundsBefore + 1);
    ASSERT_EQ(volumeAtBeep.size(), 1u);
    // The beep played at 0.001, the saved 0.5 is back afterwards, and the trigger no longer holds
    // the volume down.
    EXPECT_FLOAT_EQ(volumeAtBeep[0], 0.001F);
    ASSERT_EQ(menus_.size(), 1u);
    EXPECT_EQ(menuPaths(), std::vector<std::string>{folderPath("Empty")});
    EXPECT_TRUE(menus_[0].atSpace);
    EXPECT_FLOAT_EQ(platform::readAlertVolume().volume, 0.5F);
    EXPECT_FALSE(trigger().holdingVolumeLowered);
}

TEST_F(SelectionCapture, SlowFinderStillGivesThePathsNotTheCopiedNames) {
    // Finder takes its time for each key: the copied items' names land on the pasteboard
    // first, the paths after them.
    openWindow("Photos", {"a.png", "b.png"}, {"a.png", "b.png"}, {100, 100, 600, 400});
    platform::desktop::setFinderKeyDelay(platform::keycode::C, kCommand, milliseconds(30));
    platform::desktop::setFinderKeyDelay(platform::keycode::C, kCommandOption, milliseconds(30));

    middleClick({300, 300});
    finishCapture();

    const auto photos = folderPath("Photos");
    // Only the later full paths count, because the copied names from the first stroke are not
    // absolute path lines.
    EXPECT_EQ(menuPaths(), (std::vector<std::string>{photos + "/a.png", photos + "/b.png"}));
}

TEST_F(SelectionCapture, ASecondClickDuringPollingIsIgnoredOneAfterItIsNot) {
    openWindow("Photos", {"a.png"}, {"a.png"}, {100, 100, 600, 400});
    // A 250 ms delay keeps the first capture busy while the second click arrives.
    platform::desktop::setFinderKeyDelay(platform::keycode::C, kCommandOption, milliseconds(250));

    // Both clicks wait together, so the second reaches the trigger straight after the first
    // began its capture however slowly the process runs, never after Finder has answered.
    middleClick({300, 300});
    middleClick({300, 300});
    // Once busy is set, the first capture is underway, so the second click starts nothing: one
    // menu and one stroke.
    ASSERT_TRUE(runUntil([this] { return trigger().flags->busy.load(); }));
    finishCapture();
    EXPECT_EQ(menus_.size(), 1u);
    EXPECT_EQ(keyStrokes(kCommandOption), 1u);

    // With no delay, the next click comes after busy has cleared and opens a second menu.
    platform::desktop::setFinderKeyDelay(platform::keycode::C, kCommandOption, milliseconds(0));
    middleClick({300, 300});
    finishCapture();
    EXPECT_EQ(menus_.size(), 2u);
}

TEST_F(SelectionCapture, NothingCopiedInTimeEndsWithoutAMenu) {
    openWindow("Photos", {"a.png"}, {"a.png"}, {100, 100, 600, 400});
    // A 1500 ms delay on the kCommand answer is longer than the capture waits, so the capture
    // gives up.
    platform::desktop::setFinderKeyDelay(platform::keycode::C, kCommand, milliseconds(1500));
    const platform::log::Capture log;

    middleClick({300, 300});
    ASSERT_TRUE(runUntil([this] { return trigger().flags->busy.load(); }));
    // The volume is lowered while the capture runs. After it gives up, the volume is 0.5 again,
    // busy is clear and the pasteboard marker is off.
    EXPECT_FLOAT_EQ(platform::readAlertVolume().volume, 0.001F);
    finishCapture();

    EXPECT_TRUE(menus_.empty());
    EXPECT_FALSE(trigger().flags->busy);
    EXPECT_FLOAT_EQ(platform::readAlertVolume().volume, 0.5F);
    EXPECT_FALSE(platform::Defaults::suite(delegate().groupDefaults.domain())
                     .boolean("temporaryUsePasteboard"));
    EXPECT_TRUE(log.contains("copied no text"));
}

TEST_F(SelectionCapture, ARefusedLibraryGrantPostsNothing) {
    // With no cached bookmarks, the capture asks for folder access through an open panel, which is
    // then cancelled.
    platform::Defaults::standard().remove("cachedBookmarks");
    openWindow("Photos", {"a.png"}, {"a.png"}, {100, 100, 600, 400});
    const auto info = clickedWindowInfo();
    platform::desktop::clearPostedEvents();
    // While the access panel is up, another middle click opens no second panel or capture.
    agent_->expectOpenPanel()
        .then([&](platform::ui::Prompt&) {
            ASSERT_TRUE(trigger().flags->busy);
            delegate().willPopupMenu(*info);
        })
        .cancel();

    middleClick({300, 300});
    finishCapture();

    EXPECT_TRUE(menus_.empty());
    EXPECT_FALSE(trigger().flags->busy);
    // Only mouse events other than a left press may have been posted: no click into the window and
    // no key strokes.
    for (const auto& event : platform::desktop::postedEvents()) {
        EXPECT_TRUE(platform::isMouseEvent(event.event.type) &&
                    event.event.type != platform::EventType::LeftMouseDown)
            << "posted event of type " << static_cast<unsigned>(event.event.type);
    }
    EXPECT_FLOAT_EQ(platform::readAlertVolume().volume, 0.5F);
}

TEST_F(SelectionCapture, ThePersonsClipboardIsGivenBack) {
    openWindow("Photos", {"a.png"}, {"a.png"}, {100, 100, 600, 400});
    auto general = platform::Pasteboard::general();
    general.clearContents();
    general.setString("a note the person copied");
    general.setData({1, 2, 3}, platform::pasteboard_type::PNG);
    // Snapshot of every item and type, compared after the capture to show the clipboard is fully
    // restored.
    const auto before = general.items();

    middleClick({300, 300});
    finishCapture();

    ASSERT_EQ(menus_.size(), 1u);
    EXPECT_EQ(general.items(), before);
}

// Finder answers the keys after the capture has given up: its copies are taken off the person's
// clipboard; a copy the person makes meanwhile is what stays.
TEST_F(SelectionCapture, FindersLateCopiesGiveWayToThePersonsClipboard) {
    openWindow("Photos", {"a.png"}, {"a.png"}, {100, 100, 600, 400});
    auto general = platform::Pasteboard::general();
    struct Case {
        const char* name;
        bool personCopiesMeanwhile;
    };
    for (const Case c : {Case{"as it was", false}, Case{"a newer copy", true}}) {
        general.clearContents();
        general.setString("a note the person copied");
        general.setData({1, 2, 3}, platform::pasteboard_type::PNG);
        auto expected = general.items();
        // The 2000 ms kCommand delay outlasts the capture, and the kCommandOption stroke waits
        // behind it, so both copies land after the capture has given up.
        platform::desktop::setFinderKeyDelay(platform::keycode::C, kCommand, milliseconds(2000));
        platform::desktop::setFinderKeyDelay(platform::keycode::C, kCommandOption,
                                             milliseconds(300));
        const platform::log::Capture log;

        middleClick({300, 300});
        // The "copied no text" log line marks that the capture gave up. In the second case the
        // person's copy comes after that and before Finder answers.
        ASSERT_TRUE(runUntil([&] { return log.contains("copied no text"); }, milliseconds(10000)))
            << c.name;
        if (c.personCopiesMeanwhile) {
            general.clearContents();
            general.setString("copied while Finder was late");
            expected = general.items();
        }
        // Waits for Finder's delayed key actions to finish, then for busy to clear once the late
        // copies are gone.
        ASSERT_TRUE(platform::desktop::waitForFinderActions(milliseconds(5000))) << c.name;
        ASSERT_TRUE(runUntil([this] { return !trigger().flags->busy; }, milliseconds(10000)));
        finishCapture();

        EXPECT_TRUE(menus_.empty()) << c.name;
        EXPECT_EQ(general.items(), expected) << c.name;
        EXPECT_TRUE(log.contains("after the capture had given up")) << c.name;
    }
}

TEST_F(SelectionCapture, UnknownAlertVolumeIsReadAgainOrLeftAlone) {
    openWindow("Photos", {"a.png"}, {"a.png"}, {100, 100, 600, 400});

    // Saved value unusable, live value readable: it is read again and put back.
    delegate().savedAlertVolume = std::numeric_limits<double>::quiet_NaN();
    platform::setAlertVolume(0.6F);
    runFor(milliseconds(5));
    // 7.0 is not used as the saved volume: the capture reads the live 0.6, stores it and restores
    // to it.
    delegate().savedAlertVolume = 7.0;
    middleClick({300, 300});
    finishCapture();
    EXPECT_FLOAT_EQ(static_cast<float>(delegate().savedAlertVolume), 0.6F);
    EXPECT_FLOAT_EQ(platform::readAlertVolume().volume, 0.6F);

    // Neither known: never lowered, so nothing needs restoring.
    delegate().savedAlertVolume = std::numeric_limits<double>::infinity();
    platform::setAlertVolume(0.7F);
    // A read failure of -1 makes the live volume unreadable. With infinity saved as well, the
    // volume stays at 0.7 and a menu still opens.
    platform::desktop::setAlertVolumeReadFailure(-1);
    runFor(milliseconds(5));
    middleClick({300, 300});
    finishCapture();
    platform::desktop::setAlertVolumeReadFailure(std::nullopt);
    EXPECT_FLOAT_EQ(platform::readAlertVolume().volume, 0.7F);
    EXPECT_EQ(menus_.size(), 2u);
}

// While Finder is slow, another program puts something on the pasteboard: a picture, bytes
// under the text type that are no UTF-8, paths of items outside the clicked window's folder, or
// a path followed by a line that names nothing.
TEST_F(SelectionCapture, AnAnswerThatIsNotTheClickedWindowsSelectionOpensNoMenu) {
    struct Case {
        const char* type;
        std::string bytes;
        const char* logged;
    };
    // photo.jpg exists on the desktop but lies outside the Photos folder, so its path is refused
    // for the clicked window.
    std::ofstream(home() + "/Desktop/photo.jpg") << "x";
    const auto photos = folderPath("Photos");
    // Each case holds the pasteboard type and the bytes put there while the capture waits, plus
    // the log text its rejection leaves.
    const Case cases[] = {
        {platform::pasteboard_type::PNG, "\x89PNG", "copied no text"},
        {platform::pasteboard_type::String, "/Users/photo-\xff\xfe.png", "not UTF-8"},
        {platform::pasteboard_type::String, home() + "/Desktop/photo.jpg", "outside the clicked"},
        {platform::pasteboard_type::String, photos + "/a.png\ntail.txt", "cannot be captured"},
    };
    openWindow("Photos", {"a.png"}, {"a.png"}, {100, 100, 600, 400});
    // Finder answers long after the capture has given up (the other key waits behind this one).
    platform::desktop::setFinderKeyDelay(platform::keycode::C, kCommand, milliseconds(2500));
    for (const auto& c : cases) {
        const platform::log::Capture log;
        middleClick({300, 300});
        // Once busy, the capture has cleared the pasteboard for Finder.
        ASSERT_TRUE(runUntil([this] { return trigger().flags->busy.load(); }));
        auto general = platform::Pasteboard::general();
        // This foreign content takes the place of Finder's answer, so it is what the capture
        // finds.
        general.clearContents();
        general.setData(platform::Data(c.bytes.begin(), c.bytes.end()), c.type);
        finishCapture();
        EXPECT_TRUE(menus_.empty()) << c.logged;
        EXPECT_TRUE(log.contains(c.logged)) << c.logged;
        platform::desktop::waitForFinderActions(milliseconds(5000));
        // The capture stays busy until Finder's late copies are off the clipboard.
        ASSERT_TRUE(runUntil([this] { return !trigger().flags->busy; }, milliseconds(10000)));
    }
}

TEST_F(SelectionCapture, CaptureMarksItsUseOfThePasteboardForTheExtension) {
    openWindow("Photos", {"a.png"}, {"a.png"}, {100, 100, 600, 400});
    // SelectedFiles holds an old value, which the capture must remove while it uses the
    // pasteboard.
    auto& group = delegate().groupDefaults;
    group.set("SelectedFiles", "file:///old");
    platform::desktop::setFinderKeyDelay(platform::keycode::C, kCommandOption, milliseconds(150));
    middleClick({300, 300});
    // Marked while the capture waits for Finder.
    EXPECT_TRUE(runUntil([&] {
        return trigger().flags->busy && group.boolean("temporaryUsePasteboard") &&
               !group.contains("SelectedFiles");
    }));
    finishCapture();
    // Afterwards the marker is off again, and the capture still opened its menu.
    EXPECT_FALSE(group.boolean("temporaryUsePasteboard"));
    EXPECT_EQ(menus_.size(), 1u);
}

}  // namespace
}  // namespace menuvia
