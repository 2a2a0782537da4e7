// The settings window worked by the commands a person types at the terminal and an answer
// script gives: what the window shows, and each command's effect.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <sstream>
#include <string>
#include <vector>

#include "platform/defaults.h"
#include "platform/runloop.h"
#include "platform/ui/button.h"
#include "platform/ui/script_file_user_agent.h"
#include "platform/ui/tab_view.h"
#include "platform/ui/terminal_user_agent.h"
#include "platform/ui/window.h"
#include "platform/ui/window_commands.h"
#include "tests/settings/settings_window_fixture.h"

namespace menuvia::testing {
namespace {

namespace ui = platform::ui;
using platform::Value;

// Drives the open preferences window through performWindowCommand and checks both the text
// description and the lists the commands change.
class WindowCommands : public SettingsWindowTest {
  protected:
    // The Common Path list starts as A, B and C. The window is loaded, the preferences are opened
    // and the queue is drained, so prefswindow is shown before each test.
    void SetUp() override {
        setStandard("NotNeedRemindForTipAboutPopupMenuvia", true);
        useList(RuleKind::CommonPath, {commonPathRecord("~/a", "A"), commonPathRecord("~/b", "B"),
                                       commonPathRecord("~/c", "C")});
        open();
        app().openPreferences();
        drain();
    }
    ui::Window& window() { return *app().prefswindow; }
    std::string run(const std::string& command) {
        // Returns an empty string when the command worked and a message when it could not be done.
        return ui::performWindowCommand(window(), command);
    }
    std::vector<std::string> commonPathNames() {
        std::vector<std::string> names;
        for (const auto& record : working(RuleKind::CommonPath)) {
            // Assumes every Common Path record has a string displayName.
            names.push_back(*record["displayName"].string());
        }
        return names;
    }
};

TEST_F(WindowCommands, TheWindowInWordsShowsTabsTheTableSwitchesAndButtons) {
    ASSERT_EQ(ui::frontOrdinaryWindow(), &window());
    EXPECT_EQ(run("tab Common Path"), "");
    const std::string text = ui::describeWindow(window());
    // Tabs are numbered from 1 in the description, and the selected tab carries an asterisk.
    EXPECT_NE(text.find("3 Common Path*"), std::string::npos) << text;
    EXPECT_NE(text.find("table, 3 rows"), std::string::npos) << text;
    EXPECT_NE(text.find("  1  * | A | ~/a"), std::string::npos) << text;
    EXPECT_NE(text.find("[Add] [Remove (off)] [Reset]"), std::string::npos) << text;
    EXPECT_NE(text.find("[ ] Show Common Path"), std::string::npos) << text;
}

// Every row has a cell under every column, an empty one and an icon as a mark, each column as
// wide as its widest cell: the separators of all rows stand in the same places.
TEST_F(WindowCommands, TableRowsHaveEveryColumnAndLineUp) {
    EXPECT_EQ(run("tab Create New File"), "");
    const std::string text = ui::describeWindow(window());
    std::istringstream lines(text);
    std::vector<std::string> rows;
    for (std::string line; std::getline(lines, line);) {
        // Row lines begin with two spaces or " >" and have a digit at position 4; all other
        // description lines are skipped.
        const bool rowStart = line.compare(0, 2, "  ") == 0 || line.compare(0, 2, " >") == 0;
        if (line.size() > 5 && rowStart && std::isdigit(static_cast<unsigned char>(line[4])) != 0) {
            rows.push_back(line);
        }
    }
    const int columns = static_cast<int>(table(RuleKind::CreateNewFile).tableColumns().size());
    ASSERT_EQ(rows.size(), working(RuleKind::CreateNewFile).size()) << text;
    // Gives the positions of every " | " separator in a row; equal position lists mean aligned
    // columns.
    const auto separators = [](const std::string& row) {
        std::vector<std::size_t> at;
        for (auto found = row.find(" | "); found != std::string::npos;
             found = row.find(" | ", found + 1)) {
            at.push_back(found);
        }
        return at;
    };
    for (const auto& row : rows) {
        EXPECT_EQ(separators(row).size(), static_cast<std::size_t>(columns - 1)) << row;
        EXPECT_EQ(separators(row), separators(rows.front())) << row << "\n" << rows.front();
    }
    // The last factory record has no extension: its cell is the empty mark, not left out.
    const auto& titles = table(RuleKind::CreateNewFile).tableColumns();
    const auto extension = static_cast<std::size_t>(
        std::find_if(titles.begin(), titles.end(),
                     [](const auto& column) { return column.title == "Extension"; }) -
        titles.begin());
    ASSERT_LT(extension, titles.size());
    const auto at = separators(rows.back());
    // The cell of column k begins 3 characters after separator k-1. For example, with the
    // Extension column at index 2 the cell starts at at[1] + 3, and "- " is the empty mark
    // followed by padding.
    const std::string cell = rows.back().substr(at[extension - 1] + 3, 2);
    EXPECT_EQ(cell, "- ") << rows.back();
}

// The General tab has one update button, and clicking it by title checks for updates.
TEST_F(WindowCommands, TheGeneralTabsUpdateButtonIsOneAndAClickChecks) {
    app().buttonOfCheckUpdater->setHidden(false);  // as the launch does
    EXPECT_EQ(run("tab General"), "");
    const std::string text = ui::describeWindow(window());
    const auto first = text.find("[Check for Updates]");
    ASSERT_NE(first, std::string::npos) << text;
    EXPECT_EQ(text.find("[Check for Updates]", first + 1), std::string::npos) << text;
    // Absorbs the alert that the update check shows, so the click does not wait for a person.
    user().expectAlert();
    EXPECT_EQ(run("click Check for Updates"), "");
    drain();
    // The check records its time under this key, which shows the click reached it.
    EXPECT_TRUE(platform::Defaults::standard().contains("UpdaterLastCheckTime"));
}

TEST_F(WindowCommands, EachCommandActsAsAPersonWould) {
    EXPECT_EQ(run("tab \"Common Path\""), "");
    // The tab named "Common Path" is the third tab, index 2 from zero.
    EXPECT_EQ(controller().tabView->indexOfSelectedTabViewItem(), 2);
    EXPECT_EQ(run("rename 2 Second folder"), "");
    // A move drops the row above the target position as counted before removal. A at 1 dropped
    // above row 3 (C) gives Second folder, A, C.
    EXPECT_EQ(run("move 1 3"), "");
    EXPECT_EQ(commonPathNames(), (std::vector<std::string>{"Second folder", "A", "C"}));
    // Removes the third row, C.
    EXPECT_EQ(run("remove 3"), "");
    EXPECT_EQ(commonPathNames(), (std::vector<std::string>{"Second folder", "A"}));
    EXPECT_EQ(run("switch Show Common Path"), "");
    // Switches are found by their title, and turning this one on stores true under
    // enableCommonPath.
    EXPECT_TRUE(platform::Defaults::standard().boolean("enableCommonPath"));
    EXPECT_EQ(run("tab 1"), "");
    // Toggles the first Create New File row's enable, which starts on in the factory list and
    // becomes 0.
    EXPECT_EQ(run("toggle 1"), "");
    EXPECT_EQ(working(RuleKind::CreateNewFile)[0]["enable"], Value(0));
    // A column name after the row picks which check box to toggle.
    EXPECT_EQ(run("toggle 2 EnableMainMenu"), "");
    EXPECT_EQ(working(RuleKind::CreateNewFile)[1]["enableMainMenu"], Value(1));
}

TEST_F(WindowCommands, CommandsThatCannotBeDoneSayWhy) {
    run("tab Common Path");
    // Each command names a missing tab, switch or button, a row out of range, lacks an argument,
    // or is unknown. Each must return a message and leave the list as it was.
    for (const char* command : {"tab Nowhere", "switch Nothing", "click Nothing", "remove 9",
                                "rename 0 x", "move 1 9", "toggle 1", "select", "dance"}) {
        EXPECT_NE(run(command), "") << command;
    }
    EXPECT_EQ(commonPathNames(), (std::vector<std::string>{"A", "B", "C"}));
}

TEST_F(WindowCommands, AnAnswerScriptWorksTheWindowBetweenPrompts) {
    const std::string projects = makeFolder("Projects");
    ui::ScriptedUserAgent script;
    std::string error;
    // The window line runs when the window prompts, the panel line answers the open panel that add
    // shows, and the titled window line then renames new row 4 and moves it to the top. Text after
    // # is a comment.
    ASSERT_TRUE(
        ui::parseAnswerScript("window -> tab \"Common Path\"; add\n"
                              "panel open -> choose " +
                                  projects +
                                  "\n"
                                  "window \"" +
                                  window().title() + "\" -> rename 4 \"Work\"; move 4 1 # done\n",
                              user(), &error))
        << error;
    // Ordering the window out and back to the front makes it prompt the script.
    window().orderOut();
    window().makeKeyAndOrderFront();
    drain();
    EXPECT_EQ(commonPathNames(), (std::vector<std::string>{"Work", "A", "B", "C"}));
    // The chosen folder is stored with the home folder written as ~.
    EXPECT_EQ(working(RuleKind::CommonPath)[0]["realPath"], Value("~/Projects"));
}

TEST_F(WindowCommands, APersonAtTheTerminalSeesTheWindowAndTypesCommands) {
    // The terminal is read on a thread of its own: this test runs on the real clock.
    platform::setClock(nullptr);
    int input[2];
    // The test writes commands into input[1], and the terminal agent reads them from input[0].
    ASSERT_EQ(::pipe(input), 0);
    std::ostringstream out;
    const auto terminal = ui::TerminalUserAgent::create(input[0], out);
    {
        // The terminal agent is the user for this block only; bringing the window to the front
        // makes it print the window.
        const ui::ScopedUserAgent atTheTerminal(terminal);
        window().orderOut();
        window().makeKeyAndOrderFront();
        EXPECT_NE(out.str().find("[window] " + window().title()), std::string::npos) << out.str();
        const std::string typed = "tab Common Path\nrename 1 Work\nmove 1 4\nshow\n";
        ASSERT_EQ(::write(input[1], typed.data(), typed.size()),
                  static_cast<ssize_t>(typed.size()));
        ::close(input[1]);
        // Waits up to 10 seconds for "rename 1 Work" and "move 1 4" (dropping below the last of
        // three rows) to have run.
        platform::RunLoop::main().runUntil([this] { return commonPathNames().back() == "Work"; },
                                           platform::Seconds(10));
    }
    // The read end stays open: the agent's reading thread may still be at its end of input.
    EXPECT_EQ(commonPathNames(), (std::vector<std::string>{"B", "C", "Work"}));
    EXPECT_NE(out.str().find("3 Common Path*"), std::string::npos) << out.str();
    // The agent prints its command help as well as the window.
    EXPECT_NE(out.str().find("window commands (quit ends the program):"), std::string::npos);
}

TEST_F(WindowCommands, MalformedWindowLinesAreRefused) {
    ui::ScriptedUserAgent script;
    for (const char* line :
         {"window tab 1", "window ->", "window -> tab \"x", "window a b -> add"}) {
        std::string error;
        EXPECT_FALSE(ui::parseAnswerScript(line, script, &error)) << line;
        EXPECT_FALSE(error.empty());
    }
    // Refused lines leave the scripted agent with no pending expectations.
    EXPECT_TRUE(script.satisfied());
}

}  // namespace
}  // namespace menuvia::testing
