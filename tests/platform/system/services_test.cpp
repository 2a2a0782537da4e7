/*
 * Tests service requests made by menu title. performService finds the title among the services
 * declared by bundles in the session's Applications folder. It hands the pasteboard to the
 * provider registered at the declared port and returns whether the handler succeeded.
 * installProvider writes such a bundle, with an Info.plist listing the services and a shell script
 * as its program. The provider is either registered in this process or started as a helper
 * program. Before each test the fixture installs one bundle with three services, and it owns a
 * uniquely named pasteboard.
 */
#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/desktop.h"
#include "platform/log.h"
#include "platform/pasteboard.h"
#include "platform/services.h"
#include "platform/workspace.h"
#include "tests/platform/notify/session_bus.h"
#include "tests/support/temp_session.h"

namespace {

using menuvia::testing::SessionTest;
using platform::Pasteboard;
using platform::Seconds;
namespace services = platform::services;
namespace stdfs = std::filesystem;

// Every declared service uses this one port name, so whichever provider registers there receives
// all the messages.
constexpr const char* kPort = "ShoutPort";

// An application bundle in the session's Applications folder that declares the services (menu
// title, message, user data) at kPort and whose program is the script.
void installProvider(const std::string& name, const std::string& script,
                     const std::vector<std::array<const char*, 3>>& declared) {
    const stdfs::path bundle = platform::desktop::sessionApplicationsFolder() / (name + ".app");
    stdfs::create_directories(bundle / "Contents" / "MacOS");
    std::string services;
    // Each entry becomes one service dictionary; the strings are inserted without escaping, so
    // titles, messages and user data must not contain markup characters.
    for (const auto& [title, message, userData] : declared) {
        services += std::string("<dict><key>NSMenuItem</key><dict><key>default</key><string>") +
                    title + "</string></dict><key>NSMessage</key><string>" + message +
                    "</string><key>NSPortName</key><string>" + kPort +
                    "</string><key>NSUserData</key><string>" + userData + "</string></dict>";
    }
    std::ofstream(bundle / "Contents" / "Info.plist")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
           "<key>CFBundleIdentifier</key><string>com.example."
        << name
        << "</string><key>CFBundleExecutable</key><string>program</string>"
           "<key>NSServices</key><array>"
        << services << "</array></dict></plist>\n";
    const stdfs::path program = bundle / "Contents" / "MacOS" / "program";
    // The script becomes the bundle's executable, and owner_all makes it runnable.
    std::ofstream(program) << "#!/bin/sh\n" << script << "\n";
    stdfs::permissions(program, stdfs::perms::owner_all);
}

class ServicesTest : public SessionTest {
  protected:
    ServicesTest() {
        // Shout carries the user data "!", Whisper gets no handler in provideHere and Fail's
        // handler reports an error; the program itself only exits.
        installProvider(
            "Shouter", "exit 0",
            {{{"Shout", "shout", "!"}}, {{"Whisper", "whisper", ""}}, {{"Fail", "fail", ""}}});
    }
    ~ServicesTest() override { pasteboard.release(); }

    // A provider in this process that records what it was given.
    void provideHere() {
        auto provider = std::make_shared<services::ServicesProvider>();
        // Ignores the incoming text and writes HELLO plus the declared user data, so Shout leaves
        // "HELLO!" on the board.
        provider->addHandler("shout",
                             [this](Pasteboard& board, const std::string& userData, std::string&) {
                                 board.clearContents();
                                 board.setString("HELLO" + userData);
                                 ++calls;
                             });
        // Setting the error string is how a handler reports failure, and performService then
        // answers false.
        provider->addHandler("fail", [](Pasteboard&, const std::string&, std::string& error) {
            error = "cannot do that";
        });
        // Registered under the same port name the bundle declares, so requests for its services
        // reach these handlers.
        services::registerServicesProvider(provider, kPort);
    }

    Pasteboard pasteboard = Pasteboard::withUniqueName();
    int calls = 0;
};

TEST_F(ServicesTest, ARegisteredProviderAnswersWithTheSamePasteboard) {
    provideHere();
    pasteboard.setString("hello");
    EXPECT_TRUE(services::performService("Shout", pasteboard, Seconds(5)));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(pasteboard.string(), "HELLO!");
}

TEST_F(ServicesTest, FailuresAnswerFalse) {
    provideHere();
    const platform::log::Capture log;
    EXPECT_FALSE(services::performService("Sing", pasteboard, Seconds(5)));     // not declared
    EXPECT_FALSE(services::performService("Whisper", pasteboard, Seconds(5)));  // no handler
    EXPECT_FALSE(services::performService("Fail", pasteboard, Seconds(5)));     // reports an error
    // None of the three failures reached the shout handler, and each went unanswered with
    // something logged.
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(log.lines().empty());
}

TEST_F(ServicesTest, AProgramThatNeverRegistersIsGivenUpOnAtTheTimeout) {
    // Without provideHere nothing registers at kPort, and the bundle's script exits at once, so
    // the call can only end at its timeout.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(services::performService("Shout", pasteboard, Seconds(0.5)));
    // The call must have waited close to its 0.5 s timeout, at least 400 ms.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(400));
}

class ServicesAcrossProcesses : public ServicesTest {
  protected:
    // Helper processes started by a test serve requests until they are ended, so each one still
    // running is sent SIGTERM here.
    ~ServicesAcrossProcesses() override {
        for (const auto& running :
             platform::Workspace::shared().runningApplications("com.example.Helper")) {
            ::kill(running.pid, SIGTERM);
        }
    }
    // A private session bus for the cross-process test; if it cannot start, the test is skipped
    // with its failure text.
    menuvia::testing::PrivateSessionBus bus_;
};

TEST_F(ServicesAcrossProcesses, TheDeclaringProgramIsStartedAndAnswers) {
    if (!bus_.running()) {
        GTEST_SKIP() << "no session bus: " << bus_.failure();
    }
    // The helper's provide mode upper-cases the text and appends the user data "?"; removing
    // Shouter leaves Helper as the only bundle declaring Shout.
    installProvider("Helper", std::string("exec '") + SYSTEM_TEST_HELPER + "' provide " + kPort,
                    {{{"Shout", "shout", "?"}}});
    stdfs::remove_all(platform::desktop::sessionApplicationsFolder() / "Shouter.app");
    pasteboard.setString("across");
    ASSERT_TRUE(services::performService("Shout", pasteboard, Seconds(20)));
    EXPECT_EQ(pasteboard.string(), "ACROSS?");
    // The second request goes to the program that already runs.
    pasteboard.clearContents();
    pasteboard.setString("again");
    ASSERT_TRUE(services::performService("Shout", pasteboard, Seconds(20)));
    EXPECT_EQ(pasteboard.string(), "AGAIN?");
    // The second request reused the running helper, so exactly one Helper process exists.
    EXPECT_EQ(platform::Workspace::shared().runningApplications("com.example.Helper").size(), 1u);
}

}  // namespace
