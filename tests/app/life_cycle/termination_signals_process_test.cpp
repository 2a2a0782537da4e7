// Both programs end cleanly when they are asked to stop from outside, as by Control-C in a
// terminal (SIGINT) or by the session ending (SIGTERM): the run loop ends, MenuviaPro goes
// through its normal termination and tells the services program to exit, and the exit status
// is 0.

#include <gtest/gtest.h>

#include <signal.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "tests/app/support/app_processes.h"

namespace menuvia {
namespace {

using testing::eventually;
using testing::kProcessTimeout;

struct SignalCase {
    const char* program;
    int signal;
};

void PrintTo(const SignalCase& c, std::ostream* out) {
    *out << c.program << " " << c.signal;
}

class TerminationSignalTest : public testing::AppProcessTest,
                              public ::testing::WithParamInterface<SignalCase> {
  protected:
    static std::string serviceExecutable() {
        return bundlePath() +
               "/Contents/PlugIns/MenuviaService.service/Contents/MacOS/MenuviaService";
    }

    // Starts the program and waits until its main run loop runs; its pid, or 0.
    int startAndWait(const std::string& program) {
        if (program == "MenuviaPro") {
            child_ = startMenuviaPro();
            return waitUntilListening(child_->pid());
        }
        child_ = std::make_unique<testing::ChildProcess>(serviceExecutable(),
                                                         std::vector<std::string>{});
        return waitForLog(program, "running", child_->pid()) ? child_->pid() : 0;
    }

    std::unique_ptr<testing::ChildProcess> child_;
};

TEST_P(TerminationSignalTest, EndsCleanlyThroughItsRunLoop) {
    const SignalCase& c = GetParam();
    const int pid = startAndWait(c.program);
    ASSERT_NE(pid, 0);
    int service = 0;
    if (std::string(c.program) == "MenuviaPro") {
        // Its first start launches the services program, which its termination must end.
        service = waitForOneService();
        ASSERT_NE(service, 0);
        ASSERT_TRUE(waitForLog("MenuviaService", "running", service));
    }

    ASSERT_EQ(::kill(pid, c.signal), 0);
    child_->finish(kProcessTimeout);
    EXPECT_EQ(child_->exitStatus(), 0);
    EXPECT_TRUE(findLog(c.program, "received signal " + std::to_string(c.signal), pid).has_value());
    if (service != 0) {
        EXPECT_TRUE(waitForLog("MenuviaService", "told to exit", service));
        EXPECT_TRUE(eventually([service] { return !processAlive(service); }));
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, TerminationSignalTest,
                         ::testing::Values(SignalCase{"MenuviaPro", SIGTERM},
                                           SignalCase{"MenuviaPro", SIGINT},
                                           SignalCase{"MenuviaService", SIGTERM},
                                           SignalCase{"MenuviaService", SIGINT}),
                         [](const auto& tested) {
                             return std::string(tested.param.program) +
                                    (tested.param.signal == SIGINT ? "Interrupted" : "Terminated");
                         });

}  // namespace
}  // namespace menuvia
