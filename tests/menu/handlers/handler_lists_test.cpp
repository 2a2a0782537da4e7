/*
 * Checks handlers that find their target in a list of records. Copy and move index the list
 * captured when the menu was built. The common-path item reads the published list at the moment it
 * is chosen. The open-in handlers derive an application name from an others record. In every case,
 * a tag that names a missing, malformed or wrongly typed record makes the handler send nothing,
 * and every test catches the dictionaries instead of running commands.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/menu/handlers/handler_fixture.h"

namespace menuvia::testing {
namespace {

using platform::Array;
using platform::Dictionary;
using platform::Value;

// A copy-to or common-path record whose realPath is the path the handler should send.
Value folderRule(const std::string& realPath) {
    return Dictionary{{"enable", "1"}, {"realPath", realPath}, {"displayName", "Folder"}};
}

// An enabled others record whose action and display name are the same text.
Value othersRule(const std::string& action) {
    return Dictionary{{"enable", "1"}, {"Action", action}, {"displayName", action}};
}

class HandlerListsTest : public HandlerTest {
  protected:
    void SetUp() override { catchActions(); }
};

TEST_F(HandlerListsTest, CopyAndMoveSendTheStoredPathOfTheMenusOwnList) {
    const auto item = writeFile("a.txt");
    popUpOver({item});
    // The menu's own list, whose index 0 is ~/Documents.
    CustomMenu::copyFilesToMenuList = {folderRule("~/Documents"), folderRule("/Volumes/Disk")};
    // The settings window changed the published list after the menu was built.
    publish("arrOfCopyFilesTo", {folderRule("/elsewhere")});
    // Both handlers read the captured list, so tag 0 gives ~/Documents, sent unexpanded, and the
    // published /elsewhere is ignored.
    for (const auto& [handler, name] : {std::pair{&CustomMenu::copyFilesTo, "copyFilesTo"},
                                        std::pair{&CustomMenu::moveFilesTo, "moveFilesTo"}}) {
        const auto sent = choose(handler, 0);
        ASSERT_EQ(sent.size(), 1U);
        EXPECT_EQ(sent[0], Value(Dictionary{{"Action", name},
                                            {"ToPath", "~/Documents"},
                                            {"SelectedFilesUrl", CustomMenu::selectedFilesUrl}}));
    }
}

TEST_F(HandlerListsTest, ATagThatNamesNoUsableRecordSendsNothing) {
    popUpOver({writeFile("a.txt")});
    // Index 0 is usable; index 1 is not a dictionary, and index 2 has a number where realPath
    // should be text.
    CustomMenu::copyFilesToMenuList = {folderRule("/a"), Value("not a record"),
                                       Dictionary{{"realPath", 7}}};
    // -1, 3 and 50 fall outside the list, while 1 and 2 hit the unusable records.
    for (const std::int64_t tag : {-1, 1, 2, 3, 50}) {
        EXPECT_TRUE(choose(&CustomMenu::copyFilesTo, tag).empty()) << tag;
    }
    // The common-path handler reads the published list instead; tag 1 is past its single record.
    publish("arrOfCommonPath", {folderRule("/a")});
    EXPECT_TRUE(choose(&CustomMenu::openCommonPath, 1).empty());
    // A published value that is not a list makes even tag 0 send nothing.
    group().set("arrOfCommonPath", Value("a list that is text"));
    EXPECT_TRUE(choose(&CustomMenu::openCommonPath, 0).empty());
}

TEST_F(HandlerListsTest, CommonPathIsReadFromThePublishedListWhenChosen) {
    popUpOver({makeFolder("Here")});
    publish("arrOfCommonPath", {folderRule("~/Downloads"), folderRule("/tmp")});
    // Tag 1 picks the second published record, /tmp.
    const auto sent = choose(&CustomMenu::openCommonPath, 1);
    ASSERT_EQ(sent.size(), 1U);
    EXPECT_EQ(sent[0], Value(Dictionary{{"Action", "openCommonPath"}, {"Path", "/tmp"}}));
}

TEST_F(HandlerListsTest, OpenInNamesTheApplicationAfterTheRulesPrefix) {
    const auto clicked = makeFolder("Clicked");
    popUpOver({clicked});
    // targetedPath holds the folder the no-selection handler sends as Path.
    CustomMenu::targetedPath = clicked;
    publish("arrOfOthers", {othersRule("Copy Path"), othersRule("Open in IDEA")});
    // Tag 1 selects the second others record. The text after the Open in prefix is appended to the
    // action, so Open in X becomes openInX.
    auto sent = choose(&CustomMenu::openInNoSelectedFile, 1);
    ASSERT_EQ(sent.size(), 1U);
    EXPECT_EQ(sent[0], Value(Dictionary{{"Action", "openInIDEA"}, {"Path", clicked}}));

    const auto folder = makeFolder("Project");
    const auto file = writeFile("Project/main.cpp");
    // A folder selected first is sent as its own Path; a file selected first sends its parent
    // folder as Path and itself as File.
    for (const auto& [first, path] : {std::pair{folder, folder}, std::pair{file, folder}}) {
        popUpOver({first, clicked});
        sent = choose(&CustomMenu::openInSelectedFilesOrFolder, 1);
        ASSERT_EQ(sent.size(), 1U);
        EXPECT_EQ(sent[0],
                  Value(Dictionary{{"Action", "openFileInIDEA"}, {"Path", path}, {"File", first}}));
    }
}

TEST_F(HandlerListsTest, OpenInSendsNothingWithoutAnApplicationOrAClickedFolder) {
    popUpOver({makeFolder("Here")});
    publish("arrOfOthers",
            {othersRule("AirDrop"), othersRule("Open in"), Value(3), othersRule("Open in VSCode")});
    for (const std::int64_t tag : {0, 1, 2, 4}) {
        EXPECT_TRUE(choose(&CustomMenu::openInSelectedFilesOrFolder, tag).empty()) << tag;
    }
    // Tag 3 names a usable record, so the only missing piece here is targetedPath, which the
    // fixture's constructor cleared.
    EXPECT_TRUE(choose(&CustomMenu::openInNoSelectedFile, 3).empty())
        << "no empty-space menu has set the clicked folder";
}

TEST_F(HandlerListsTest, ATerminalThatDoesNotRunIsOpenedByItsOpenInRecord) {
    const auto folder = makeFolder("Project");
    popUpOver({folder});
    CustomMenu::targetedPath = folder;
    // Tag 0 selects the first terminal record and tag 1 the second.
    publish("arrOfOthers", {othersRule("Open in Terminal"), othersRule("Open in iTerm2")});
    struct Case {
        Handler handler;
        std::int64_t tag;
        const char* action;
    };
    // The empty-space handlers send openIn plus the name, and the selection handlers send
    // openFileIn plus the name; all of them send the folder as Path.
    for (const auto& each :
         {Case{&CustomMenu::openDirectoryInDefaultTerminal, 0, "openInTerminal"},
          Case{&CustomMenu::openDirectoryInDefaultiTerm2, 1, "openIniTerm2"},
          Case{&CustomMenu::openSelectedDirectoryInDefaultTerminal, 0, "openFileInTerminal"},
          Case{&CustomMenu::openSelectedDirectoryInDefaultiTerm2, 1, "openFileIniTerm2"}}) {
        const auto sent = choose(each.handler, each.tag);
        ASSERT_EQ(sent.size(), 1U) << each.action;
        EXPECT_EQ(*sent[0]["Action"].string(), each.action);
        EXPECT_EQ(*sent[0]["Path"].string(), folder);
    }
}

}  // namespace
}  // namespace menuvia::testing
