#pragma once

// Tests that run the real programs as separate processes in a fresh session with a private
// session bus: MenuviaPro and MenuviaService from the built bundle, and the peer stand-ins.
// Every wait is bounded; whatever the programs left running is ended when the test ends.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/value.h"
#include "tests/platform/notify/child_process.h"
#include "tests/platform/notify/session_bus.h"
#include "tests/support/temp_session.h"

namespace menuvia::testing {

inline constexpr std::chrono::milliseconds kProcessTimeout{20000};
inline constexpr const char* kServiceIdentifier = "cn.orvane.MenuviaPro.MenuviaService";

// One line of the shared log file: "... Program[pid] level: message".
struct LogLine {
    std::string program;
    int pid = 0;
    std::string message;
};

// Polls condition until it holds or timeout passes; returns whether it held.
bool eventually(const std::function<bool()>& condition,
                std::chrono::milliseconds timeout = kProcessTimeout);

// Links a peer stand-in's application bundle ("Crateon.app", "Glimpsa Pro.app", "Glimpsa.app")
// into the session's Applications folder, where launching by bundle identifier finds it.
void installPeer(const std::string& bundleName);

class AppProcessTest : public ::testing::Test {
  protected:
    AppProcessTest();
    ~AppProcessTest() override;

    static std::string menuviaProExecutable();
    static std::string bundlePath();
    // Starts MenuviaPro with the arguments; it answers every prompt with Cancel.
    std::unique_ptr<ChildProcess> startMenuviaPro(const std::vector<std::string>& arguments = {});
    // Runs the Finder-extension stand-in with the arguments and waits until it has finished.
    int runFinderExtension(const std::vector<std::string>& arguments);

    std::vector<LogLine> logLines() const;
    // The first log line of the program (any pid when 0) whose message contains text.
    std::optional<LogLine> findLog(const std::string& program, const std::string& text,
                                   int pid = 0) const;
    bool waitForLog(const std::string& program, const std::string& text, int pid = 0);
    // Waits until a MenuviaPro process says it listens for requests; its pid, or 0.
    int waitUntilListening(int pid = 0);

    // The domain file of MenuviaPro's standard store and of the app-group store, as another
    // process sees them.
    static platform::Value standardValue(const std::string& key);
    static void setStandardValue(const std::string& key, const platform::Value& value);
    // Stores a grant of "/" so that no access panel is needed.
    static void grantRoot();

    // The pids of the session's running applications with this bundle identifier.
    static std::vector<int> runningPids(const std::string& bundleIdentifier);
    // Waits until exactly one MenuviaService runs in the session; its pid, or 0.
    static int waitForOneService();
    static bool processAlive(int pid);
    // The folders Finder was asked to open, in order.
    static std::vector<std::string> openedItems();

    const std::string& home() const { return home_; }

    TempSession session_;

  private:
    PrivateSessionBus bus_;
    std::string logFile_;
    std::string home_;
};

}  // namespace menuvia::testing
