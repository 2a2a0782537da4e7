/*
 * Tests running outside tools through runTask, Task and runTasksSideBySide, using the probe
 * program, whose first argument picks what it does. The tests check that arguments reach the tool
 * one by one without shell expansion. They check that exit status and signal are reported, and
 * that output, error and input each carry a megabyte or more without blocking. They also cover the
 * working folder, clear launch errors for tools that are missing or cannot run, and a Task ending
 * and collecting its child even when it is dropped.
 */
#include <signal.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <string>
#include <thread>
#include <vector>

#include "platform/log.h"
#include "platform/runloop.h"
#include "platform/task.h"
#include "tests/support/temp_session.h"

namespace {

using platform::runTask;
using platform::Task;
using platform::TaskOptions;

constexpr const char* kProbe = MENUVIA_TASK_PROBE;

// Output is captured only when asked for, so every test that reads standardOutput starts from
// these options.
TaskOptions capturing() {
    TaskOptions options;
    options.captureOutput = true;
    return options;
}

// Each probe argument ends with a NUL, so text after the last NUL is dropped and an empty argument
// gives an empty part: "a\0\0" gives {"a", ""}.
std::vector<std::string> splitAtNul(const std::string& text) {
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    for (auto end = text.find('\0'); end != std::string::npos; end = text.find('\0', start)) {
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

class ArgumentsArriveUnchanged : public ::testing::TestWithParam<std::vector<std::string>> {};

TEST_P(ArgumentsArriveUnchanged, AsOneArgumentEach) {
    std::vector<std::string> arguments = {"args"};
    // The probe's mode comes first, and the parameters follow unchanged.
    arguments.insert(arguments.end(), GetParam().begin(), GetParam().end());
    const auto result = runTask(kProbe, arguments, capturing());
    ASSERT_TRUE(result.succeeded()) << result.launchError;
    EXPECT_EQ(splitAtNul(result.standardOutput), GetParam());
}

// The vectors hold quotes, shell operators, variables, control characters, empty strings,
// option-like words and non-ASCII bytes; each must arrive as one untouched argument, which a shell
// would split or expand.
INSTANTIATE_TEST_SUITE_P(
    Vectors, ArgumentsArriveUnchanged,
    ::testing::Values(std::vector<std::string>{},
                      std::vector<std::string>{"/Users/tester/My Folder/a file.txt"},
                      std::vector<std::string>{"it's", "\"quoted\"", "'single'", "`tick`"},
                      std::vector<std::string>{"$HOME", "$(id)", "${PATH}", "%@"},
                      std::vector<std::string>{"line\nbreak", "tab\there", "\r"},
                      std::vector<std::string>{"", "empty before"},
                      std::vector<std::string>{"|", ";", "&&", "*", "?", "~", "> out", "<"},
                      std::vector<std::string>{"-n", "--", "--help"},
                      std::vector<std::string>{"\xC3\xBCn\xC3\xAF", "\xE4\xB8\xAD\xE6\x96\x87"},
                      std::vector<std::string>{"back\\slash", "a b\\ c"}),
    [](const auto& test) { return "vector" + std::to_string(test.index); });

class ExitStatus : public ::testing::TestWithParam<int> {};

TEST_P(ExitStatus, IsReported) {
    const auto result = runTask(kProbe, {"exit", std::to_string(GetParam())});
    EXPECT_TRUE(result.launched);
    EXPECT_EQ(result.exitStatus, GetParam());
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.succeeded(), GetParam() == 0);
}

// 255 is the largest exit status a process can report.
INSTANTIATE_TEST_SUITE_P(Codes, ExitStatus, ::testing::Values(0, 1, 2, 42, 255));

TEST(TaskEnd, SignalIsReported) {
    const auto result = runTask(kProbe, {"die"});
    EXPECT_TRUE(result.launched);
    EXPECT_EQ(result.signal, SIGTERM);
    // A killed tool reports its signal with exitStatus -1, so succeeded() is false.
    EXPECT_EQ(result.exitStatus, -1);
    EXPECT_FALSE(result.succeeded());
}

TEST(TaskStreams, OutputAndErrorAreCapturedApart) {
    // Far more than a pipe holds, so the tool blocks unless both are read while it runs.
    constexpr std::size_t kBytes = 1 << 20;
    const auto result = runTask(kProbe, {"streams", std::to_string(kBytes)}, capturing());
    ASSERT_TRUE(result.succeeded());
    EXPECT_EQ(result.standardOutput, std::string(kBytes, 'o'));
    EXPECT_EQ(result.standardError, std::string(kBytes, 'e'));
}

TEST(TaskStreams, InputIsDelivered) {
    auto options = capturing();
    std::string input = "first line\nsecond $line\n";
    // More than 1 MiB of input has to be written while the output is being read, or the echo would
    // fill both pipes and stall.
    input += std::string(1 << 20, 'x');
    options.standardInput = input;
    const auto result = runTask(kProbe, {"echo"}, options);
    ASSERT_TRUE(result.succeeded());
    EXPECT_EQ(result.standardOutput, input);
}

TEST(TaskStreams, WithoutInputTheToolReadsNothing) {
    // With no standardInput the tool gets end of input at once rather than waiting, so echo writes
    // nothing.
    const auto result = runTask(kProbe, {"echo"}, capturing());
    ASSERT_TRUE(result.succeeded());
    EXPECT_EQ(result.standardOutput, "");
}

TEST(TaskStreams, InputTheToolDoesNotReadIsDropped) {
    auto options = capturing();
    // The probe exits without reading; its 1 MiB of input must not block runTask or hide the
    // status 3.
    options.standardInput = std::string(1 << 20, 'x');
    const auto result = runTask(kProbe, {"exit", "3"}, options);
    EXPECT_EQ(result.exitStatus, 3);
}

TEST(TaskStreams, AGrandchildHoldingTheOutputDoesNotHoldTheWait) {
    const auto result = runTask(kProbe, {"linger"}, capturing());
    ASSERT_TRUE(result.succeeded());
    // The probe's whole output is its child's process id.
    const pid_t grandchild = std::stoi(result.standardOutput);
    // The wait returned while the grandchild still runs with the pipe open.
    EXPECT_EQ(::kill(grandchild, 0), 0);
    ::kill(grandchild, SIGKILL);
}

TEST(TaskFolder, StartsInTheChosenFolder) {
    menuvia::testing::TempSession session;
    auto options = capturing();
    options.currentDirectory = session.home();
    const auto result = runTask(kProbe, {"cwd"}, options);
    ASSERT_TRUE(result.succeeded());
    EXPECT_EQ(std::filesystem::path(result.standardOutput), session.home());
}

TEST(TaskFolder, MissingFolderFailsTheLaunch) {
    auto options = capturing();
    // A missing working folder counts as a launch failure, not as an exit of the tool.
    options.currentDirectory = "/nonexistent/menuvia/folder";
    const auto result = runTask(kProbe, {"cwd"}, options);
    EXPECT_FALSE(result.launched);
    EXPECT_FALSE(result.launchError.empty());
}

TEST(MissingTool, FailsWithAClearError) {
    menuvia::testing::TempSession session;
    // Written without execute permission, for the not-executable case.
    const auto notExecutable = session.writeFile("script.sh", "#!/bin/sh\n");
    struct Case {
        std::string path;
        std::string cause;
    };
    // Each launch error must contain both the path and the cause words, and the path must also
    // appear in the log.
    const Case cases[] = {
        {"/nonexistent/menuvia/tool", "no such tool"},
        {session.home().string(), "folder"},
        {notExecutable.string(), "not executable"},
    };
    for (const auto& c : cases) {
        platform::log::Capture capture;
        const auto result = runTask(c.path, {"argument"}, capturing());
        EXPECT_FALSE(result.launched) << c.path;
        EXPECT_FALSE(result.succeeded());
        EXPECT_EQ(result.exitStatus, -1);
        EXPECT_NE(result.launchError.find(c.path), std::string::npos) << result.launchError;
        EXPECT_NE(result.launchError.find(c.cause), std::string::npos) << result.launchError;
        EXPECT_TRUE(capture.contains(c.path));
    }
}

TEST(MissingTool, TaskObjectReportsIt) {
    // A failed launch still returns a Task object, and every query on it answers as for a process
    // that never ran.
    auto task = Task::launch("/nonexistent/menuvia/tool", {});
    EXPECT_FALSE(task->launched());
    EXPECT_EQ(task->processIdentifier(), 0);
    EXPECT_FALSE(task->isRunning());
    EXPECT_FALSE(task->waitUntilExit().launched);
    task->terminate();  // nothing to end
}

TEST(RunningTask, CanBeEndedAndWaitedFor) {
    auto task = Task::launch(kProbe, {"sleep"});
    ASSERT_TRUE(task->launched());
    EXPECT_GT(task->processIdentifier(), 0);
    EXPECT_TRUE(task->isRunning());
    // After terminate, waitUntilExit reports the SIGTERM that ended the sleeping probe.
    task->terminate();
    const auto& result = task->waitUntilExit();
    EXPECT_EQ(result.signal, SIGTERM);
    EXPECT_FALSE(task->isRunning());
}

TEST(RunningTask, NotWaitedForIsCollectedAnyway) {
    pid_t pid = 0;
    {
        // The Task is destroyed at the closing brace without any wait call.
        auto task = Task::launch(kProbe, {"exit", "0"});
        ASSERT_TRUE(task->launched());
        pid = task->processIdentifier();
    }
    // Looks without collecting: until the task's own collector has taken the child, it is
    // running or waiting to be collected; afterwards it is no longer a child of this process.
    int outcome = 0;
    // Up to 1000 tries 10 ms apart, about ten seconds; WNOWAIT keeps this check from reaping the
    // child itself.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        siginfo_t info{};
        outcome = ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT);
        if (outcome < 0) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // ECHILD means the child was already collected elsewhere, not left running or waiting.
    EXPECT_EQ(outcome, -1);
    EXPECT_EQ(errno, ECHILD);
}

// Results come back in the order asked, each with its own outcome; after a failure nothing more
// is started, so more runs than processors leave the last ones out.
TEST(SideBySide, ReportsInOrderAndStartsNothingAfterAFailure) {
    const auto results =
        platform::runTasksSideBySide({{kProbe, {"exit", "0"}}, {kProbe, {"exit", "7"}}});
    ASSERT_EQ(results.size(), 2U);
    EXPECT_TRUE(results[0].succeeded());
    EXPECT_EQ(results[1].exitStatus, 7);

    // With the failure first and many+1 requests, the runs exceed the processors by at least two,
    // so the last request must be among those left out.
    const std::size_t many = platform::processorCount() + 2;
    std::vector<platform::TaskRequest> requests{{kProbe, {"exit", "3"}}};
    // resize keeps the failing first request and fills up to many+1 entries with successful ones.
    requests.resize(many + 1, {kProbe, {"exit", "0"}});
    const auto stopped = platform::runTasksSideBySide(requests);
    ASSERT_EQ(stopped.size(), requests.size());
    EXPECT_EQ(stopped[0].exitStatus, 3);
    EXPECT_FALSE(stopped.back().launched);
    // A run left out still gets a result, with launched false and "not started" as its error; an
    // empty request list gives an empty result.
    EXPECT_EQ(stopped.back().launchError, "not started");
    EXPECT_TRUE(platform::runTasksSideBySide({}).empty());
}

}  // namespace
