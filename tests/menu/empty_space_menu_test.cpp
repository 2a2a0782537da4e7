/*
 * Checks the menu built for a click on empty space by comparing its text tree, with every switch
 * off unless a test turns it on. Each line of the tree holds one item's title, its action, the
 * number after "#" and "+image" when the item carries an icon, indented under its submenu. The
 * tests cover where new-file rules land, the icon switches, the common-path section, which others
 * rules have an empty-space row, the paste item and the order of sections. They also check that
 * building the menu writes nothing to the store.
 */
#include <gtest/gtest.h>

#include "menu/custom_menu.h"
#include "platform/defaults.h"
#include "platform/ui/menu.h"
#include "rules/rule_lists.h"
#include "tests/menu/menu_fixture.h"

namespace menuvia::testing {
namespace {

class EmptySpaceMenuTest : public MenuTest {
  protected:
    EmptySpaceMenuTest() { setEverySwitch(false); }

    static std::string tree() {
        return CustomMenu::getMenuWithClickAtTargetedPath("")->treeDescription();
    }
};

TEST_F(EmptySpaceMenuTest, NewFilesGoToTheTopLevelOrIntoCreateNewFile) {
    const auto text = newFileRule("Text", "txt", true);
    const auto word = newFileRule("Word", "docx", false);
    auto markdown = newFileRule("Markdown", "md", true);
    publish(kCreateNewFileListKey, {text, word, markdown});
    // enableMainMenu decides the level: Text and Markdown sit at the top, and Word goes under
    // Create New File. Each keeps its list index, so Markdown is #2. With no submenu record left,
    // the Create New File heading disappears.
    EXPECT_EQ(tree(),
              "Text -> createNewFile #0\n"
              "Markdown -> createNewFile #2\n"
              "Create New File #0\n"
              "  Word -> createNewFile #1 +image\n");

    publish(kCreateNewFileListKey, {text, markdown});
    EXPECT_EQ(tree(),
              "Text -> createNewFile #0\n"
              "Markdown -> createNewFile #1\n");

    auto unset = newFileRule("Plain", "txt", false);
    unset.remove("enableMainMenu");  // missing counts as off
    publish(kCreateNewFileListKey, {word, unset});
    EXPECT_EQ(tree(),
              "Create New File #0\n"
              "  Word -> createNewFile #0 +image\n"
              "  Plain -> createNewFile #1 +image\n");
}

TEST_F(EmptySpaceMenuTest, TheIconSwitchGivesTopLevelEntriesAndCreateNewFileTheirIcons) {
    setSwitch("enableIconOfCreateNewFile", true);
    installFunctionIcon("createNewFile");
    auto renamed = newFileRule("My notes", "txt", true);
    renamed.set("modified", "1");
    publish(kCreateNewFileListKey, {renamed, newFileRule("Word", "docx", false)});
    // With the icon switch on, the top-level entries and the submenu heading gain +image as well.
    // Submenu rows carry one either way.
    EXPECT_EQ(tree(),
              "My notes -> createNewFile #0 +image\n"
              "Create New File #0 +image\n"
              "  Word -> createNewFile #1 +image\n");
}

TEST_F(EmptySpaceMenuTest, CommonPathFollowsItsSwitchAndNamesFolders) {
    folder("Downloads");
    publish(kCommonPathListKey, {folderRule("~/Downloads"), folderRule("/srv/data", "Data")});
    // The section stays hidden until its switch is on, even with rules published.
    EXPECT_EQ(tree(), "");
    setSwitch("enableCommonPath", true);
    EXPECT_EQ(tree(),
              "Common Path #0\n"
              "  Downloads -> openCommonPath #0 +image\n"
              "  Data -> openCommonPath #1 +image\n");
    const auto menu = CustomMenu::getMenuWithClickAtTargetedPath("");
    // "~" stands for the user's home: the icon is the one of the real folder.
    EXPECT_EQ(menu->itemAtTitlePath({"Common Path", "Downloads"})->image()->name,
              home() + "/Downloads");
}

TEST_F(EmptySpaceMenuTest, OthersShowTheirEmptySpaceRowsOnly) {
    publish(kOthersListKey, everyOthersRule());
    // Only others rules that have an empty-space row appear, in this order.
    EXPECT_EQ(tree(),
              "Copy Path -> CopyPathToPaste #0\n"
              "Open in Terminal -> openDirectoryInDefaultTerminal #20\n"
              "Open in iTerm2 -> openDirectoryInDefaultiTerm2 #21\n"
              "Open in VSCode -> openInNoSelectedFile #22\n"
              "Add to common path -> addToCommonPath #0\n"
              "Nohidden All Files in Path -> unhiddenAllFilesInPath #0\n"
              "Hidden All Files in Path -> hiddenAllFilesInPath #0\n"
              "Visible:Invisible Hidden Files -> visibleInvisibleHiddenFiles #0\n"
              "Screenshots by Glimpsa -> tellGlimpsaToScreenshots #0\n");
}

TEST_F(EmptySpaceMenuTest, PasteShowsOnlyWhileACutIsPending) {
    publish(kOthersListKey, {othersRule("Cut"), othersRule("AirDrop"), othersRule("Unknown")});
    setSwitch("enableIconOfOthers", true);
    // None of the three published rules gives an empty-space row, so the tree is empty until a cut
    // is pending.
    EXPECT_EQ(tree(), "");
    // A stored filesUrlOfCutting value marks a cut as pending. Paste then appears, with an image
    // because of the icon switch.
    platform::Defaults::suite("Q7RX2MZP9K.group.cn.orvane.Menuvia")
        .set("filesUrlOfCutting", "file:///.file/id=1.2");
    EXPECT_EQ(tree(), "Paste -> pasteSelectedFiles #0 +image\n");
}

TEST_F(EmptySpaceMenuTest, SectionsComeInTheirOrder) {
    setSwitch("enableCommonPath", true);
    publish(kOthersListKey, {othersRule("Copy Path")});
    publish(kCommonPathListKey, {folderRule("/srv")});
    publish(kCreateNewFileListKey, {newFileRule("Text", "txt", true)});
    // New-file entries come first, then Common Path, then the others rows, whatever order the
    // lists were published in.
    EXPECT_EQ(tree(),
              "Text -> createNewFile #0\n"
              "Common Path #0\n"
              "  /srv -> openCommonPath #0 +image\n"
              "Copy Path -> CopyPathToPaste #0\n");
}

TEST_F(EmptySpaceMenuTest, OpeningTheMenuWritesNoStore) {
    setEverySwitch(true);
    publish(kOthersListKey, everyOthersRule());
    publish(kCommonPathListKey, {folderRule("~/Downloads")});
    publish(kCreateNewFileListKey, {newFileRule("Text", "txt", false)});
    // The store's files are snapshotted before building and compared afterwards. Every switch is
    // on, so every section gets read.
    const auto before = storeFiles();
    tree();
    EXPECT_EQ(storeFiles(), before);
}

}  // namespace
}  // namespace menuvia::testing
