/*
 * Tests four selection commands: links on the Desktop, folders named after files, sharing through
 * AirDrop, and pinbyGlimpsa, which fills the drag pasteboard and posts a distributed notification.
 * Each test builds files under the test home and grants folders before entering the sandbox. It
 * scripts the access panel the application may show, where a cancelled open panel stands for a
 * refusal, then runs the command. It then checks the file system, the shared items or the
 * pasteboard, and the sound: "Volume Mount" on success, "Funk" on failure.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/action_dictionary.h"
#include "platform/desktop.h"
#include "platform/notify.h"
#include "platform/pasteboard.h"
#include "platform/runloop.h"
#include "tests/app/commands/command_fixture.h"

namespace menuvia::testing {
namespace {

namespace fsys = std::filesystem;

class DesktopLinkTest : public CommandTest {
  protected:
    void link(const std::vector<std::string>& items) {
        app().sendShortcutToDesktop(
            selectionRequest("sendShortcutToDesktop", fileUrlList(items, true)));
    }
};

// The Desktop already holds a Report.pdf, so its link gets " 2" before the extension. Notes keeps
// its name, and the existing file's contents are untouched.
TEST_F(DesktopLinkTest, TakenNamesGetANumber) {
    const std::string report = writeFile("Documents/Report.pdf");
    const std::string notes = makeFolder("Documents/Notes");
    writeFile("Desktop/Report.pdf", "another report");
    grant(home());
    enterSandbox();
    link({report, notes});
    // Links are checked as symbolic links whose target equals the original path.
    EXPECT_EQ(fsys::read_symlink(inHome("Desktop/Report 2.pdf")), report);
    EXPECT_EQ(fsys::read_symlink(inHome("Desktop/Notes")), notes);
    EXPECT_EQ(readFile(inHome("Desktop/Report.pdf")), "another report");
    EXPECT_EQ(soundsPlayed(), std::vector<std::string>{"Volume Mount"});
}

// Access is asked for each item's folder only: without an earlier grant that covers the
// Desktop, no link can be written there.
TEST_F(DesktopLinkTest, DesktopNeedsAnEarlierGrant) {
    const std::string report = writeFile("Documents/Report.pdf");
    makeFolder("Desktop");
    grant(inHome("Documents"));
    enterSandbox();
    link({report});
    // The Desktop stays empty and the failure sound plays.
    EXPECT_TRUE(entriesOf(inHome("Desktop")).empty());
    EXPECT_EQ(soundsPlayed(), std::vector<std::string>{"Funk"});
}

TEST_F(DesktopLinkTest, OneFailingLinkSoundsTheFailureAndKeepsTheOther) {
    const std::string report = writeFile("Documents/Report.pdf");
    // The outside file sits two levels above home, under Volumes, so grant(home()) does not cover
    // it and the application asks. The cancelled panel refuses it, yet Report's link is still
    // written while the sound is Funk.
    const std::string outside =
        (fsys::path(home()).parent_path().parent_path() / "Volumes/x.txt").string();
    fsys::create_directories(fsys::path(outside).parent_path());
    std::ofstream(outside) << "x";
    makeFolder("Desktop");
    grant(home());
    enterSandbox();
    user().expectOpenPanel().cancel();
    link({report, outside});
    EXPECT_EQ(entriesOf(inHome("Desktop")), std::vector<std::string>{"Report.pdf"});
    EXPECT_EQ(soundsPlayed(), std::vector<std::string>{"Funk"});
}

class FolderByNameTest : public CommandTest {};

TEST_F(FolderByNameTest, FolderIsNamedAfterTheFileBesideIt) {
    // photo.jpg gives "photo". Shots already has a photo folder, so it gets "photo 2". The Notes
    // folder itself holds the name, so "Notes 2" follows. For a.tar.gz only the last extension is
    // dropped, leaving "a.tar".
    const std::vector<std::string> items = {writeFile("Work/photo.jpg"),
                                            writeFile("Work/Shots/photo.jpg"),
                                            makeFolder("Work/Notes"), writeFile("Work/a.tar.gz")};
    makeFolder("Work/Shots/photo");
    grant(inHome("Work"));
    enterSandbox();
    app().createFolderByFileName(
        selectionRequest("createFolderByFileName", fileUrlList(items, true)));
    EXPECT_TRUE(fsys::is_directory(inHome("Work/photo")));
    EXPECT_TRUE(fsys::is_directory(inHome("Work/Shots/photo 2")));
    EXPECT_TRUE(fsys::is_directory(inHome("Work/Notes 2")));
    EXPECT_TRUE(fsys::is_directory(inHome("Work/a.tar")));
    EXPECT_EQ(soundsPlayed(), std::vector<std::string>{"Volume Mount"});
}

TEST_F(FolderByNameTest, RefusedAccessSoundsTheFailure) {
    // Nothing is granted, so the single item's folder is asked for and refused.
    const std::string item = writeFile("Work/photo.jpg");
    enterSandbox();
    user().expectOpenPanel().cancel();
    app().createFolderByFileName(selectionRequest("createFolderByFileName", fileUrlList({item})));
    EXPECT_FALSE(fsys::exists(inHome("Work/photo")));
    EXPECT_EQ(soundsPlayed(), std::vector<std::string>{"Funk"});
}

class AirDropTest : public CommandTest {};

// Every item's folder is checked, not only the first one's: an item whose folder the person
// does not grant is left out, and with none granted nothing is shared.
TEST_F(AirDropTest, OnlyItemsWhoseFolderIsGrantedAreShared) {
    // First run: One is granted and Two is refused, so one share holds URLs 0 and 2. Second run:
    // the panel grants Two, so the share holds all three. Third run: Three is refused, so no share
    // is added and the count stays 2.
    const std::string first = writeFile("One/a.txt");
    const std::string second = writeFile("Two/b.txt");
    const std::string third = writeFile("One/c.txt");
    grant(inHome("One"));
    enterSandbox();
    const std::string list = fileUrlList({first, second, third}, true);
    // Splits the list into single URLs in list order, for comparing with what was shared.
    const auto urls = urlsOfFileUrlList(list);
    user().expectOpenPanel().cancel();
    app().sendFilesByAirDrop(selectionRequest("sendFileByAirDrop", list));
    auto shared = platform::desktop::sharedItems();
    ASSERT_EQ(shared.size(), 1u);
    EXPECT_EQ(shared.front().service, platform::kSharingServiceSendViaAirDrop);
    EXPECT_EQ(shared.front().items, (std::vector<std::string>{urls[0], urls[2]}));

    expectAccessPanelChoosing(inHome("Two"));
    app().sendFilesByAirDrop(selectionRequest("sendFileByAirDrop", list));
    shared = platform::desktop::sharedItems();
    ASSERT_EQ(shared.size(), 2u);
    EXPECT_EQ(shared.back().items, urls);

    user().expectOpenPanel().cancel();
    app().sendFilesByAirDrop(
        selectionRequest("sendFileByAirDrop", fileUrlList({writeFile("Three/d.txt")})));
    EXPECT_EQ(platform::desktop::sharedItems().size(), 2u);
}

class PinTest : public CommandTest {
  protected:
    void SetUp() override {
        // Each post of the notification must carry an empty object and null userInfo, and is
        // counted in posted_.
        token_ = platform::DistributedNotificationCenter::shared().addObserver(
            "PinFromPasteboardByMenuvia", std::nullopt,
            [this](const platform::Notification& notification) {
                EXPECT_TRUE(notification.object.empty());
                EXPECT_TRUE(notification.userInfo.isNull());
                ++posted_;
            });
    }
    void TearDown() override {
        // The observer is removed before the base teardown, so no post arrives after the test
        // ends.
        platform::DistributedNotificationCenter::shared().removeObserver(token_);
        CommandTest::TearDown();
    }

    platform::ObserverToken token_ = 0;
    int posted_ = 0;
};

TEST_F(PinTest, OnlyThePicturesGoToTheDragPasteboard) {
    const std::string picture = writeFile("Work/shot.PNG");
    const std::string text = writeFile("Work/notes.txt");
    grant(inHome("Work"));
    enterSandbox();
    // The text comes first, so the part of the list after the first '|' is the picture's URL. The
    // upper-case .PNG still counts as a picture.
    const std::string list = fileUrlList({text, picture}, true);
    app().pinbyGlimpsa(selectionRequest("pinbyGlimpsa", list));
    // The checks follow draining the main run loop, so work queued there has run.
    platform::RunLoop::main().drain();
    EXPECT_EQ(platform::Pasteboard::drag().urls(),
              std::vector<std::string>{list.substr(list.find('|') + 1)});
    EXPECT_EQ(posted_, 1);
}

// Each picture is checked on its own: one the person does not grant never reaches the pasteboard.
TEST_F(PinTest, APictureWithoutAGrantIsLeftOut) {
    const std::string granted = writeFile("Work/shot.png");
    const std::string other = writeFile("Elsewhere/secret.png");
    grant(inHome("Work"));
    enterSandbox();
    const std::string list = fileUrlList({granted, other}, true);
    // Elsewhere is refused, but the notification is still posted exactly once.
    user().expectOpenPanel().cancel();
    app().pinbyGlimpsa(selectionRequest("pinbyGlimpsa", list));
    platform::RunLoop::main().drain();
    EXPECT_EQ(platform::Pasteboard::drag().urls(),
              std::vector<std::string>{urlsOfFileUrlList(list).front()});
    EXPECT_EQ(posted_, 1);
}

}  // namespace
}  // namespace menuvia::testing
