// MenuviaPro started by a person in a terminal asks there when a command raises an alert.

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "tests/app/support/app_processes.h"

namespace menuvia {
namespace {

// Reads from fd until the output holds text or the time is up.
bool readUntil(int fd, std::string& output, const std::string& text) {
    const auto deadline = std::chrono::steady_clock::now() + testing::kProcessTimeout;
    while (output.find(text) == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd wanted{fd, POLLIN, 0};
        if (left.count() <= 0) {
            return false;
        }
        if (::poll(&wanted, 1, static_cast<int>(left.count())) <= 0) {
            continue;
        }
        char buffer[1024];
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count <= 0) {
            return false;
        }
        output.append(buffer, static_cast<std::size_t>(count));
    }
    return true;
}

using TerminalProcessTest = testing::AppProcessTest;

TEST_F(TerminalProcessTest, AnAlertIsAskedInTheTerminalItWasStartedFrom) {
    const auto file = session_.writeFile(
        "tabby.plist",
        "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>Action</key>"
        "<string>openInTabby</string><key>Path</key><string>/</string></dict></plist>");
    setStandardValue("MenuviaServiceProInstalled", true);
    setStandardValue("NotNeedRemindForTipAboutPopupMenuvia", true);
    const std::string program = menuviaProExecutable();
    int terminal = -1;
    const pid_t child = ::forkpty(&terminal, nullptr, nullptr, nullptr);
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::unsetenv("MENUVIA_USER_AGENT");
        ::execl(program.c_str(), program.c_str(), file.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    std::string output;
    EXPECT_TRUE(readUntil(terminal, output, "c cancels: ")) << output;
    EXPECT_NE(output.find("[alert] Warm reminder"), std::string::npos) << output;
    EXPECT_NE(output.find("Tabby requires AppleScript to be installed for normal use."),
              std::string::npos)
        << output;
    ASSERT_EQ(::write(terminal, "2\n", 2), 2);
    EXPECT_TRUE(waitForLog("MenuviaPro", "listening for requests", child));
    ::kill(child, SIGTERM);
    int status = -1;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
    ::close(terminal);
}

}  // namespace
}  // namespace menuvia
