/*
 * Tests the commands that hide or show items, make them writable, delete them without the trash,
 * toggle the display of hidden files and hide extensions. Files are set up and granted before
 * enterSandbox, so each command runs under the grants the test chose, and any prompt the test did
 * not script fails it. modeOf and setMode read and set permission bits, and tests that rely on
 * those bits skip when running as root. Deletion tests check both what is left on disk and the
 * cumulative list of sounds played.
 */
#include <gtest/gtest.h>

#include <sys/xattr.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/desktop.h"
#include "platform/fs.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/sandbox.h"
#include "tests/app/commands/command_fixture.h"

namespace menuvia::testing {
namespace {

using platform::Value;
namespace fsys = std::filesystem;

// Includes the setuid, setgid and sticky bits, as an integer comparable to octal literals such as
// 0644.
unsigned modeOf(const std::string& path) {
    return static_cast<unsigned>(fsys::status(path).permissions() & fsys::perms::mask);
}

// Replaces every bit with the given mode.
void setMode(const std::string& path, unsigned mode) {
    fsys::permissions(path, static_cast<fsys::perms>(mode), fsys::perm_options::replace);
}

class HideTest : public CommandTest {};

// A read-only item is made writable (0644) so it can be hidden; a writable one keeps its mode.
TEST_F(HideTest, HidingSelectedItemsMakesReadOnlyOnesWritable) {
    if (runsAsRoot()) {
        GTEST_SKIP() << "running as root, which the permission bits do not stop";
    }
    struct Case {
        std::string name;
        unsigned modeBefore;
        unsigned modeAfter;
    };
    // 0444 gains owner write and becomes 0644; 0600 already has it and stays unchanged.
    const Case cases[] = {{"locked.txt", 0444, 0644}, {"mine.txt", 0600, 0600}};
    std::vector<std::string> paths;
    for (const auto& c : cases) {
        paths.push_back(writeFile("Work/" + c.name));
        setMode(paths.back(), c.modeBefore);
    }
    grant(inHome("Work"));
    enterSandbox();
    // Hiding uses file-reference URLs and showing uses plain file URLs, so both list forms are
    // read.
    app().hiddenSelectedFiles(selectionRequest("hiddenSelectedFiles", fileUrlList(paths, true)),
                              true);
    for (std::size_t i = 0; i < paths.size(); ++i) {
        SCOPED_TRACE(paths[i]);
        EXPECT_TRUE(platform::fs::isHidden(paths[i]));
        EXPECT_EQ(modeOf(paths[i]), cases[i].modeAfter);
    }
    app().hiddenSelectedFiles(selectionRequest("unHiddenSelectedFiles", fileUrlList(paths)), false);
    for (const auto& path : paths) {
        EXPECT_FALSE(platform::fs::isHidden(path)) << path;
    }
}

// Hiding a link hides the link: the item it leads to, inside the grant or outside every grant,
// keeps its flag and its permissions. The link whose name holds a newline carries its flag as an
// attribute, which never lands on the link's destination.
TEST_F(HideTest, HidingALinkLeavesWhatItLeadsToAlone) {
    const std::string secret = writeFile("Secret/photo.jpg");
    const std::string locked = writeFile("Work/locked.txt");
    setMode(locked, 0444);
    // The outward link leads outside every grant and its name holds a newline. The inward one
    // leads to a read-only file inside Work.
    const std::string outward = inHome("Work/two\nlines");
    const std::string inward = inHome("Work/to locked");
    std::filesystem::create_symlink(secret, outward);
    std::filesystem::create_symlink(locked, inward);
    grant(inHome("Work"));
    enterSandbox();
    const std::vector<std::string> links{outward, inward};
    app().hiddenSelectedFiles(selectionRequest("hiddenSelectedFiles", fileUrlList(links)), true);
    for (const auto& link : links) {
        EXPECT_TRUE(platform::fs::isHidden(link)) << link;
    }
    EXPECT_FALSE(platform::fs::isHidden(secret));
    EXPECT_FALSE(platform::fs::isHidden(locked));
    // No hidden-flag attribute reached the target: getxattr fails when the name is absent.
    EXPECT_LT(::getxattr(secret.c_str(), "user.menuvia.hidden", nullptr, 0), 0);
    // The locked target was not made writable, unlike a read-only item that is hidden itself.
    EXPECT_EQ(modeOf(locked), 0444u);
}

TEST_F(HideTest, HideAllLeavesDotFilesAndFolderContentsAlone) {
    const std::string folder = makeFolder("Work");
    writeFile("Work/a.txt");
    writeFile("Work/.env");
    writeFile("Work/b/inner.txt");
    grant(folder);
    enterSandbox();
    Value request;
    request.set("Action", "hiddenAllFilesInPath");
    request.set("Path", folder);
    // Only the folder's direct entries are hidden: the file and subfolder b, but not b's contents
    // and not the folder itself.
    app().hiddenAllFilesInPath(request, true);
    EXPECT_TRUE(platform::fs::isHidden(folder + "/a.txt"));
    EXPECT_TRUE(platform::fs::isHidden(folder + "/b"));
    EXPECT_FALSE(platform::fs::isHidden(folder + "/b/inner.txt"));
    EXPECT_FALSE(platform::fs::isHidden(folder));
    // A dot-file is hidden by its name; its own flag is never set.
    EXPECT_EQ(readFile(folder + "/.hidden").find(".env"), std::string::npos);
    // Showing the items again clears the flags that hiding set.
    app().hiddenAllFilesInPath(request, false);
    EXPECT_FALSE(platform::fs::isHidden(folder + "/a.txt"));
    EXPECT_FALSE(platform::fs::isHidden(folder + "/b"));
}

// The four action names reach their handlers with their own flags.
TEST_F(HideTest, EachActionNameHidesOrShows) {
    struct Case {
        const char* action;
        bool onSelection;
        bool hides;
    };
    // Selection actions carry SelectedFilesUrl and folder actions carry Path. All go through
    // executeAction, which picks the handler by the name.
    const Case cases[] = {{"hiddenSelectedFiles", true, true},
                          {"unHiddenSelectedFiles", true, false},
                          {"hiddenAllFilesInPath", false, true},
                          {"unhiddenAllFilesInPath", false, false}};
    const std::string folder = makeFolder("Work");
    const std::string item = writeFile("Work/a.txt");
    grant(folder);
    enterSandbox();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        {
            // Before each case the item is put in the opposite state outside the sandbox's rules,
            // so the action has to change it.
            platform::SandboxExemption exemption;
            ASSERT_TRUE(platform::fs::setHidden(item, !c.hides));
        }
        Value request;
        request.set("Action", c.action);
        if (c.onSelection) {
            request.set("SelectedFilesUrl", fileUrlList({item}, true));
        } else {
            request.set("Path", folder);
        }
        app().executeAction(request);
        EXPECT_EQ(platform::fs::isHidden(item), c.hides);
    }
}

TEST_F(HideTest, HiddenFilesToggleIsFindersShortcut) {
    // With the program trusted, the toggle posts one key down and one key up of the same key, with
    // Command and Shift and no target process.
    platform::desktop::setAccessibilityTrusted(platform::desktop::currentProgramIdentity(), true);
    platform::desktop::clearPostedEvents();
    app().visibleInvisibleHiddenFiles(Value());
    const auto events = platform::desktop::postedEvents();
    ASSERT_EQ(events.size(), 2u);
    const std::uint64_t flags = platform::modifier::Command | platform::modifier::Shift;
    EXPECT_EQ(events[0].event.type, platform::EventType::KeyDown);
    EXPECT_EQ(events[1].event.type, platform::EventType::KeyUp);
    for (const auto& posted : events) {
        EXPECT_EQ(posted.event.keyCode, 47);
        // Only the modifiers within the shortcut mask are compared, so other flag bits do not
        // matter.
        EXPECT_EQ(posted.event.flags & platform::modifier::ShortcutMask, flags);
        EXPECT_FALSE(posted.targetPid.has_value());
    }
}

TEST_F(HideTest, HiddenFilesToggleWithoutAccessibilityExplainsWhy) {
    platform::desktop::setAccessibilityTrusted(platform::desktop::currentProgramIdentity(), false);
    platform::desktop::clearPostedEvents();
    // Without trust, an alert points to the needed permission and button 1 closes it. No key event
    // may be posted, though other events may.
    user()
        .expectAlert("Warm reminder")
        .withInformativeText(platform::ui::TextMatch::containing("auxiliary permissions"))
        .press(1);
    app().visibleInvisibleHiddenFiles(Value());
    for (const auto& posted : platform::desktop::postedEvents()) {
        EXPECT_FALSE(platform::isKeyEvent(posted.event.type));
    }
}

class WritePermissionTest : public CommandTest {};

TEST_F(WritePermissionTest, OnlyTheSelectedItemsGetWritable) {
    if (runsAsRoot()) {
        GTEST_SKIP() << "running as root, which the permission bits do not stop";
    }
    const std::string folder = makeFolder("Work/Locked");
    const std::string inner = writeFile("Work/Locked/inner.txt");
    const std::string writable = writeFile("Work/open.txt");
    setMode(inner, 0400);
    setMode(folder, 0555);
    setMode(writable, 0600);
    grant(inHome("Work"));
    enterSandbox();
    // The folder and an already writable file are selected; the folder's contents are not.
    app().writableAllFilesInPath(
        selectionRequest("writePermissionToSelectedFiles", fileUrlList({folder, writable}, true)));
    // The folder becomes writable and stays searchable; what is inside is not visited.
    EXPECT_EQ(modeOf(folder), 0755u);
    // Owner write is added only where missing: 0555 becomes 0755 and 0600 stays as it is.
    EXPECT_EQ(modeOf(writable), 0600u);
    EXPECT_EQ(modeOf(inner), 0400u);
}

TEST_F(WritePermissionTest, FailureIsLogged) {
    const std::string folder = makeFolder("Work");
    grant(folder);
    enterSandbox();
    platform::log::Capture log;
    app().writableAllFilesInPath(
        selectionRequest("writePermissionToSelectedFiles", fileUrlList({folder + "/missing.txt"})));
    EXPECT_TRUE(log.contains("Error updating file permissions: "));
}

class DeleteDirectlyTest : public CommandTest {
  protected:
    // Three files in Work, one of them inside subfolder b. writeFile overwrites, so calling this
    // again recreates them.
    std::vector<std::string> makeItems() {
        return {writeFile("Work/a.txt"), writeFile("Work/b/c.txt"), writeFile("Work/d.txt")};
    }
    void deleteItems(const std::vector<std::string>& paths) {
        app().deleteDirectlySelectedFiles(
            selectionRequest("deleteDirectlySelectedFiles", fileUrlList(paths)));
    }
};

TEST_F(DeleteDirectlyTest, ConfirmationDecides) {
    struct Case {
        int button;
        bool deleted;
        std::vector<std::string> sounds;
    };
    // Button 2 keeps the items and plays nothing; button 1 deletes them and plays empty trash. The
    // cancel case runs first because soundsPlayed is cumulative, so the list ends up holding that
    // one sound.
    const Case cases[] = {{2, false, {}}, {1, true, {"empty trash"}}};
    grant(makeFolder("Work"));
    enterSandbox();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        const auto items = makeItems();
        user()
            .expectAlert("Warning")
            .withInformativeText("The files you selected will be permanently deleted!")
            .press(c.button);
        // Selecting folder b removes it together with its contents.
        deleteItems({items[0], inHome("Work/b")});
        EXPECT_EQ(fsys::exists(items[0]), !c.deleted);
        EXPECT_EQ(fsys::exists(inHome("Work/b")), !c.deleted);
        EXPECT_EQ(soundsPlayed(), c.sounds);
    }
}

TEST_F(DeleteDirectlyTest, SwitchSkipsTheConfirmation) {
    // With the switch on, no confirmation appears; none is scripted, so showing one would fail the
    // test.
    setStandard("enableDirectDeleteFiles", true);
    const auto items = makeItems();
    grant(inHome("Work"));
    enterSandbox();
    deleteItems(items);
    for (const auto& item : items) {
        EXPECT_FALSE(fsys::exists(item)) << item;
    }
    // One success sound for the whole batch.
    EXPECT_EQ(soundsPlayed(), std::vector<std::string>{"empty trash"});
}

TEST_F(DeleteDirectlyTest, AMissingItemSoundsTheFailure) {
    setStandard("enableDirectDeleteFiles", true);
    const auto items = makeItems();
    // d.txt is gone before the call. The other items are still deleted, but the batch plays Funk
    // instead of empty trash.
    fsys::remove(items[2]);
    grant(inHome("Work"));
    enterSandbox();
    deleteItems(items);
    EXPECT_FALSE(fsys::exists(items[0]));
    EXPECT_FALSE(fsys::exists(items[1]));
    EXPECT_EQ(soundsPlayed(), std::vector<std::string>{"Funk"});
}

TEST_F(DeleteDirectlyTest, RefusedAccessCountsAsNotDeleted) {
    setStandard("enableDirectDeleteFiles", true);
    const auto items = makeItems();
    const std::string outside = writeFile("Elsewhere/e.txt");
    grant(inHome("Work"));
    enterSandbox();
    user().expectOpenPanel().cancel();
    // The item in Work uses its grant. The outside item's panel is cancelled, so that item stays
    // and the batch plays the failure sound.
    deleteItems({items[0], outside});
    EXPECT_FALSE(fsys::exists(items[0]));
    EXPECT_TRUE(fsys::exists(outside));
    EXPECT_EQ(soundsPlayed(), std::vector<std::string>{"Funk"});
}

// Items of one folder share its grant once given, but a refusal holds for its item alone: the
// next item of that folder asks again, and is deleted when the person allows it then.
TEST_F(DeleteDirectlyTest, ARefusalIsAskedAgainForTheNextItemOfItsFolder) {
    setStandard("enableDirectDeleteFiles", true);
    const std::vector<std::string> items = {
        writeFile("Elsewhere/a.txt"), writeFile("Elsewhere/b.txt"), writeFile("Elsewhere/c.txt")};
    enterSandbox();
    // Two panels are scripted. The one for a.txt is refused and the one for b.txt grants
    // Elsewhere, so c.txt uses that grant without asking.
    user().expectOpenPanel().cancel();
    user().expectOpenPanel().choose(inHome("Elsewhere"));
    deleteItems(items);
    EXPECT_TRUE(fsys::exists(items[0]));
    EXPECT_FALSE(fsys::exists(items[1]));
    EXPECT_FALSE(fsys::exists(items[2]));
    EXPECT_EQ(soundsPlayed(), std::vector<std::string>{"Funk"});
}

class ExtensionHiddenTest : public CommandTest {};

TEST_F(ExtensionHiddenTest, SetAndRead) {
    const std::string file = writeFile("report.pdf");
    // A new file shows its extension; the value is changed and read back twice.
    EXPECT_FALSE(app().isExtensionHiddenForFileAtPath(file));
    app().changedExtensionForFileAtPath(file, true);
    EXPECT_TRUE(app().isExtensionHiddenForFileAtPath(file));
    app().changedExtensionForFileAtPath(file, false);
    EXPECT_FALSE(app().isExtensionHiddenForFileAtPath(file));
}

TEST_F(ExtensionHiddenTest, MissingItemIsLogged) {
    const std::string missing = inHome("missing.pdf");
    platform::log::Capture log;
    // For a missing item, the read returns false and the change only logs; each step logs its own
    // message naming the path.
    EXPECT_FALSE(app().isExtensionHiddenForFileAtPath(missing));
    EXPECT_TRUE(log.contains("Error retrieving attributes for file at path " + missing));
    app().changedExtensionForFileAtPath(missing, true);
    EXPECT_TRUE(log.contains("Unable to hide extension for file at path " + missing));
}

}  // namespace
}  // namespace menuvia::testing
