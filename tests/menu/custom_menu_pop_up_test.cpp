/*
 * Drives createCustomMenu, the pop-up entry point, against a scripted user agent that records each
 * shown menu and plays scripted picks or cancels. The fixture publishes two others rules, sets one
 * 1440 by 900 screen with the cursor at (100, 200), and seeds the static CustomMenu fields with
 * values from an imagined earlier pop-up. Each test can then see which fields a call overwrites.
 * The tests cover which paths count, the reference-list encoding of the selection, the
 * screen-space mouse point, rereading of the rule lists on every call, handler dispatch, and a
 * scripted pick that fails.
 */
#include <gtest/gtest.h>

#include "app/action_dictionary.h"
#include "menu/custom_menu.h"
#include "menu/custom_menu_handler_support.h"
#include "platform/desktop.h"
#include "platform/pasteboard.h"
#include "platform/ui/menu.h"
#include "platform/url.h"
#include "rules/rule_lists.h"
#include "tests/menu/menu_fixture.h"

namespace menuvia::testing {
namespace {

// Returns the file reference URL string for a path, the per-item form that selectedFilesUrl joins
// with "|".
std::string referenceOf(const std::string& path) {
    return platform::Url::fileUrl(path).fileReferenceUrl()->string();
}

class CustomMenuPopUpTest : public MenuTest {
  protected:
    CustomMenuPopUpTest() {
        setEverySwitch(false);
        publish(kOthersListKey, {othersRule("Copy Path"), othersRule("Delete directly")});
        platform::desktop::setScreens({{platform::Rect(0, 0, 1440, 900), 24}});
        platform::desktop::setCursorPosition({100, 200});
        // What an earlier pop-up left.
        CustomMenu::selectedFilesUrl = "earlier";
        CustomMenu::menuMouseLocation = {1, 2};
        CustomMenu::targetedPath = "/earlier";
    }

    const platform::ui::PromptRecord& lastShown() const { return agent_->shown().back(); }
};

TEST_F(CustomMenuPopUpTest, NothingExistingOpensNoMenuAndKeepsTheEarlierState) {
    const std::vector<std::string> paths{home() + "/gone", home() + "/gone too"};
    // Neither a selection call nor an empty-space call with no existing path shows anything.
    // selectedPaths still takes the new paths, while the other three fields keep their earlier
    // values.
    CustomMenu::createCustomMenu(paths, false);
    CustomMenu::createCustomMenu(paths, true);
    EXPECT_TRUE(agent_->shown().empty());
    EXPECT_EQ(CustomMenu::selectedPaths, paths);
    EXPECT_EQ(CustomMenu::selectedFilesUrl, "earlier");
    EXPECT_EQ(CustomMenu::menuMouseLocation, (platform::ui::Point{1, 2}));
    EXPECT_EQ(CustomMenu::targetedPath, "/earlier");
}

TEST_F(CustomMenuPopUpTest, ASelectionMenuKeepsThePathsTheirReferencesAndTheMouse) {
    const std::string a = file("a b.txt");
    const std::string gone = home() + "/gone";
    const std::string c = folder("c|d");
    const std::string odd = file("it's\nnot \xff UTF-8.txt");
    agent_->expectMenu().cancel();
    CustomMenu::createCustomMenu({a, gone, c, odd}, false);
    EXPECT_EQ(CustomMenu::selectedPaths, (std::vector<std::string>{a, gone, c, odd}));
    // Each item by its identity, not its name: a "|" or a newline in a name cannot split the list.
    EXPECT_EQ(CustomMenu::selectedFilesUrl,
              referenceOf(a) + "|" + referenceOf(c) + "|" + referenceOf(odd));
    EXPECT_EQ(pathsOfFileUrlList(CustomMenu::selectedFilesUrl),
              (std::vector<std::string>{a, c, odd}));
    // Screen space: the origin at the bottom left of the primary screen.
    EXPECT_EQ(CustomMenu::menuMouseLocation, (platform::ui::Point{100, 700}));
    EXPECT_EQ(CustomMenu::targetedPath, "/earlier");
    ASSERT_EQ(agent_->shown().size(), 1U);
    EXPECT_EQ(lastShown().menuTree,
              "Copy Path -> CopyPathToPaste #0\n"
              "Delete directly -> deleteDirectlySelectedFiles #0\n");
}

TEST_F(CustomMenuPopUpTest, AnEmptySpaceMenuTargetsTheFirstPathEvenWhenItIsMissing) {
    const std::string gone = home() + "/gone";
    const std::string there = folder("there");
    agent_->expectMenu().cancel();
    // The missing first path is still the target, while selectedFilesUrl holds only the reference
    // of the existing folder.
    CustomMenu::createCustomMenu({gone, there}, true);
    EXPECT_EQ(CustomMenu::targetedPath, gone);
    EXPECT_EQ(CustomMenu::selectedFilesUrl, referenceOf(there));
    EXPECT_EQ(lastShown().menuTree, "Copy Path -> CopyPathToPaste #0\n");
}

TEST_F(CustomMenuPopUpTest, EveryPopUpReadsTheListsAgain) {
    const std::string a = file("a.txt");
    agent_->expectMenu().cancel();
    agent_->expectMenu().cancel();
    CustomMenu::createCustomMenu({a}, false);
    publish(kOthersListKey, {othersRule("AirDrop")});
    setSwitch("enableMoveFilesTo", true);
    CustomMenu::createCustomMenu({a}, false);
    ASSERT_EQ(agent_->shown().size(), 2U);
    EXPECT_EQ(lastShown().menuTree,
              "Move Files To ... #0\n"
              "  Select Folder ... -> moveFilesToCustom #0\n"
              "AirDrop -> sendFileByAirDrop #0\n");
}

TEST_F(CustomMenuPopUpTest, TheChosenItemsHandlerRunsBeforeThePopUpReturns) {
    makeDelegate();
    setSwitch("enableCopyFilesTo", true);
    publish(kCopyFilesToListKey, {folderRule("~/Documents")});
    const std::string a = file("a.txt");
    std::vector<platform::Value> sent;
    const menu_handlers::ScopedActionReceiver catcher(
        [&sent](const platform::Value& action) { sent.push_back(action); });
    // The picks are used in order, one per createCustomMenu call. A title path walks into submenus
    // with " > ", and the destination item is titled with the last component of ~/Documents.
    agent_->expectMenu().pick("Copy Files To ... > Documents");
    agent_->expectMenu().pick("Copy Path");
    CustomMenu::createCustomMenu({a}, false);
    ASSERT_EQ(sent.size(), 1U);
    EXPECT_EQ(sent[0]["Action"], platform::Value("copyFilesTo"));
    EXPECT_EQ(sent[0]["ToPath"], platform::Value("~/Documents"));
    EXPECT_EQ(sent[0]["SelectedFilesUrl"], platform::Value(referenceOf(a)));

    // This second call takes the Copy Path pick and leaves the file's full path on the general
    // pasteboard.
    CustomMenu::createCustomMenu({a}, false);
    EXPECT_EQ(platform::Pasteboard::general().string(), a);
}

TEST_F(CustomMenuPopUpTest, AMissingItemClosesTheMenuWithoutAChoice) {
    const std::string a = file("a.txt");
    agent_->expectMenu().pick("No Such > Item");
    CustomMenu::createCustomMenu({a}, false);
    // The scripted person could not pick it: its failure, and the menu closed.
    ASSERT_EQ(agent_->failures().size(), 1U);
    EXPECT_NE(agent_->failures()[0].find("No Such > Item"), std::string::npos);
    agent_ = std::make_shared<platform::ui::ScriptedUserAgent>();  // that failure was the point
}

}  // namespace
}  // namespace menuvia::testing
