// A tool whose Task is gone belongs to the session that started it: the end of the session ends
// it and collects it, while a tool whose Task is still held stays its owner's business.

#include <signal.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/log.h"
#include "platform/session.h"
#include "platform/task.h"
#include "tests/support/temp_session.h"

namespace {

using platform::Task;

constexpr const char* kProbe = MENUVIA_TASK_PROBE;

// Whether pid is still a child of this process that nobody has collected; looks without
// collecting it.
bool stillOurs(pid_t pid) {
    siginfo_t info{};
    return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0;
}

bool waitForFile(const std::filesystem::path& file) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!std::filesystem::exists(file)) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

pid_t launchAndLetGo(const std::vector<std::string>& arguments) {
    const auto task = Task::launch(kProbe, arguments);
    EXPECT_TRUE(task->launched());
    return task->processIdentifier();
}

class SessionEnd : public menuvia::testing::SessionTest {};

struct LetGoCase {
    const char* name;
    bool ignoresTermination;
    bool killed;  // the log says the session's end had to kill
};

void PrintTo(const LetGoCase& c, std::ostream* out) {
    *out << c.name;
}

class ToolLetGo : public SessionEnd, public ::testing::WithParamInterface<LetGoCase> {};

TEST_P(ToolLetGo, EndsAndIsCollectedWithItsSession) {
    const auto& c = GetParam();
    const auto ready = session_.root() / "ready";
    std::vector<std::string> arguments = {"sleep"};
    if (c.ignoresTermination) {
        arguments = {"stubborn", ready.string()};
    }
    const pid_t pid = launchAndLetGo(arguments);
    ASSERT_GT(pid, 0);
    if (c.ignoresTermination) {
        ASSERT_TRUE(waitForFile(ready));
    }
    ASSERT_TRUE(stillOurs(pid));

    platform::log::Capture capture;
    platform::resetSession();

    EXPECT_FALSE(stillOurs(pid));
    EXPECT_EQ(errno, ECHILD);
    EXPECT_EQ(capture.contains("killed"), c.killed);
}

INSTANTIATE_TEST_SUITE_P(Tools, ToolLetGo,
                         ::testing::Values(LetGoCase{"EndsOnRequest", false, false},
                                           LetGoCase{"IgnoresTheRequest", true, true}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(SessionEnd, LeavesAToolItsOwnerStillHolds) {
    auto task = Task::launch(kProbe, {"sleep"});
    ASSERT_TRUE(task->launched());
    platform::resetSession();
    EXPECT_TRUE(task->isRunning());
    task->terminate();
    EXPECT_EQ(task->waitUntilExit().signal, SIGTERM);
}

}  // namespace
