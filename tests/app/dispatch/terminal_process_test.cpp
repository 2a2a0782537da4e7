// MenuviaPro started by a person in a terminal asks there when it shows an alert, and what the
// person types decides what happens: a modal alert (the confirmation of a direct deletion) and
// a sheet with a suppression box (the tip shown at start).

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/url.h"
#include "tests/app/support/app_processes.h"
#include "tests/app/support/pseudo_terminal.h"

namespace menuvia {
namespace {

using testing::eventually;

constexpr const char* kTipPage = "https://www.orvane.cn/menuvia/open-menu-separately";
constexpr const char* kTipSuppressionKey = "NotNeedRemindForTipAboutPopupMenuvia";
// Long enough for an answer that was going to change something to have changed it.
constexpr std::chrono::milliseconds kSettleTime{500};

class TerminalProcessTest : public testing::AppProcessTest {
  protected:
    void SetUp() override {
        setStandardValue("MenuviaServiceProInstalled", true);
        grantRoot();
    }

    // Starts MenuviaPro on a pseudo-terminal of its own, as a person would from a shell.
    void startInTerminal(const std::vector<std::string>& arguments) {
        terminal_ = std::make_unique<testing::PseudoTerminal>(menuviaProExecutable(), arguments);
        ASSERT_TRUE(terminal_->started());
    }

    // Reads what the program prints until the output holds text or the time is up.
    bool readUntil(const std::string& text) {
        return terminal_->readUntil(text, testing::kProcessTimeout);
    }

    // Types the lines, each after the program asked for it.
    void type(const std::vector<std::string>& lines) {
        for (const auto& line : lines) {
            ASSERT_TRUE(readUntil("c cancels: ")) << output();
            terminal_->clear();
            ASSERT_TRUE(terminal_->type(line));
        }
    }

    // Ends the program as its terminal's window closing would; its exit status.
    int finish() { return terminal_->finish(); }

    const std::string& output() const { return terminal_->output(); }

    std::unique_ptr<testing::PseudoTerminal> terminal_;
};

struct DeletionAnswer {
    const char* name;
    const char* typed;
    bool deleted;
};

void PrintTo(const DeletionAnswer& answer, std::ostream* out) {
    *out << answer.name;
}

class TerminalDeletionTest : public TerminalProcessTest,
                             public ::testing::WithParamInterface<DeletionAnswer> {};

TEST_P(TerminalDeletionTest, TheTypedButtonOfTheModalAlertDecides) {
    const DeletionAnswer& answer = GetParam();
    const std::string doomed = session_.writeFile("Work/doomed file.txt", "x").string();
    const auto action = session_.writeFile(
        "delete.plist",
        "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>Action</key>"
        "<string>deleteDirectlySelectedFiles</string><key>SelectedFilesUrl</key><string>" +
            platform::Url::fileUrl(doomed).string() + "</string></dict></plist>");
    startInTerminal({action.string()});

    ASSERT_TRUE(readUntil("The files you selected will be permanently deleted!")) << output();
    EXPECT_NE(output().find("[alert] Warning"), std::string::npos) << output();
    type({answer.typed});
    if (answer.deleted) {
        EXPECT_TRUE(eventually([&doomed] { return !std::filesystem::exists(doomed); }));
    } else {
        std::this_thread::sleep_for(kSettleTime);
        EXPECT_TRUE(std::filesystem::exists(doomed));
    }
    EXPECT_EQ(finish(), 0) << output();
}

INSTANTIATE_TEST_SUITE_P(Answers, TerminalDeletionTest,
                         ::testing::Values(DeletionAnswer{"OK", "1", true},
                                           DeletionAnswer{"Return", "", true},
                                           DeletionAnswer{"Cancel", "2", false},
                                           DeletionAnswer{"Dismissed", "c", false}),
                         [](const auto& tested) { return std::string(tested.param.name); });

struct TipAnswer {
    const char* name;
    std::vector<std::string> typed;
    bool pageOpened;
    bool suppressed;
};

void PrintTo(const TipAnswer& answer, std::ostream* out) {
    *out << answer.name;
}

class TerminalTipTest : public TerminalProcessTest,
                        public ::testing::WithParamInterface<TipAnswer> {};

TEST_P(TerminalTipTest, TheTypedButtonAndBoxOfTheSheetDecide) {
    const TipAnswer& answer = GetParam();
    startInTerminal({});

    ASSERT_TRUE(readUntil("Don't remind me next time")) << output();
    EXPECT_NE(output().find("finder extensions in the directory where iCloud is enabled"),
              std::string::npos)
        << output();
    type(answer.typed);
    const auto pageOpened = [] {
        const auto opened = openedItems();
        return std::find(opened.begin(), opened.end(), kTipPage) != opened.end();
    };
    const auto suppressed = [] { return standardValue(kTipSuppressionKey).boolValue(); };
    // The settings window is printed again once the sheet's completion has run.
    ASSERT_TRUE(readUntil("[window]")) << output();
    EXPECT_EQ(pageOpened(), answer.pageOpened);
    EXPECT_EQ(suppressed(), answer.suppressed);
    EXPECT_EQ(finish(), 0) << output();
}

INSTANTIATE_TEST_SUITE_P(Answers, TerminalTipTest,
                         ::testing::Values(TipAnswer{"OkWithTheBoxTicked", {"s", "1"}, true, true},
                                           TipAnswer{"OkAlone", {"1"}, true, false},
                                           TipAnswer{
                                               "CancelWithTheBoxTicked", {"s", "2"}, false, false}),
                         [](const auto& tested) { return std::string(tested.param.name); });

// The person leaves by typing quit, or by ending the terminal's input, while a prompt waits: it
// is cancelled and the program ends by itself, as it does on Ctrl-C (the service told to go).
class TerminalLeavingTest : public TerminalProcessTest,
                            public ::testing::WithParamInterface<const char*> {};

TEST_P(TerminalLeavingTest, TheProgramEndsAndSaysSo) {
    const bool typesQuit = std::string(GetParam()) == "quit";
    startInTerminal({});
    ASSERT_TRUE(readUntil("type quit, or press Ctrl-C, to end the program")) << output();
    ASSERT_TRUE(readUntil("Don't remind me next time")) << output();
    ASSERT_TRUE(readUntil("c cancels: ")) << output();
    ASSERT_TRUE(typesQuit ? terminal_->type("quit") : terminal_->endInput());
    EXPECT_EQ(terminal_->waitForExit(testing::kProcessTimeout), 0) << output();
    EXPECT_NE(output().find("(quitting) cancelled: alert"), std::string::npos) << output();
    EXPECT_FALSE(standardValue(kTipSuppressionKey).boolValue());
    EXPECT_TRUE(eventually([] { return runningPids(testing::kServiceIdentifier).empty(); }));
}

INSTANTIATE_TEST_SUITE_P(Ways, TerminalLeavingTest, ::testing::Values("quit", "end-of-input"),
                         [](const auto& tested) {
                             return std::string(tested.param) == "quit" ? std::string("Quit")
                                                                        : std::string("CtrlD");
                         });

}  // namespace
}  // namespace menuvia
