// MenuviaPro's life across processes: the first start launches MenuviaService, quitting ends it,
// and the machine's going to sleep relaunches MenuviaPro while MenuviaService keeps running.

#include <gtest/gtest.h>

#include <signal.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/desktop.h"
#include "tests/app/support/app_processes.h"

namespace menuvia {
namespace {

using testing::eventually;
using testing::kProcessTimeout;
using testing::kServiceIdentifier;

constexpr std::chrono::milliseconds kSettleTime{500};

class LifeCycleProcessTest : public testing::AppProcessTest {};

TEST_F(LifeCycleProcessTest, TheFirstStartLaunchesTheServicesProgramAndQuittingEndsIt) {
    auto application = startMenuviaPro();
    ASSERT_NE(waitUntilListening(), 0);
    const int service = waitForOneService();
    ASSERT_NE(service, 0);
    EXPECT_TRUE(eventually([] { return standardValue("MenuviaServiceProInstalled").boolValue(); }));
    ASSERT_TRUE(waitForLog("MenuviaService", "running", service));
    const auto popUpFlag = standardValue("willPopupMenu");
    EXPECT_TRUE(popUpFlag.isBool() && !popUpFlag.boolValue()) << popUpFlag.describe();

    ::kill(application->pid(), SIGTERM);
    application->finish(kProcessTimeout);
    EXPECT_EQ(application->exitStatus(), 0);
    EXPECT_TRUE(eventually([service] { return !processAlive(service); }));
    EXPECT_TRUE(findLog("MenuviaService", "told to exit", service).has_value());

    // Later starts leave the services program to the settings window. The start's work ends
    // before the program quits from its (empty) answer script; a services program it launched
    // would be a running application from then on and would say it runs before it ended.
    ASSERT_TRUE(eventually([] { return runningPids(kServiceIdentifier).empty(); }));
    setStandardValue("NotNeedRemindForTipAboutPopupMenuvia", true);
    const auto answers = session_.writeFile("answers.txt", "# nothing is asked\n").string();
    auto again = startMenuviaPro({"--answers", answers, "--quit-when-done"});
    again->finish(kProcessTimeout);
    EXPECT_EQ(again->exitStatus(), 0);
    EXPECT_TRUE(findLog("MenuviaPro", "listening for requests", again->pid()).has_value());
    EXPECT_TRUE(runningPids(kServiceIdentifier).empty());
    for (const auto& line : logLines()) {
        EXPECT_FALSE(line.program == "MenuviaService" && line.pid != service) << line.message;
    }
}

TEST_F(LifeCycleProcessTest, SleepRelaunchesTheApplicationAndLeavesTheServicesProgramRunning) {
    auto application = startMenuviaPro();
    const int old = waitUntilListening();
    ASSERT_NE(old, 0);
    const int service = waitForOneService();
    ASSERT_NE(service, 0);

    platform::desktop::postWillSleep(old);
    application->finish(kProcessTimeout);
    EXPECT_EQ(application->exitStatus(), 0);

    // The new instance found the mark on disk: it says so only when the mark was set.
    std::optional<testing::LogLine> relaunched;
    ASSERT_TRUE(eventually([&] {
        relaunched = findLog("MenuviaPro", "relaunched after sleep");
        return relaunched.has_value();
    }));
    const int fresh = relaunched->pid;
    EXPECT_NE(fresh, old);
    EXPECT_EQ(waitUntilListening(fresh), fresh);
    EXPECT_TRUE(eventually([] { return standardValue("restartBySleepNotification").isNull(); }));

    std::this_thread::sleep_for(kSettleTime);
    EXPECT_TRUE(processAlive(fresh));
    EXPECT_TRUE(processAlive(service)) << "the services program was not told to exit";
    EXPECT_FALSE(findLog("MenuviaService", "told to exit").has_value());
    EXPECT_FALSE(findLog("MenuviaPro", "preferences window shown", fresh).has_value());
    EXPECT_EQ(runningPids(kServiceIdentifier), std::vector<int>{service});
}

}  // namespace
}  // namespace menuvia
