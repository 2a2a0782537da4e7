// Access through GrantKeeper inside the sandbox: stored grants, stale grants, the access panel
// and what it lets the user choose.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/access/grant_keeper.h"
#include "app/access/grant_keeper_persist.h"
#include "platform/defaults.h"
#include "platform/fs.h"
#include "platform/ui/button.h"
#include "platform/ui/panels.h"
#include "platform/ui/text_field.h"
#include "tests/app/support/app_fixture.h"

namespace menuvia {
namespace {

namespace fs = std::filesystem;
using testing::agentSatisfied;

// What the access panel showed, read while it was up.
struct ShownPanel {
    std::string title;
    std::string prompt;
    std::string directory;
    std::string message;
    std::vector<std::string> buttons;
    bool choosesFiles = false;
    bool choosesFolders = false;
    bool multiple = true;
    bool createsFolders = true;
    bool disclosed = false;
};

class GrantKeeperTest : public testing::AppTest {
  protected:
    void SetUp() override {
        makeDelegate();
        projects_ = makeFolder("Projects/app");
        session_.writeFile("Projects/app/main.c", "int main;");
        session_.writeFile("Projects/notes.txt", "notes");
    }

    // Reads the file through GrantKeeper; whether the block ran and could read it.
    bool readThroughKeeper(const std::string& file, bool persist = true) {
        bool read = false;
        const bool granted = keeper_->accessFilePath(
            file, persist, [&] { read = platform::fs::readFile(file).ok(); });
        EXPECT_EQ(granted, read) << "the block runs exactly when access was granted";
        return read;
    }

    // Records the panel on the agent's next open-panel expectation.
    platform::ui::Expectation& expectPanel(ShownPanel& shown) {
        return agent_->expectOpenPanel().then([&shown](platform::ui::Prompt& prompt) {
            auto& panel = dynamic_cast<platform::ui::OpenPanel&>(prompt);
            shown = {panel.title(),
                     panel.prompt(),
                     panel.directory(),
                     {},
                     {},
                     panel.canChooseFiles(),
                     panel.canChooseDirectories(),
                     panel.allowsMultipleSelection(),
                     panel.canCreateDirectories(),
                     panel.isAccessoryViewDisclosed()};
            for (auto* view : panel.accessoryView()->descendants()) {
                if (auto* label = dynamic_cast<platform::ui::TextField*>(view)) {
                    shown.message = label->stringValue();
                } else if (auto* button = dynamic_cast<platform::ui::Button*>(view)) {
                    shown.buttons.push_back(button->title());
                }
            }
        });
    }

    std::shared_ptr<GrantKeeper> keeper_ = GrantKeeper::fileAccessWithMessage(
        "\n1. %@ does not have permission to read and write this folder.\n");
    std::string projects_;
};

TEST_F(GrantKeeperTest, StoredGrantsOpenTheirItemsAndEverythingBelowWithoutAPanel) {
    const auto ownFile = session_.writeFile("One/app/main.c", "x").string();
    const auto sibling = session_.writeFile("One/app/other.c", "x").string();
    const auto belowFolder = session_.writeFile("Two/app/main.c", "x").string();
    storeGrant(ownFile);
    storeGrant(home() + "/Two");
    enterApplicationSandbox();
    EXPECT_TRUE(readThroughKeeper(ownFile));
    EXPECT_TRUE(readThroughKeeper(belowFolder));
    EXPECT_TRUE(agent_->shown().empty()) << agent_->report();

    // A grant of a file says nothing about the file beside it.
    agent_->expectOpenPanel().cancel();
    EXPECT_FALSE(readThroughKeeper(sibling));
    EXPECT_TRUE(agentSatisfied(*agent_));
}

TEST_F(GrantKeeperTest, TheRootGrantOpensEveryPath) {
    storeGrant("/");
    enterApplicationSandbox();
    EXPECT_TRUE(readThroughKeeper(projects_ + "/main.c"));
    EXPECT_TRUE(readThroughKeeper(home() + "/Projects/notes.txt"));
    EXPECT_TRUE(agent_->shown().empty());
}

TEST_F(GrantKeeperTest, WithoutAGrantTheChosenItemIsGrantedAndStored) {
    enterApplicationSandbox();
    agent_->expectOpenPanel().choose(home() + "/Projects");
    EXPECT_TRUE(readThroughKeeper(projects_ + "/main.c"));
    EXPECT_TRUE(agentSatisfied(*agent_));
    EXPECT_EQ(testing::storedGrantPaths(), std::vector<std::string>{home() + "/Projects"});
    // The stored grant serves the next request without asking.
    EXPECT_TRUE(readThroughKeeper(home() + "/Projects/notes.txt"));
}

TEST_F(GrantKeeperTest, CancellingThePanelRefusesAccessAndStoresNothing) {
    enterApplicationSandbox();
    agent_->expectOpenPanel().cancel();
    EXPECT_FALSE(readThroughKeeper(projects_ + "/main.c"));
    EXPECT_TRUE(agentSatisfied(*agent_));
    EXPECT_TRUE(testing::storedGrantPaths().empty());
}

TEST_F(GrantKeeperTest, WithoutPersistenceTheChoiceServesThisRequestOnly) {
    enterApplicationSandbox();
    agent_->expectOpenPanel().choose(projects_);
    EXPECT_TRUE(readThroughKeeper(projects_ + "/main.c", false));
    EXPECT_TRUE(agentSatisfied(*agent_));
    EXPECT_TRUE(testing::storedGrantPaths().empty());
}

TEST_F(GrantKeeperTest, APathThroughASymbolicLinkIsGrantedUnderItsRealPath) {
    fs::create_directory_symlink(projects_, session_.home() / "shortcut");
    enterApplicationSandbox();
    agent_->expectOpenPanel().choose(projects_);
    EXPECT_TRUE(readThroughKeeper(home() + "/shortcut/main.c"));
    EXPECT_TRUE(agentSatisfied(*agent_));
    EXPECT_EQ(testing::storedGrantPaths(), std::vector<std::string>{projects_});
}

// A folder put back at the granted path is another item, but the grant still covers the path:
// it is renewed for it without a panel.
TEST_F(GrantKeeperTest, AStaleGrantThatStillCoversThePathIsRenewedWithoutAPanel) {
    const auto granted = home() + "/Projects";
    storeGrant(granted);
    fs::remove_all(granted);
    session_.writeFile("Projects/app/main.c", "int main;");
    enterApplicationSandbox();
    EXPECT_TRUE(readThroughKeeper(projects_ + "/main.c"));
    EXPECT_EQ(testing::storedGrantPaths(), std::vector<std::string>{granted});
    EXPECT_TRUE(agent_->shown().empty()) << agent_->report();
}

// Granted ~/Projects was renamed ~/Archive, and a new ~/Projects made. A request below it, found
// through the old entry, no longer falls under the grant: the grant follows its folder, the old
// entry goes, and the user is asked.
class MovedGrantTest : public GrantKeeperTest {
  protected:
    void SetUp() override {
        GrantKeeperTest::SetUp();
        storeGrant(old_);
        fs::rename(old_, moved_);
        session_.writeFile("Projects/app/main.c", "int main;");
        enterApplicationSandbox();
    }
    const std::string old_ = home() + "/Projects";
    const std::string moved_ = home() + "/Archive";
};

TEST_F(MovedGrantTest, ARequestBelowTheOldPlaceAsksAndStoresTheChoice) {
    agent_->expectOpenPanel().choose(projects_);
    EXPECT_TRUE(readThroughKeeper(projects_ + "/main.c"));
    EXPECT_TRUE(agentSatisfied(*agent_));
    EXPECT_EQ(testing::storedGrantPaths(), (std::vector<std::string>{moved_, projects_}));
}

TEST_F(MovedGrantTest, ACancelledPanelLeavesNoStaleEntryToBeFoundAgain) {
    agent_->expectOpenPanel().cancel();
    EXPECT_FALSE(readThroughKeeper(projects_ + "/main.c"));
    EXPECT_EQ(testing::storedGrantPaths(), std::vector<std::string>{moved_});
    agent_->expectOpenPanel().choose(old_);
    EXPECT_TRUE(readThroughKeeper(old_ + "/app/main.c"));
    EXPECT_TRUE(agentSatisfied(*agent_));
    EXPECT_EQ(testing::storedGrantPaths(), (std::vector<std::string>{moved_, old_}));
}

TEST_F(GrantKeeperTest, ThePanelAsksForTheItemAndExplainsWhy) {
    enterApplicationSandbox();
    ShownPanel shown;
    expectPanel(shown).cancel();
    readThroughKeeper(projects_ + "/main.c");
    EXPECT_TRUE(agentSatisfied(*agent_));
    EXPECT_EQ(shown.title, "Allow Access");
    EXPECT_EQ(shown.prompt, "Authorization");
    EXPECT_EQ(shown.directory, projects_ + "/main.c");
    EXPECT_EQ(shown.message,
              "\n1. Menuvia Pro does not have permission to read and write "
              "this folder.\n");
    EXPECT_EQ(shown.buttons, std::vector<std::string>{"Authority Root"});
    EXPECT_TRUE(shown.choosesFiles);
    EXPECT_TRUE(shown.choosesFolders);
    EXPECT_FALSE(shown.multiple);
    EXPECT_FALSE(shown.createsFolders);
    EXPECT_TRUE(shown.disclosed);
}

// The person is told what to choose, not left to guess it from where the panel opened.
TEST_F(GrantKeeperTest, ThePanelsMessageNamesTheItemItAsksFor) {
    enterApplicationSandbox();
    const std::string requested = projects_ + "/main.c";
    agent_->expectOpenPanel("Choose " + requested + " (or a folder above it) to allow access")
        .cancel();
    readThroughKeeper(requested);
    EXPECT_TRUE(agentSatisfied(*agent_));
}

TEST_F(GrantKeeperTest, ThePanelStartsAtTheNearestExistingFolder) {
    enterApplicationSandbox();
    const struct {
        std::string requested;
        std::string start;
        std::vector<std::string> buttons;
    } cases[] = {
        {projects_ + "/not/yet/there.txt", projects_, {"Authority Root"}},
        {"/no-such-top-folder/x", "/", {}},
        {"/", "/", {}},
    };
    for (const auto& each : cases) {
        ShownPanel shown;
        expectPanel(shown).cancel();
        keeper_->accessFilePath(each.requested, true, [] {});
        EXPECT_EQ(shown.directory, each.start) << each.requested;
        EXPECT_EQ(shown.buttons, each.buttons) << each.requested;
    }
    EXPECT_TRUE(agentSatisfied(*agent_));
}

TEST_F(GrantKeeperTest, OnlyTheRequestedItemAndItsAncestorsCanBeChosen) {
    enterApplicationSandbox();
    agent_->expectOpenPanel()
        .chooseRefused({home() + "/Projects/notes.txt"})
        .chooseRefused({projects_ + "/main.c"})
        .choose(home());
    bool ran = false;
    EXPECT_TRUE(keeper_->accessFilePath(projects_, true, [&ran] { ran = true; }));
    EXPECT_TRUE(ran);
    EXPECT_TRUE(agentSatisfied(*agent_));
    EXPECT_EQ(testing::storedGrantPaths(), std::vector<std::string>{home()});
}

// A relative path would be made absolute against the current folder, and the grant asked for
// another item than the caller's: it is refused, as an empty path is, even with the root grant.
TEST_F(GrantKeeperTest, AnEmptyOrRelativePathIsRefusedWithoutAPanel) {
    storeGrant("/");
    enterApplicationSandbox();
    for (const char* path : {"", "-aCrateon", "Projects/notes.txt", "./x"}) {
        bool ran = false;
        EXPECT_FALSE(keeper_->accessFilePath(path, true, [&ran] { ran = true; })) << path;
        EXPECT_FALSE(keeper_->requestAccessPermissionsForFilePath(
            path, true, [&ran](const auto&, const auto&) { ran = true; }))
            << path;
        EXPECT_FALSE(ran) << path;
    }
    EXPECT_TRUE(agent_->shown().empty());
}

}  // namespace
}  // namespace menuvia
