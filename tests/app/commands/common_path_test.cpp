/*
 * Drives the add-to-common-path command directly on the application delegate with file-reference
 * URL lists and checks what it stores. Each test scripts the name alert that the command shows for
 * each folder before calling it, and the fixture's teardown fails the test if a scripted alert
 * went unused or an unscripted prompt appeared. SetUp clears the in-memory list, enters the
 * sandbox with no grants and records the stored list's length at every reload notification. A test
 * can therefore see how many reloads were posted and that each came after the settings were
 * written. Stored records are compared in the in-memory list, the standard settings and the group
 * suite.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/action_dictionary.h"
#include "platform/defaults.h"
#include "platform/notify.h"
#include "platform/ui/alert.h"
#include "platform/ui/text_field.h"
#include "rules/app_group.h"
#include "rules/home_relative_path.h"
#include "tests/app/commands/command_fixture.h"

namespace menuvia::testing {
namespace {

using platform::Value;
namespace ui = platform::ui;

// The message of the alert that asks for a folder's name, so that only that alert meets each
// expectation.
constexpr const char* kNameQuestion = "Please give this directory a name:";

class AddToCommonPathTest : public CommandTest {
  protected:
    void SetUp() override {
        // Registered before any add, so every reload the command posts is counted.
        token_ = platform::NotificationCenter::shared().addObserver(
            "ReloadDataCommonPathTableView", std::nullopt,
            [this](const platform::Notification& notification) {
                // The reload carries no object. The length is read when the notification is
                // posted, for example 2 when it follows a two-folder add that saved both records.
                EXPECT_TRUE(notification.object.empty());
                reloads_.push_back(platform::Defaults::standard().array("arrOfCommonPath").size());
            });
        // Emptied so the expected arrays hold only what the test adds.
        app().commonPathList->clear();
        // No file is touched: a sandbox without grants must not ask for any.
        enterSandbox();
    }
    void TearDown() override {
        platform::NotificationCenter::shared().removeObserver(token_);
        CommandTest::TearDown();
    }

    // Builds the request with the action name and the folders as a file-reference URL list.
    void add(const std::vector<std::string>& folders) {
        Value action;
        action.set("Action", "addToCommonPath");
        action.set("SelectedFilesUrl", fileUrlList(folders, true));
        app().addToCommonPath(action);
    }

    platform::ObserverToken token_ = 0;
    // The length of the stored list at each reload notification.
    std::vector<std::size_t> reloads_;
};

TEST_F(AddToCommonPathTest, EachFolderIsNamedInSelectionOrderAndStoredOnce) {
    const std::string projects = makeFolder("Projects");
    const std::string music = makeFolder("Music");
    // Alerts are answered in selection order. The first gets a typed name and button 1. The second
    // is cancelled, and its folder is still stored, with an empty name.
    user().expectAlert(kNameQuestion).type("Work").press(1);
    user().expectAlert(kNameQuestion).press("Cancel");
    add({projects, music});
    // Paths are stored relative to the home folder.
    const platform::Array expected{commonPathRecord("~/Projects", "Work"),
                                   commonPathRecord("~/Music", "")};
    EXPECT_EQ(*app().commonPathList, expected);
    EXPECT_EQ(platform::Defaults::standard().array("arrOfCommonPath"), expected);
    EXPECT_EQ(platform::Defaults::suite(kGroupSuite).array("arrOfCommonPath"), expected);
    // A single reload covers the whole add and is posted after both records were written, so its
    // length is 2.
    EXPECT_EQ(reloads_, std::vector<std::size_t>{2});
}

TEST_F(AddToCommonPathTest, NameAlertOffersTheHomeRelativePath) {
    struct Case {
        std::string folder;
        std::string stored;
    };
    // The home folder's parent holds other users' folders, and paths there are not under home, so
    // they stay absolute.
    const std::string users = std::filesystem::path(home()).parent_path().string();
    const Case cases[] = {
        {inHome("Projects"), "~/Projects"},
        {home(), "~"},
        {users + "/tester2/x", users + "/tester2/x"},
        {users + "/other/x", users + "/other/x"},
    };
    for (const auto& c : cases) {
        std::filesystem::create_directories(c.folder);
        // All alerts are scripted before the first add. Each checks that the field offers the
        // stored path and has focus, then presses button 0, which keeps that text as the name, so
        // name and path end up equal.
        user().expectAlert(kNameQuestion).then([&c](ui::Prompt& prompt) {
            auto& alert = dynamic_cast<ui::Alert&>(prompt);
            auto* field = alert.accessoryView()->find<ui::TextField>();
            ASSERT_NE(field, nullptr);
            EXPECT_EQ(field->stringValue(), c.stored);
            EXPECT_EQ(alert.window().initialFirstResponder(), field);
            alert.pressButton(0);
        });
    }
    for (const auto& c : cases) {
        add({c.folder});
    }
    ASSERT_EQ(app().commonPathList->size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].folder);
        const auto& record = (*app().commonPathList)[i];
        EXPECT_EQ(record, commonPathRecord(cases[i].stored, cases[i].stored));
        // The stored path must turn back into the folder it came from, for example ~/Projects into
        // Projects under home.
        EXPECT_EQ(absolutePathFromHomeRelative(*record["realPath"].string()), cases[i].folder);
    }
}

TEST_F(AddToCommonPathTest, AddingAFolderTwiceKeepsBothEntries) {
    const std::string projects = makeFolder("Projects");
    // An existing record for the same path is neither replaced nor merged, and the new record is
    // appended after it.
    app().commonPathList->push_back(commonPathRecord("~/Projects", "P"));
    user().expectAlert(kNameQuestion).type("Again").press(1);
    add({projects});
    EXPECT_EQ(*app().commonPathList, (platform::Array{commonPathRecord("~/Projects", "P"),
                                                      commonPathRecord("~/Projects", "Again")}));
}

TEST_F(AddToCommonPathTest, ItemsThatNoLongerExistAreSkipped) {
    const std::string gone = makeFolder("Gone");
    // The list is built while the folder exists, and the folder is removed afterwards. No alert is
    // scripted, so being asked for a name would fail the test.
    const std::string list = fileUrlList({gone}, true);
    std::filesystem::remove(gone);
    Value action;
    action.set("Action", "addToCommonPath");
    action.set("SelectedFilesUrl", list);
    app().addToCommonPath(action);
    EXPECT_TRUE(app().commonPathList->empty());
}

}  // namespace
}  // namespace menuvia::testing
