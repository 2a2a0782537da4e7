// MenuviaPro started by a person in a terminal asks there when it shows an alert, and what the
// person types decides what happens: a modal alert (the confirmation of a direct deletion) and
// a sheet with a suppression box (the tip shown at start).

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/url.h"
#include "tests/app/support/app_processes.h"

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

    ~TerminalProcessTest() override {
        if (child_ > 0) {
            ::kill(child_, SIGKILL);
            ::waitpid(child_, nullptr, 0);
        }
        if (terminal_ >= 0) {
            ::close(terminal_);
        }
    }

    // Starts MenuviaPro on a pseudo-terminal of its own, as a person would from a shell.
    void startInTerminal(const std::vector<std::string>& arguments) {
        const std::string program = menuviaProExecutable();
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const auto& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        child_ = ::forkpty(&terminal_, nullptr, nullptr, nullptr);
        ASSERT_GE(child_, 0);
        if (child_ == 0) {
            ::unsetenv("MENUVIA_USER_AGENT");
            ::execv(program.c_str(), argv.data());
            ::_exit(127);
        }
    }

    // Reads what the program prints until the output holds text or the time is up.
    bool readUntil(const std::string& text) {
        const auto deadline = std::chrono::steady_clock::now() + testing::kProcessTimeout;
        while (output_.find(text) == std::string::npos) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                return false;
            }
            pollfd wanted{terminal_, POLLIN, 0};
            if (::poll(&wanted, 1, static_cast<int>(left.count())) <= 0) {
                continue;
            }
            char buffer[1024];
            const ssize_t count = ::read(terminal_, buffer, sizeof buffer);
            if (count <= 0) {
                return false;
            }
            output_.append(buffer, static_cast<std::size_t>(count));
        }
        return true;
    }

    // Types the lines, each after the program asked for it.
    void type(const std::vector<std::string>& lines) {
        for (const auto& line : lines) {
            ASSERT_TRUE(readUntil("c cancels: ")) << output_;
            output_.clear();
            const std::string typed = line + "\n";
            ASSERT_EQ(::write(terminal_, typed.data(), typed.size()),
                      static_cast<ssize_t>(typed.size()));
        }
    }

    // Ends the program as its terminal's window closing would; its exit status.
    int finish() {
        ::kill(child_, SIGTERM);
        int status = -1;
        ::waitpid(child_, &status, 0);
        child_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    pid_t child_ = -1;
    int terminal_ = -1;
    std::string output_;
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

    ASSERT_TRUE(readUntil("The files you selected will be permanently deleted!")) << output_;
    EXPECT_NE(output_.find("[alert] Warning"), std::string::npos) << output_;
    type({answer.typed});
    if (answer.deleted) {
        EXPECT_TRUE(eventually([&doomed] { return !std::filesystem::exists(doomed); }));
    } else {
        std::this_thread::sleep_for(kSettleTime);
        EXPECT_TRUE(std::filesystem::exists(doomed));
    }
    EXPECT_EQ(finish(), 0) << output_;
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

    ASSERT_TRUE(readUntil("Don't remind me next time")) << output_;
    EXPECT_NE(output_.find("finder extensions in the directory where iCloud is enabled"),
              std::string::npos)
        << output_;
    type(answer.typed);
    const auto pageOpened = [] {
        const auto opened = openedItems();
        return std::find(opened.begin(), opened.end(), kTipPage) != opened.end();
    };
    const auto suppressed = [] { return standardValue(kTipSuppressionKey).boolValue(); };
    if (answer.pageOpened) {
        EXPECT_TRUE(eventually(pageOpened));
    }
    if (answer.suppressed) {
        EXPECT_TRUE(eventually(suppressed));
    }
    std::this_thread::sleep_for(kSettleTime);
    EXPECT_EQ(pageOpened(), answer.pageOpened);
    EXPECT_EQ(suppressed(), answer.suppressed);
    EXPECT_EQ(finish(), 0) << output_;
}

INSTANTIATE_TEST_SUITE_P(Answers, TerminalTipTest,
                         ::testing::Values(TipAnswer{"OkWithTheBoxTicked", {"s", "1"}, true, true},
                                           TipAnswer{"OkAlone", {"1"}, true, false},
                                           TipAnswer{
                                               "CancelWithTheBoxTicked", {"s", "2"}, false, false}),
                         [](const auto& tested) { return std::string(tested.param.name); });

}  // namespace
}  // namespace menuvia
