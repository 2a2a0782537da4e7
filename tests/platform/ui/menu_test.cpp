// Menus popped up at a location and picked by a scripted person; items with titles, tags,
// images, targets and actions, submenus and separators; the status item.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/session.h"
#include "platform/ui/application.h"
#include "platform/ui/menu.h"
#include "platform/ui/status_item.h"
#include "tests/platform/ui/agent_checks.h"

namespace {

using namespace platform::ui;
using menuvia::testing::agentSatisfied;
using menuvia::testing::hasFailure;

// A class of handlers, like the one every item of the context menu targets.
struct Handlers {
    // Actions are registered here by name, and every item in selectionMenu targets this table, so
    // an item is enabled only when its action appears in it.
    ActionTable table;
    // One entry per action that ran, in the order they ran.
    std::vector<std::string> calls;
    Handlers() {
        // "noSuchHandler:" is deliberately left out, so the "Convert" item has a target that
        // cannot handle its action.
        for (const char* action :
             {"copyFilesTo:", "copyFilesToCustom:", "CopyPathToPaste:", "getFileInformation:"}) {
            // The handler captures this, so a Handlers must stay where it was built for as long as
            // its table is targeted.
            table.add(action, [this, action](UiObject& sender) {
                // Each entry is the action name, a space, then the sender's tag. For example,
                // picking "Downloads" records "copyFilesTo: 1".
                calls.push_back(std::string(action) + " " + std::to_string(sender.tag()));
            });
        }
    }
};

// The order of additions here fixes the order of paths in RecordListsEveryTitlePath and the lines
// of the tree in RecordHoldsTheWholeTree.
std::shared_ptr<Menu> selectionMenu(Handlers& handlers) {
    auto menu = std::make_shared<Menu>();
    auto copyTo = std::make_shared<Menu>("Copy Files To ...");
    for (const char* folder : {"Documents", "Downloads"}) {
        MenuItem& item = copyTo->addItem(folder, "copyFilesTo:");
        // The item has just been added, so its tag is its index: Documents gets 0 and Downloads
        // gets 1.
        item.setTag(copyTo->numberOfItems() - 1);
        item.setTarget(&handlers.table);
        // Only these two folder items get an image, which is why only they show "+image" in the
        // recorded tree.
        item.setImage(Image{std::string("icon of ") + folder, {16, 16}, false, {}});
    }
    // No tag is set, so the item keeps tag 0, as in the expected call "copyFilesToCustom: 0".
    copyTo->addItem("Select Folder ...", "copyFilesToCustom:").setTarget(&handlers.table);
    // This holder has no action. Picking it only opens its submenu, so a pick that stops here
    // fails.
    MenuItem& holder = menu->addItem("Copy Files To ...");
    holder.setSubmenu(copyTo);
    menu->addItem(MenuItem::separator());
    menu->addItem("Copy Path", "CopyPathToPaste:").setTarget(&handlers.table);
    auto information = std::make_shared<Menu>("File Information");
    for (const char* digest : {"MD5", "SHA1", "SHA256", "SHA512"}) {
        MenuItem& item = information->addItem(digest, "getFileInformation:");
        // The tags follow the order of digests: MD5 0, SHA1 1, SHA256 2, SHA512 3.
        item.setTag(information->numberOfItems() - 1);
        item.setTarget(&handlers.table);
    }
    menu->addItem("File Information").setSubmenu(information);
    // The target lacks this action, so the item is refused as disabled even though it was never
    // disabled explicitly.
    menu->addItem("Convert", "noSuchHandler:").setTarget(&handlers.table);
    return menu;
}

class MenuTest : public menuvia::testing::ScriptedSessionTest {};

// The action must already have run when popUp returns, so the handler's call list is checked
// straight after it.
TEST_F(MenuTest, PickedItemActionRunsBeforePopUpReturns) {
    struct Case {
        const char* path;
        const char* call;
    };
    const Case cases[] = {
        {"Copy Files To ... > Downloads", "copyFilesTo: 1"},
        {"Copy Files To ... > Select Folder ...", "copyFilesToCustom: 0"},
        {"Copy Path", "CopyPathToPaste: 0"},
        {"File Information > SHA256", "getFileInformation: 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // A fresh Handlers and menu for each case means calls holds exactly the one call made by
        // that case.
        Handlers handlers;
        auto menu = selectionMenu(handlers);
        // The expectation also requires the menu to be presented as a pop-up.
        agent_->expectMenu().shownAs(Presentation::PopUp).pick(c.path);
        EXPECT_TRUE(menu->popUp(nullptr, Point{500, 300}));
        EXPECT_EQ(handlers.calls, std::vector<std::string>{c.call});
        EXPECT_EQ(menu->popUpLocation(), (Point{500, 300}));
        ASSERT_TRUE(menu->pickedItem());
        // The picked item's title is the last part of the path, for example "SHA256" for "File
        // Information > SHA256".
        EXPECT_EQ(menu->pickedItem()->title(), splitTitlePath(c.path).back());
    }
    // Checked once after the loop, so every case's expectation must have been met.
    EXPECT_TRUE(agentSatisfied(*agent_));
}

TEST_F(MenuTest, ItemsThatCannotBePickedAreFailures) {
    struct Case {
        const char* path;
        const char* failure;
    };
    const Case cases[] = {
        {"Copy Files To ... > Desktop", "has no item \"Copy Files To ... > Desktop\""},
        {"Copy Files To ...", "only opens its submenu"},
        {"Convert", "is disabled"},  // its target has no such handler
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Each case gets its own agent, installed for this iteration, so one case's failure cannot
        // satisfy the failure check of another.
        auto agent = std::make_shared<ScriptedUserAgent>();
        ScopedUserAgent installed(agent);
        Handlers handlers;
        auto menu = selectionMenu(handlers);
        agent->expectMenu().pick(c.path);
        // A pick that cannot be carried out makes popUp return false and runs no action.
        EXPECT_FALSE(menu->popUp(nullptr, Point{}));
        EXPECT_TRUE(handlers.calls.empty());
        EXPECT_TRUE(hasFailure(*agent, c.failure)) << agent->report();
    }
}

TEST_F(MenuTest, ExplicitlyDisabledItemIsRefusedEvenWithAHandler) {
    Handlers handlers;
    auto menu = selectionMenu(handlers);
    // Disabling explicitly overrides having a handler: the table does handle "CopyPathToPaste:".
    menu->itemWithTitle("Copy Path")->setEnabled(false);
    agent_->expectMenu().pick("Copy Path");
    EXPECT_FALSE(menu->popUp(nullptr, Point{}));
    EXPECT_TRUE(hasFailure(*agent_, "is disabled"));
}

TEST_F(MenuTest, ClosingTheMenuPicksNothing) {
    Handlers handlers;
    auto menu = selectionMenu(handlers);
    agent_->expectMenu().cancel();
    // Cancelling leaves no picked item, and popUp returns false even though the agent's
    // expectation was met.
    EXPECT_FALSE(menu->popUp(nullptr, Point{1, 2}));
    EXPECT_TRUE(handlers.calls.empty());
    EXPECT_FALSE(menu->pickedItem());
    EXPECT_TRUE(agentSatisfied(*agent_));
}

TEST_F(MenuTest, RecordListsEveryTitlePath) {
    Handlers handlers;
    auto menu = selectionMenu(handlers);
    agent_->expectMenu().pick("Copy Path");
    menu->popUp(nullptr, Point{});
    // The first recorded presentation is the menu shown by this popUp.
    const auto& shown = agent_->shown().at(0);
    EXPECT_EQ(shown.kind, Prompt::Kind::Menu);
    // Paths run depth first: each submenu's items directly follow their holder, and the separator
    // is listed as "-".
    const std::vector<std::string> expected{"Copy Files To ...",
                                            "Copy Files To ... > Documents",
                                            "Copy Files To ... > Downloads",
                                            "Copy Files To ... > Select Folder ...",
                                            "-",
                                            "Copy Path",
                                            "File Information",
                                            "File Information > MD5",
                                            "File Information > SHA1",
                                            "File Information > SHA256",
                                            "File Information > SHA512",
                                            "Convert"};
    EXPECT_EQ(shown.buttons, expected);
    // The record also keeps the agent's answer, in the same quoted-path form used by pick.
    EXPECT_EQ(shown.answer, "pick \"Copy Path\"");
}

TEST_F(MenuTest, RecordHoldsTheWholeTree) {
    Handlers handlers;
    auto menu = selectionMenu(handlers);
    // "(disabled)" marks only this explicit setEnabled(false); "Convert", refused only for lacking
    // a handler, carries no mark.
    menu->itemWithTitle("Copy Path")->setEnabled(false);
    // Added without setTarget, this item appears with "(no target)". Nesting is shown by two
    // spaces per level, and "#n" gives each item's tag.
    menu->addItem("Orphan", "copyFilesTo:");
    agent_->expectMenu().cancel();
    menu->popUp(nullptr, Point{});
    EXPECT_EQ(agent_->shown().at(0).menuTree,
              "Copy Files To ... #0\n"
              "  Documents -> copyFilesTo: #0 +image\n"
              "  Downloads -> copyFilesTo: #1 +image\n"
              "  Select Folder ... -> copyFilesToCustom: #0\n"
              "-\n"
              "Copy Path -> CopyPathToPaste: #0 (disabled)\n"
              "File Information #0\n"
              "  MD5 -> getFileInformation: #0\n"
              "  SHA1 -> getFileInformation: #1\n"
              "  SHA256 -> getFileInformation: #2\n"
              "  SHA512 -> getFileInformation: #3\n"
              "Convert -> noSuchHandler: #0\n"
              "Orphan -> copyFilesTo: #0 (no target)\n");
}

TEST_F(MenuTest, ItemsKeepTheirFields) {
    Menu menu("Custom Icon of Folder/File");
    auto held = std::make_shared<MenuItem>("Delete Custom Icon", "cancelCustomIcon:");
    // The menu's item is the one held by held, so item stays valid after removeItemAt below.
    MenuItem& item = menu.addItem(held);
    item.setTag(0);
    MenuItem& second = menu.addItem("Blue", "customIcon:");
    second.setTag(1);
    second.setImage(Image{"icon data", {16, 16}, false, {1, 2, 3}});
    second.setState(ControlState::On);
    second.setRepresentedObject(platform::Value("record"));

    EXPECT_EQ(menu.itemWithTag(1), &second);
    EXPECT_EQ(menu.itemWithTitle("Delete Custom Icon"), &item);
    // The index counts from 0, and "Delete Custom Icon" sits at 0.
    EXPECT_EQ(menu.indexOfItem(second), 1);
    EXPECT_EQ(second.menu(), &menu);
    EXPECT_EQ(second.action(), "customIcon:");
    EXPECT_EQ(second.image()->size, (Size{16, 16}));
    EXPECT_EQ(second.representedObject(), platform::Value("record"));
    // The path is given as separate title components, not as a joined " > " string.
    EXPECT_EQ(menu.itemAtTitlePath({"Blue"}), &second);

    // Removal detaches the item from the menu, so its menu() becomes null, while held keeps it
    // alive.
    menu.removeItemAt(0);
    EXPECT_EQ(menu.numberOfItems(), 1);
    EXPECT_EQ(item.menu(), nullptr);
}

TEST_F(MenuTest, AnItemBelongsToOneMenu) {
    Menu first;
    Menu second;
    auto item = std::make_shared<MenuItem>("Paste", "pasteSelectedFiles:");
    item->setTag(7);
    first.addItem(item);
    // Because the item already belongs to first, second receives a copy carrying the same tag and
    // title.
    MenuItem& added = second.addItem(item);
    EXPECT_NE(&added, item.get());  // a copy, the original stays where it was
    EXPECT_EQ(item->menu(), &first);
    EXPECT_EQ(added.menu(), &second);
    EXPECT_EQ(added.tag(), 7);
    EXPECT_EQ(added.title(), "Paste");
}

TEST_F(MenuTest, SubmenuKnowsItsSupermenu) {
    Menu top;
    auto sub = std::make_shared<Menu>("Common Path");
    // Setting the submenu on an item also makes sub's supermenu point at the item's menu.
    top.addItem("Common Path").setSubmenu(sub);
    EXPECT_EQ(sub->supermenu(), &top);
    Menu other;
    // A menu that already has a supermenu cannot be attached under another menu; the attempt
    // leaves the item without a submenu.
    other.addItem("Again").setSubmenu(sub);  // refused: already a submenu elsewhere
    EXPECT_EQ(other.itemAt(0)->submenu(), nullptr);
    EXPECT_EQ(sub->supermenu(), &top);
}

TEST_F(MenuTest, ActionWithoutTargetGoesToTheApplicationDelegate) {
    // Being both a delegate and an action table lets the delegate answer actions of items that
    // have no target.
    struct Delegate : ApplicationDelegate, ActionTable {};
    Delegate delegate;
    int opened = 0;
    delegate.add("openPreferences:", [&opened](UiObject&) { ++opened; });
    Application::shared().setDelegate(&delegate);
    Menu menu;
    menu.addItem("Preferences...", "openPreferences:");
    menu.addItem("Quit", "terminate:");
    // With autoenabling on, an item without a target is enabled only when the delegate handles its
    // action; "terminate:" is not handled.
    EXPECT_TRUE(menu.isItemEnabled(*menu.itemAt(0)));
    EXPECT_FALSE(menu.isItemEnabled(*menu.itemAt(1)));
    // Turning autoenabling off makes items enabled whether or not anything handles their actions.
    menu.setAutoenablesItems(false);
    EXPECT_TRUE(menu.isItemEnabled(*menu.itemAt(1)));

    agent_->expectMenu().pick("Preferences...");
    EXPECT_TRUE(menu.popUp(nullptr, Point{}));
    EXPECT_EQ(opened, 1);
    // The shared application outlives this test's local delegate, so the pointer must be cleared
    // before it goes out of scope.
    Application::shared().setDelegate(nullptr);
}

TEST_F(MenuTest, StatusItemPopsItsMenuWhenVisible) {
    Handlers handlers;
    // The new item is registered with the system bar; the size check below relies on the bar
    // starting empty.
    auto item = StatusBar::system().statusItem(kVariableStatusItemLength);
    item->setImage(Image{"menuIcon", {}, true, {}});
    item->setMenu(selectionMenu(handlers));
    ASSERT_EQ(StatusBar::system().items().size(), 1u);
    // The third Image field is the template flag set just above.
    EXPECT_TRUE(item->image()->isTemplate);

    agent_->expectMenu().pick("Copy Path");
    // Clicking a visible item pops up its menu, and the scripted pick runs the action.
    EXPECT_TRUE(item->click());
    item->setVisible(false);
    // A hidden item's click uses no expectation, so the agent is still satisfied with the single
    // pick.
    EXPECT_FALSE(item->click());  // not shown: nothing to click
    EXPECT_EQ(handlers.calls, std::vector<std::string>{"CopyPathToPaste: 0"});
    EXPECT_TRUE(agentSatisfied(*agent_));
}

TEST_F(MenuTest, FreshSessionEmptiesTheStatusBar) {
    StatusBar::system().statusItem(kVariableStatusItemLength);
    // Resetting the session drops the status item registered just above.
    platform::resetSession();
    EXPECT_TRUE(StatusBar::system().items().empty());
}

}  // namespace
