/*
 * Feeds malformed stored rule lists into the menu builder and checks the printed menu trees and
 * the log lines. The cases are a list value that is not an array, records that are not
 * dictionaries or carry a field of the wrong type, and display names with dot segments, slashes or
 * unusual characters. The fixture turns off every switch except the two for copy destinations and
 * common paths, so only the sections under test can appear. selectionTree builds the menu for
 * selected files and emptySpaceTree the one for a click on empty space, each rendered as a text
 * tree.
 */
#include <gtest/gtest.h>

#include "menu/custom_menu.h"
#include "platform/defaults.h"
#include "platform/log.h"
#include "platform/ui/menu.h"
#include "rules/rule_lists.h"
#include "tests/menu/menu_fixture.h"

namespace menuvia::testing {
namespace {

class MenuBadInputTest : public MenuTest {
  protected:
    MenuBadInputTest() {
        setEverySwitch(false);
        setSwitch("enableCopyFilesTo", true);
        setSwitch("enableCommonPath", true);
    }
    static std::string selectionTree(const std::vector<std::string>& paths) {
        return CustomMenu::getMenuWithSelectedFiles(paths)->treeDescription();
    }
    static std::string emptySpaceTree() {
        return CustomMenu::getMenuWithClickAtTargetedPath("")->treeDescription();
    }
};

TEST_F(MenuBadInputTest, ListsThatAreNoListsAreLeftOutWithALogLine) {
    // Each of the five rule lists gets a plain string in the shared store. Both menus then contain
    // only what they build with no list at all, and the log is checked for two of the keys.
    for (const char* key : {kCopyFilesToListKey, kCustomIconListKey, kOthersListKey,
                            kCommonPathListKey, kCreateNewFileListKey}) {
        platform::Defaults::suite("Q7RX2MZP9K.group.cn.orvane.Menuvia").set(key, "not a list");
    }
    const platform::log::Capture log;
    EXPECT_EQ(selectionTree({file("a.txt")}),
              "Copy Files To ... #0\n"
              "  Select Folder ... -> copyFilesToCustom #0\n");
    EXPECT_EQ(emptySpaceTree(), "");
    EXPECT_TRUE(log.contains("\"arrOfOthers\" is not a list"));
    EXPECT_TRUE(log.contains("\"arrOfCreateNewFile\" is not a list"));
}

TEST_F(MenuBadInputTest, RecordsOfTheWrongShapeAreLeftOutAndTheOthersKeepTheirTags) {
    auto numberedAction = othersRule("Copy Path");
    numberedAction.set("Action", 7);
    auto numberedName = othersRule("AirDrop");
    numberedName.set("displayName", 3.5);
    publish(kOthersListKey, {42, numberedAction, numberedName, othersRule("Open in VSCode")});
    auto numberedPath = folderRule("/srv");
    numberedPath.set("realPath", 1);
    publish(kCopyFilesToListKey, {"text", numberedPath, folderRule("/srv/ok")});
    auto textIcon = customIconRule("Text icon");
    textIcon.set("icon", "not data");
    publish(kCustomIconListKey, {platform::Array{}, textIcon});

    const platform::log::Capture log;
    // Surviving records keep their positions in the published list as their tags: /srv/ok stays #2
    // and the last others record stays #3 after the entries before them are dropped. The text-icon
    // record still appears, but without +image.
    EXPECT_EQ(selectionTree({file("a.txt")}),
              "Copy Files To ... #0\n"
              "  /srv/ok -> copyFilesTo #2 +image\n"
              "  Select Folder ... -> copyFilesToCustom #0\n"
              "Custom Icon of Folder/File #0\n"
              "  Delete Custom Icon -> cancelCustomIcon #0\n"
              "  Text icon -> customIcon #2\n"
              "Open in VSCode -> openInSelectedFilesOrFolder #3\n");
    EXPECT_TRUE(log.contains("record 0 of \"arrOfOthers\" makes no menu item: it is not a record"));
    EXPECT_TRUE(log.contains("record 1 of \"arrOfOthers\" makes no menu item: its \"Action\""));
    EXPECT_TRUE(
        log.contains("record 2 of \"arrOfOthers\" makes no menu item: its \"displayName\""));
    EXPECT_TRUE(log.contains("record 1 of \"arrOfCopyFilesTo\" makes no menu item"));
}

TEST_F(MenuBadInputTest, EmptySpaceRecordsOfTheWrongShapeAreLeftOut) {
    auto numberedName = newFileRule("Text", "txt", true);
    numberedName.set("displayName", 12);
    // The bare true and the empty dictionary drop out. Word keeps #2 and /srv keeps #1, their
    // indexes in the published lists.
    publish(kCreateNewFileListKey, {numberedName, true, newFileRule("Word", "docx", false)});
    publish(kCommonPathListKey, {platform::Dictionary{}, folderRule("/srv")});
    EXPECT_EQ(emptySpaceTree(),
              "Create New File #0\n"
              "  Word -> createNewFile #2 +image\n"
              "Common Path #0\n"
              "  /srv -> openCommonPath #1 +image\n");
}

TEST_F(MenuBadInputTest, NamesThatWouldLeaveTheirFolderGiveNoIcon) {
    setSwitch("enableIconOfOthers", true);
    setSwitch("enableIconOfCreateNewFile", true);
    // Extensions and names with dot segments or slashes still give menu items. Even with both icon
    // switches on, none of these rows gets an image.
    publish(kCreateNewFileListKey,
            {newFileRule("Up", "..", true), newFileRule("Slash", "a/../../txt", true),
             newFileRule("..", "", true), newFileRule("Dot", ".", true)});
    publish(kOthersListKey, {othersRule("Open in ../Cut"), othersRule("Open in .")});
    EXPECT_EQ(emptySpaceTree(),
              "Up -> createNewFile #0\n"
              "Slash -> createNewFile #1\n"
              ".. -> createNewFile #2\n"
              "Dot -> createNewFile #3\n"
              "Open in ../Cut -> openInNoSelectedFile #0\n"
              "Open in . -> openInNoSelectedFile #1\n");
}

TEST_F(MenuBadInputTest, UnusualNamesAreShownAsTheyAre) {
    setSwitch("enableCopyFilesTo", false);
    // The name mixes an apostrophe, quotes, a pipe, a newline and an invalid byte, and the menu
    // shows it in place of the default title.
    const std::string odd = "it's \"quoted\" | a\nb \xff";
    auto renamed = othersRule("Copy Path");
    renamed.set("displayName", odd);
    renamed.set("nameModified", 1);
    publish(kOthersListKey, {renamed});
    const std::string item = file(odd + ".txt");
    // The store keeps text as UTF-8: the stray byte comes back as a replacement character.
    EXPECT_EQ(selectionTree({item}), "it's \"quoted\" | a\nb \uFFFD -> CopyPathToPaste #0\n");
}

}  // namespace
}  // namespace menuvia::testing
