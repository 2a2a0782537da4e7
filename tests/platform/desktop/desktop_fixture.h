#pragma once

// A fresh desktop session per test, and what the tests need around it: files in the home, a
// second process of the same session (the helper program), application bundles, and a run loop
// turned until something arrives.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/task.h"
#include "tests/support/temp_session.h"

namespace menuvia::testing {

class DesktopTest : public SessionTest {
  protected:
    ~DesktopTest() override;

    // Runs the helper program with the arguments and waits for it.
    platform::TaskResult runHelper(const std::vector<std::string>& arguments);

    // An application bundle at folder/<name>.app whose program notes its arguments (one a line)
    // in Contents/MacOS/<name>.arguments and waits quietly until it is ended. Processes started
    // from it are ended when the test ends.
    std::filesystem::path makeApplication(const std::filesystem::path& folder,
                                          const std::string& name,
                                          const std::string& bundleIdentifier,
                                          const std::string& extraInfo = {});

    // Turns the main run loop until done() holds or the timeout passes; returns done().
    bool runUntil(const std::function<bool()>& done,
                  std::chrono::milliseconds timeout = std::chrono::seconds(5));

    void trustThisProgram();
    // Ends (by pid) a process a test started through the session.
    void endProcess(pid_t pid);

  private:
    std::vector<std::filesystem::path> applications_;
};

// Finder's keyboard shortcuts as two events each, posted to the session.
void pressKey(std::uint16_t keyCode, std::uint64_t flags);

std::string fileUrl(const std::filesystem::path& path);

}  // namespace menuvia::testing
