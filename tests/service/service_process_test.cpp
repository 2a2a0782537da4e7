// MenuviaService as a program: its ports, its one instance, its ends ("ExitService", a signal,
// the death of MenuviaPro) and requests it cannot serve, each in a fresh session with a private
// session bus.

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/desktop.h"
#include "platform/notify.h"
#include "platform/pasteboard.h"
#include "platform/services.h"
#include "platform/sim/desktop/pasteboard_store.h"
#include "platform/sim/desktop/state_store.h"
#include "platform/sim/system/services_messages.h"
#include "platform/sim/system/system_state.h"
#include "platform/workspace.h"
#include "tests/app/support/app_processes.h"
#include "tests/platform/qrcode/png_pixels.h"
#include "tests/support/environment_setting.h"
#if MENUVIA_QR_READER
#include "tests/platform/qrcode/qr_reader.h"
#endif

namespace menuvia {
namespace {

using testing::ChildProcess;
using testing::eventually;
using testing::kProcessTimeout;
using testing::kServiceIdentifier;

// Both delivery flags together make a posted name reach the program at once, whatever session it
// runs in. The exit test posts its decoy names and the real one this way.
constexpr unsigned kToEveryone = platform::DeliverImmediately | platform::PostToAllSessions;

// child_ keeps the directly started program reachable after startService, so a test can wait for
// it, read its exit status or leave it as an unreaped zombie.
class ServiceProcessTest : public testing::AppProcessTest {
  protected:
    // Both plug-in names live under the main bundle's PlugIns folder. The default name is the one
    // the executable path is built from.
    static std::string serviceBundle(const char* name = "MenuviaService.service") {
        return bundlePath() + "/Contents/PlugIns/" + name;
    }
    // Running this path starts the program directly, without going through a Workspace launch.
    static std::string serviceExecutable() {
        return serviceBundle() + "/Contents/MacOS/MenuviaService";
    }

    // Starts the program directly and waits until it runs; its pid, or 0.
    int startService() {
        // Assigning child_ releases any ChildProcess the fixture held before.
        child_ = std::make_unique<ChildProcess>(serviceExecutable(), std::vector<std::string>{});
        // The "running" line with this pid is the only sign of readiness. If it never comes, the
        // caller gets 0 and the child stays in child_.
        return waitForLog("MenuviaService", "running", child_->pid()) ? child_->pid() : 0;
    }

    // Only lines from this program with this exact pid count, so other processes and earlier
    // instances cannot disturb the before-and-after comparison of the request test.
    std::size_t serviceLogLines(int pid) const {
        std::size_t count = 0;
        for (const auto& line : logLines()) {
            count += line.program == "MenuviaService" && line.pid == pid ? 1 : 0;
        }
        return count;
    }

    // A request as the Services post it; board names the pasteboard (none when nullptr).
    static platform::Value request(const char* port, const char* message,
                                   const std::string* board) {
        using namespace platform::sim::services;
        // The request carries the session name, port, message, an optional pasteboard name, the
        // fixed request id "r" and the pid to reply to.
        platform::Value info;
        info.set(kSessionKey, sessionName());
        info.set(kPortKey, port);
        info.set(kMessageKey, message);
        // A null board leaves the key out altogether. This differs from an empty name, and the
        // request test sends both.
        if (board != nullptr) {
            info.set(kPasteboardKey, *board);
        }
        info.set(kRequestKey, "r");
        // The reply goes to this test process, whose pid is stored as a 64-bit integer.
        info.set(kReplyToKey, static_cast<std::int64_t>(::getpid()));
        return info;
    }

    // Posts a request to a port the program lacks and waits for its line in the log: this process
    // posts in order and the program handles in order, so all posted before has been handled.
    bool roundTrip(int pid) {
        // The static counter gives each call a new port, RoundTrip1, RoundTrip2 and so on, so a
        // log line from an earlier round trip cannot end this wait.
        static int count = 0;
        const std::string port = "RoundTrip" + std::to_string(++count);
        const std::string board = "round-trip-board";
        // If the post fails, the function returns false at once and does not wait for the log.
        if (!platform::DistributedNotificationCenter::shared().postToProcess(
                pid, platform::sim::services::kPerformMessage, platform::sim::services::kObject,
                request(port.c_str(), "translatebyGoogle", &board))) {
            return false;
        }
        // Matching "at port" together with the fresh port name ties the log line to this request
        // alone.
        return waitForLog("MenuviaService", "at port " + port, pid);
    }

    std::unique_ptr<ChildProcess> child_;
};

TEST_F(ServiceProcessTest, ItsThreePortsAreRegisteredAndTheQRCodeComesBack) {
    // The session's state maps each port to the pid that serves it. All three ports must map to
    // the program started here.
    const int pid = startService();
    ASSERT_NE(pid, 0);
    const auto ports = platform::sim::system::readState(
        [](const platform::Value& state) { return state[platform::sim::services::kPortsKey]; });
    for (const char* port : {"TranslatebyBaidu", "TranslatebyGoogle", "ChangeToQRCode"}) {
        EXPECT_EQ(ports[port].integerValue(), pid) << port;
    }

    // The ChangeToQRCode entry is picked from what the bundle declares and performed as another
    // program would, through a uniquely named pasteboard.
    const auto declared = platform::services::servicesDeclaredBy(serviceBundle());
    const auto qr = std::find_if(declared.begin(), declared.end(),
                                 [](const auto& d) { return d.port == "ChangeToQRCode"; });
    ASSERT_NE(qr, declared.end());
    auto request = platform::Pasteboard::withUniqueName();
    request.setString("héllo 你好");
    // The perform may wait up to 20 seconds for the provider's answer.
    ASSERT_TRUE(platform::services::performService(*qr, request, platform::Seconds(20)));
    request.release();
    // The PNG is read from the general pasteboard, where the answer lands, not from the request
    // pasteboard.
    const auto png = platform::Pasteboard::general().data(platform::pasteboard_type::PNG);
    ASSERT_TRUE(png);
    const auto image = testing::decodePng(*png);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 200);
#if MENUVIA_QR_READER
    // The content is decoded back only when a QR reader is built in.
    EXPECT_EQ(testing::readQrCode(*image), "héllo 你好");
#endif
}

TEST_F(ServiceProcessTest, BothPlugInNamesStartOneProgram) {
    auto& workspace = platform::Workspace::shared();
    // The Pro-named bundle starts the program first.
    ASSERT_TRUE(workspace.launchApplication(serviceBundle("MenuviaService Pro.service")));
    const int first = waitForOneService();
    ASSERT_NE(first, 0);
    ASSERT_TRUE(waitForLog("MenuviaService", "running", first));
    // A launch decides under the session's lock, and a program it starts is a running
    // application when the launch returns.
    ASSERT_TRUE(workspace.launchApplication(serviceBundle("MenuviaService.service")));
    ASSERT_TRUE(workspace.launchApplication(serviceBundle("MenuviaService Pro.service")));
    EXPECT_EQ(runningPids(kServiceIdentifier), std::vector<int>{first});

    // Started by hand while it runs, the program leaves at once.
    ChildProcess second(serviceExecutable(), {});
    // The copy started by hand must exit by itself within the timeout with status 0. It must log
    // "already running" and never "running", and the first instance must stay alive.
    second.finish(kProcessTimeout);
    EXPECT_EQ(second.exitStatus(), 0);
    EXPECT_TRUE(findLog("MenuviaService", "already running", second.pid()).has_value());
    for (const auto& line : logLines()) {
        EXPECT_FALSE(line.pid == second.pid() && line.message == "running");
    }
    EXPECT_TRUE(processAlive(first));
}

TEST_F(ServiceProcessTest, OnlyExitServiceEndsItWithStatusZero) {
    const int pid = startService();
    ASSERT_NE(pid, 0);
    auto& center = platform::DistributedNotificationCenter::shared();
    // These names differ from ExitService by case, by a trailing space, by a suffix, or entirely.
    // None of them may end the program.
    for (const char* other :
         {"exitservice", "ExitService ", "ExitServiceNow", "TellMenuviaToQuit"}) {
        center.post(other, {}, {}, kToEveryone);
    }
    // The round trip shows the program has handled the four posts before its liveness is checked.
    ASSERT_TRUE(roundTrip(pid));
    ASSERT_TRUE(processAlive(pid));

    // The exact name ends the program even with an arbitrary object, so the object plays no part
    // in the decision.
    center.post("ExitService", "any object", {}, kToEveryone);
    child_->finish(kProcessTimeout);
    EXPECT_EQ(child_->exitStatus(), 0);
    EXPECT_TRUE(findLog("MenuviaService", "told to exit", pid).has_value());
}

TEST_F(ServiceProcessTest, ItEndsWhenMenuviaProDiesWithoutTellingIt) {
    auto application = startMenuviaPro();
    ASSERT_NE(waitUntilListening(), 0);
    const int service = waitForOneService();
    ASSERT_NE(service, 0);
    ASSERT_TRUE(waitForLog("MenuviaService", "running", service));

    ::kill(application->pid(), SIGKILL);
    // Once the killed application is reaped, the service must end by itself. It must log "no
    // longer runs" and not "told to exit", which shows it noticed the death rather than receiving
    // a message.
    application->finish(kProcessTimeout);
    EXPECT_TRUE(eventually([service] { return !processAlive(service); }));
    EXPECT_TRUE(findLog("MenuviaService", "no longer runs", service).has_value());
    EXPECT_FALSE(findLog("MenuviaService", "told to exit", service).has_value());
}

TEST_F(ServiceProcessTest, ItEndsWithItsSessionBus) {
    // If no private bus can be started, the test is skipped rather than failed.
    auto bus = std::make_unique<testing::PrivateSessionBus>();
    if (!bus->running()) {
        GTEST_SKIP() << "no session bus: " << bus->failure();
    }
    const int pid = startService();
    ASSERT_NE(pid, 0);
    bus.reset();  // the session ends: nothing could tell the program to exit any more
    // The program must notice that the bus is gone and exit with status 0 on its own.
    child_->finish(kProcessTimeout);
    EXPECT_EQ(child_->exitStatus(), 0);
    EXPECT_TRUE(findLog("MenuviaService", "the session bus is gone", pid).has_value());
}

TEST_F(ServiceProcessTest, WithoutASessionBusItLeavesAtOnce) {
    // The bus address stays unset while noBus lives, so the program starts with no session bus to
    // find.
    const testing::EnvironmentSetting noBus("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
    child_ = std::make_unique<ChildProcess>(serviceExecutable(), std::vector<std::string>{});
    // It must leave at once with status 0 and log why, instead of waiting.
    child_->finish(kProcessTimeout);
    EXPECT_EQ(child_->exitStatus(), 0);
    EXPECT_TRUE(
        findLog("MenuviaService", "nothing can reach this program", child_->pid()).has_value());
}

// A provider that has ended but was not reaped yet still holds its ports in the session's state;
// a perform starts a new program instead of waiting for the dead one to answer.
TEST_F(ServiceProcessTest, AProviderThatEndedUnreapedIsReplaced) {
    const int ended = startService();
    ASSERT_NE(ended, 0);
    ::kill(ended, SIGKILL);  // not reaped until child_ goes
    // Polls /proc/<pid>/stat until the state field after the parenthesised command name reads Z.
    // At that point the process is dead but still holds its pid and its ports.
    ASSERT_TRUE(eventually([ended] {
        std::ifstream stat("/proc/" + std::to_string(ended) + "/stat");
        std::string text;
        std::getline(stat, text);
        return text.find(") Z ") != std::string::npos;
    }));
    const auto declared = platform::services::servicesDeclaredBy(serviceBundle());
    const auto qr = std::find_if(declared.begin(), declared.end(),
                                 [](const auto& d) { return d.port == "ChangeToQRCode"; });
    ASSERT_NE(qr, declared.end());
    auto request = platform::Pasteboard::withUniqueName();
    request.setString("after the end");
    // Five seconds bounds the perform, so waiting on the dead provider's answer would make it
    // fail.
    EXPECT_TRUE(platform::services::performService(*qr, request, platform::Seconds(5)));
    request.release();
    // A provider must run again, and its pid must differ from the zombie's.
    const int replacement = waitForOneService();
    EXPECT_NE(replacement, 0);
    EXPECT_NE(replacement, ended);
}

TEST_F(ServiceProcessTest, RequestsItCannotServeAreLoggedAndChangeNothing) {
    const int pid = startService();
    ASSERT_NE(pid, 0);
    // A pasteboard whose file is not a property list.
    const std::string broken = "broken-board";
    // A file that is not a property list is written where the session's pasteboard store keeps the
    // file for "broken-board".
    const auto folder = platform::sim::pasteboardFolderFor(platform::sim::sessionStateFolder());
    std::filesystem::create_directories(folder);
    std::ofstream(platform::sim::pasteboardFile(folder, broken)) << "not a property list";

    // Passed by address, this empty string gives a pasteboard key that is present but empty.
    const std::string empty;
    struct Case {
        platform::Value info;
        const char* what;
    };
    // The six ways to fail are a missing or empty pasteboard name, an unreadable pasteboard for
    // two different handlers, an unknown port and an unknown message. Each field "what" labels its
    // failures.
    const std::vector<Case> cases{
        {request("TranslatebyGoogle", "translatebyGoogle", nullptr), "no pasteboard"},
        {request("TranslatebyGoogle", "translatebyGoogle", &empty), "empty pasteboard name"},
        {request("TranslatebyBaidu", "translatebyBaidu", &broken), "not a property list"},
        {request("ChangeToQRCode", "changeToQRCode", &broken), "not a property list"},
        {request("NoSuchPort", "translatebyGoogle", &broken), "unknown port"},
        {request("ChangeToQRCode", "noSuchMessage", &broken), "unknown message"},
    };
    // No case may change the general pasteboard's count.
    const auto general = platform::Pasteboard::general().changeCount();
    auto& center = platform::DistributedNotificationCenter::shared();
    for (const auto& c : cases) {
        // Each request must add exactly one log line and the round trip one more. For example, 5
        // lines before means 7 after, which catches a request that logged nothing or logged twice.
        const auto before = serviceLogLines(pid);
        ASSERT_TRUE(center.postToProcess(pid, platform::sim::services::kPerformMessage,
                                         platform::sim::services::kObject, c.info))
            << c.what;
        // The round trip's own line follows whatever the request made.
        ASSERT_TRUE(roundTrip(pid)) << c.what;
        EXPECT_EQ(serviceLogLines(pid), before + 2) << c.what;
    }
    // Afterwards the program still runs, nothing was opened on the desktop and the general
    // pasteboard is untouched.
    EXPECT_TRUE(processAlive(pid));
    EXPECT_TRUE(platform::desktop::openedItems().empty());
    EXPECT_EQ(platform::Pasteboard::general().changeCount(), general);
}

}  // namespace
}  // namespace menuvia
