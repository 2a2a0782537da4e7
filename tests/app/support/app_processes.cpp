/*
 * Support for tests that run the application and its peers as separate processes. The fixture
 * points them at a log file in the temporary session and makes every prompt cancel. On destruction
 * it ends every process found in the log or among the running applications. Log lines are parsed
 * into program, pid and message. The waits poll the log, the workspace or the defaults suite with
 * eventually, which tries again every 20 ms until its timeout. Only processes whose executable
 * lies under the build directory are ever signalled.
 */
#include "tests/app/support/app_processes.h"

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <thread>

#include "platform/bookmark.h"
#include "platform/defaults.h"
#include "platform/desktop.h"
#include "platform/system_control.h"
#include "platform/url.h"
#include "platform/workspace.h"

namespace menuvia::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kApplicationDomain = "cn.orvane.MenuviaPro";

// Whether the process runs a program of this build (so a recycled pid is never signalled).
bool isAlive(int pid) {
    // The command name in /proc/<pid>/stat sits in parentheses and may itself hold spaces or ')'.
    // So the state letter is read two characters after the last ')': "12 (a b) S ..." gives 'S'. A
    // missing file gives an empty line, which counts as not alive.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    std::getline(stat, text);
    const auto close = text.rfind(')');
    // A process that has ended but was not reaped yet counts as gone.
    return close != std::string::npos && close + 2 < text.size() && text[close + 2] != 'Z';
}

bool runsBuiltProgram(int pid) {
    std::error_code error;
    const auto executable = fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", error);
    // A pid whose exe link cannot be read, or points outside the build directory, is left alone.
    return !error && executable.string().starts_with(MENUVIA_BUILD_DIR);
}

void endProcess(int pid) {
    // Zero, negative values and the test's own pid are skipped; with kill, zero and negative pids
    // would reach whole process groups.
    if (pid <= 0 || pid == ::getpid() || !runsBuiltProgram(pid)) {
        return;
    }
    ::kill(pid, SIGTERM);
    // The process gets SIGTERM first, and SIGKILL only if it is still alive after 3 s.
    if (!eventually([pid] { return !isAlive(pid); }, std::chrono::milliseconds(3000))) {
        ::kill(pid, SIGKILL);
    }
}

}  // namespace

bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto limit = std::chrono::steady_clock::now() + timeout;
    // The condition is checked before the time limit, so one that is already true succeeds even
    // with a zero timeout. A check made just after the limit still counts.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > limit) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// The log file lies in the session root, beside the home rather than inside it.
AppProcessTest::AppProcessTest()
    : logFile_((session_.root() / "menuvia.log").string()), home_(session_.home().string()) {
    ::setenv("MENUVIA_LOG_FILE", logFile_.c_str(), 1);
    // Nobody sits at a terminal during the tests: every prompt is cancelled.
    ::setenv("MENUVIA_USER_AGENT", "cancel", 1);
    // The person has enabled the Finder extension and seen the settings window's request to,
    // so the window starts without asking.
    platform::system::control::setFinderExtensionEnabled(true);
    setStandardValue("ShownEnableExtensionAlert", true);
}

AppProcessTest::~AppProcessTest() {
    // The set merges pids that appear in both sources or on many log lines, so each process is
    // ended only once.
    std::set<int> pids;
    for (const auto& line : logLines()) {
        pids.insert(line.pid);
    }
    for (const auto& application : platform::Workspace::shared().runningApplications()) {
        pids.insert(application.pid);
    }
    for (const int pid : pids) {
        endProcess(pid);
    }
    ::unsetenv("MENUVIA_USER_AGENT");
    ::unsetenv("MENUVIA_LOG_FILE");
}

std::string AppProcessTest::bundlePath() {
    return MENUVIA_BUNDLE_DIR;
}

std::string AppProcessTest::menuviaProExecutable() {
    return bundlePath() + "/Contents/MacOS/MenuviaPro";
}

std::unique_ptr<ChildProcess> AppProcessTest::startMenuviaPro(
    const std::vector<std::string>& arguments) {
    return std::make_unique<ChildProcess>(menuviaProExecutable(), arguments);
}

int AppProcessTest::runFinderExtension(const std::vector<std::string>& arguments) {
    ChildProcess extension(std::string(MENUVIA_PEERS_DIR) + "/finder-extension", arguments);
    extension.finish(kProcessTimeout);
    return extension.exitStatus();
}

void installPeer(const std::string& bundleName) {
    const fs::path applications = platform::desktop::sessionApplicationsFolder();
    fs::create_directories(applications);
    // This throws, as std::filesystem does on error, when a link of that name already exists.
    fs::create_directory_symlink(fs::path(MENUVIA_PEERS_DIR) / bundleName,
                                 applications / bundleName);
}

std::vector<LogLine> AppProcessTest::logLines() const {
    // A line has two fields, then program[pid], a field ending in a colon, then the message. "d t
    // prog[42] x: hi" gives prog, 42 and hi; lines of any other shape are skipped.
    static const std::regex kLine(R"(^\S+ \S+ (\S+)\[(\d+)\] \S+: (.*)$)");
    std::vector<LogLine> lines;
    std::ifstream in(logFile_);
    std::string text;
    std::smatch match;
    while (std::getline(in, text)) {
        if (std::regex_match(text, match, kLine)) {
            lines.push_back({match[1], std::stoi(match[2]), match[3]});
        }
    }
    return lines;
}

std::optional<LogLine> AppProcessTest::findLog(const std::string& program, const std::string& text,
                                               int pid) const {
    for (auto& line : logLines()) {
        // A pid of 0 matches any process. The first matching line in file order wins.
        if (line.program == program && (pid == 0 || line.pid == pid) &&
            line.message.find(text) != std::string::npos) {
            return line;
        }
    }
    return std::nullopt;
}

bool AppProcessTest::waitForLog(const std::string& program, const std::string& text, int pid) {
    return eventually([&] { return findLog(program, text, pid).has_value(); });
}

int AppProcessTest::waitUntilListening(int pid) {
    std::optional<LogLine> line;
    eventually([&] {
        line = findLog("MenuviaPro", "listening for requests", pid);
        return line.has_value();
    });
    // Returns 0 when no such line appears before eventually gives up.
    return line ? line->pid : 0;
}

platform::Value AppProcessTest::standardValue(const std::string& key) {
    auto& domain = platform::Defaults::suite(kApplicationDomain);
    // The suite is synchronized first, so values written by the running processes are read.
    domain.synchronize();
    return domain.object(key);
}

void AppProcessTest::setStandardValue(const std::string& key, const platform::Value& value) {
    platform::Defaults::suite(kApplicationDomain).set(key, value);
}

void AppProcessTest::grantRoot() {
    const auto root = platform::Url::fileUrl("/");
    auto data = platform::createBookmarkData(root, {.securityScope = true});
    ASSERT_TRUE(data.ok()) << data.error().message;
    platform::Value grants = platform::Dictionary{};
    grants.set("/", *data);
    // The store is replaced by a single entry for "/", so any grants stored before are dropped.
    setStandardValue("cachedBookmarks", grants);
}

std::vector<int> AppProcessTest::runningPids(const std::string& bundleIdentifier) {
    std::vector<int> pids;
    for (const auto& application : platform::Workspace::shared().runningApplications()) {
        if (application.bundleIdentifier == bundleIdentifier) {
            pids.push_back(application.pid);
        }
    }
    return pids;
}

int AppProcessTest::waitForOneService() {
    int pid = 0;
    eventually([&pid] {
        const auto pids = runningPids(kServiceIdentifier);
        // Only exactly one instance counts. None, or two or more, keep the wait going, and 0 is
        // returned on timeout.
        pid = pids.size() == 1 ? pids.front() : 0;
        return pid != 0;
    });
    return pid;
}

bool AppProcessTest::processAlive(int pid) {
    return isAlive(pid);
}

std::vector<std::string> AppProcessTest::openedItems() {
    std::vector<std::string> items;
    for (const auto& opened : platform::desktop::openedItems()) {
        items.push_back(opened.item);
    }
    return items;
}

}  // namespace menuvia::testing
