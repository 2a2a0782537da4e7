/*
 * Builds what desktop tests share on top of the session fixture. It makes fake application bundles
 * whose executable is a shell script, runs the helper program as a second process and turns the
 * main run loop until a condition holds. It also ends processes by pid, even ones that are not
 * children of the test. Each bundle made by makeApplication is remembered in applications_, and
 * the destructor ends every running application whose bundle path matches one, so nothing launched
 * from them outlives the test.
 */
#include "tests/platform/desktop/desktop_fixture.h"

#include <signal.h>
#include <sys/wait.h>

#include <fstream>

#include "platform/desktop.h"
#include "platform/input.h"
#include "platform/runloop.h"
#include "platform/sim/desktop/processes.h"
#include "platform/url.h"
#include "platform/workspace.h"

namespace menuvia::testing {
namespace {

// Template for each bundle's Info.plist; the {ID}, {NAME} and {EXTRA} markers are filled in by
// replaced, and {NAME} serves as both the bundle name and the executable name.
const char* kInfoPlist = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
  <key>CFBundleIdentifier</key><string>{ID}</string>
  <key>CFBundleName</key><string>{NAME}</string>
  <key>CFBundleExecutable</key><string>{NAME}</string>
  {EXTRA}
</dict>
</plist>
)";

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    // The search resumes after the inserted text, so a replacement that itself contains the marker
    // is not replaced again: replacing "{ID}" with "a{ID}" in "{ID}" gives "a{ID}", the next find
    // starts at 5 and the loop stops.
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

}  // namespace

// Only an exact match between an application's bundlePath and the string form of a remembered
// bundle path ends that process.
DesktopTest::~DesktopTest() {
    // Whatever the test launched from its bundles ends with it.
    for (const auto& application : platform::Workspace::shared().runningApplications()) {
        for (const auto& bundle : applications_) {
            if (application.bundlePath == bundle.string()) {
                endProcess(application.pid);
            }
        }
    }
}

platform::TaskResult DesktopTest::runHelper(const std::vector<std::string>& arguments) {
    platform::TaskOptions options;
    options.captureOutput = true;
    // Output is captured in the returned TaskResult; the tests read its exitStatus.
    return platform::runTask(DESKTOP_TEST_HELPER, arguments, options);
}

std::filesystem::path DesktopTest::makeApplication(const std::filesystem::path& folder,
                                                   const std::string& name,
                                                   const std::string& bundleIdentifier,
                                                   const std::string& extraInfo) {
    auto bundle = folder / (name + ".app");
    std::filesystem::create_directories(bundle / "Contents" / "MacOS");
    // The markers are filled in the order ID, NAME, EXTRA, so an extraInfo text that contains {ID}
    // or {NAME} stays as written.
    std::ofstream(bundle / "Contents" / "Info.plist")
        << replaced(replaced(replaced(kInfoPlist, "{ID}", bundleIdentifier), "{NAME}", name),
                    "{EXTRA}", extraInfo);
    const auto program = bundle / "Contents" / "MacOS" / name;
    // It notes its arguments beside itself, then waits.
    std::ofstream(program)
        << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.arguments\"\nexec sleep 60\n";
    // owner_all gives the owner read, write and execute and clears the group and other bits, which
    // is enough for the script to be run.
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    applications_.push_back(bundle);
    return bundle;
}

bool DesktopTest::runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    // Tests use this to let work queued on the main run loop, such as event-tap callbacks and
    // notification observers, run during the wait.
    return platform::RunLoop::main().runUntil(done, timeout);
}

void DesktopTest::trustThisProgram() {
    // Marks the running test program's identity as trusted for accessibility; the event-tap tests
    // call this before creating a tap.
    platform::desktop::setAccessibilityTrusted(platform::desktop::currentProgramIdentity(), true);
}

// After SIGKILL, this polls up to 200 times with a 5 ms pause, about one second in all, while
// processStartTime still reports the pid; waitpid with WNOHANG reaps the process when it is our
// child and returns an error otherwise.
void DesktopTest::endProcess(pid_t pid) {
    // Pids of zero or below, or of 2^22 (4194304) and above, are skipped, so ::kill is never given
    // 0 or a negative pid, which POSIX reads as process groups.
    if (pid <= 0 || pid >= (1 << 22)) {
        return;  // no real process
    }
    ::kill(pid, SIGKILL);
    // A detached program is no child of ours; wait until it has ended all the same.
    for (int i = 0; i < 200 && platform::sim::processStartTime(pid); ++i) {
        ::waitpid(pid, nullptr, WNOHANG);
        ::usleep(5000);
    }
}

void pressKey(std::uint16_t keyCode, std::uint64_t flags) {
    // A press then a release with the same flags, the same pair the helper's post-key command
    // sends.
    platform::postEvent(platform::Event::key(keyCode, true, flags));
    platform::postEvent(platform::Event::key(keyCode, false, flags));
}

std::string fileUrl(const std::filesystem::path& path) {
    return platform::Url::fileUrl(path.string()).string();
}

}  // namespace menuvia::testing
