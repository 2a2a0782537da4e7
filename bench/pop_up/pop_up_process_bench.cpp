// The pop-up menu's latency as a person meets it: MenuviaPro runs as its own process, the
// session is set up with the desktop stand-in (trust, a Finder window with a selected photo, the
// pointer over it), and this process presses and releases the middle button, which reaches
// MenuviaPro's event tap over the session bus. Timed from the release to the moment MenuviaPro
// shows its menu (it prints each prompt it answers from its script). Beside it, the start of the
// `open` tool that the capture runs and waits for, timed alone, for the attribution.
//
//   dbus-run-session -- bench_pop_up_process [--rounds N]     (31 rounds unless told)
//
// MENUVIA_TOOLS_DIR, as the platform reads it, points MenuviaPro and this benchmark at another
// build's tools: the same road with another `open`, for a before and after. MENUVIA_MAIN_BUNDLE
// likewise runs another build's MenuviaPro (a copy of its bundle folder).
//
// Goal: at most 10 ms beyond the capture's fixed 50 ms wait for the menu.

#include <fmt/format.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/granted_store.h"
#include "bench/support/median.h"
#include "bench/support/ready_line.h"
#include "menu/finder_selection_capture.h"
#include "platform/input.h"
#include "platform/session.h"
#include "tests/platform/notify/child_process.h"
#include "tests/support/temp_session.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using menuvia::testing::ChildProcess;

constexpr auto kPatience = std::chrono::seconds(20);

double milliseconds(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

using menuvia::bench::median;
using menuvia::bench::percentile;

// The tools MenuviaPro runs: the build's, or those the environment names.
std::string toolsFolder() {
    const char* chosen = std::getenv("MENUVIA_TOOLS_DIR");
    return chosen != nullptr && *chosen != '\0' ? chosen : MENUVIA_TOOLS_DIR;
}

// The bundle whose MenuviaPro runs: the build's, or the one the environment names.
std::string bundleFolder() {
    const char* chosen = std::getenv("MENUVIA_MAIN_BUNDLE");
    return chosen != nullptr && *chosen != '\0' ? chosen : MENUVIA_BUNDLE_DIR;
}

int runTool(const std::vector<std::string>& arguments) {
    ChildProcess tool(toolsFolder() + "/desktop", arguments);
    tool.finish(kPatience);
    return tool.exitStatus();
}

bool prepareTheScreen(const fs::path& photos) {
    fs::create_directories(photos);
    std::ofstream(photos / "photo.jpg") << "x";
    return runTool({"trust"}) == 0 &&
           runTool({"open-window", photos.string(), "--bounds", "{{100, 100}, {600, 400}}"}) == 0 &&
           runTool({"select", (photos / "photo.jpg").string()}) == 0 &&
           runTool({"move-pointer", "--window", photos.string()}) == 0;
}

// Reads MenuviaPro's output until a line starts with prefix; false when it never comes.
bool waitForLine(ChildProcess& application, const std::string& prefix) {
    return application.waitForLine(prefix, kPatience).has_value();
}

bool waitForEmptyLine(ChildProcess& application) {
    for (auto line = application.readLine(kPatience); line;
         line = application.readLine(kPatience)) {
        if (line->empty()) {
            return true;
        }
    }
    return false;
}

// Release to menu, in milliseconds; nothing when no menu came.
std::optional<double> measureOnce(ChildProcess& application) {
    const platform::Point at = platform::cursorPosition();
    platform::postEvent(platform::Event::mouse(platform::EventType::OtherMouseDown, at,
                                               platform::mouse_button::Center));
    const auto released = Clock::now();
    platform::postEvent(platform::Event::mouse(platform::EventType::OtherMouseUp, at,
                                               platform::mouse_button::Center));
    if (!waitForLine(application, "[menu]")) {
        return std::nullopt;
    }
    const auto shown = Clock::now();
    // The menu's items follow, up to an empty line; the script cancels it at once.
    if (!waitForEmptyLine(application)) {
        return std::nullopt;
    }
    return milliseconds(shown - released);
}

// The wall and CPU time of one `open -b com.apple.finder`, as the capture runs it.
std::pair<double, double> timeOpenTool() {
    rusage before{};
    ::getrusage(RUSAGE_CHILDREN, &before);
    const auto start = Clock::now();
    ChildProcess tool(toolsFolder() + "/open", {"-b", "com.apple.finder"});
    tool.finish(kPatience);
    const double wall = milliseconds(Clock::now() - start);
    rusage after{};
    ::getrusage(RUSAGE_CHILDREN, &after);
    const auto cpu = [](const rusage& usage) {
        return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
               (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
    };
    return {wall, cpu(after) - cpu(before)};
}

double loadAverage() {
    double load[1] = {0};
    return ::getloadavg(load, 1) == 1 ? load[0] : -1;
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 31;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string(argv[i]) == "--rounds") {
            rounds = std::max(1, std::atoi(argv[i + 1]));
        }
    }
    const menuvia::testing::TempSession session;
    if (!menuvia::bench::grantEverything() || !prepareTheScreen(session.home() / "Pictures")) {
        fmt::print(stderr, "cannot set the session up (run it under dbus-run-session)\n");
        return 1;
    }
    const auto log = session.root() / "menuvia.log";
    ::setenv("MENUVIA_LOG_FILE", log.c_str(), 1);
    const auto answers = session.writeFile("answers", "menu times 100000 -> cancel\n");
    ChildProcess application(bundleFolder() + "/Contents/MacOS/MenuviaPro",
                             {"--answers", answers.string()}, {{"MENUVIA_ECHO_PROMPTS", "1"}});
    if (!menuvia::bench::waitUntilListening(log, kPatience)) {
        fmt::print(stderr, "MenuviaPro did not start listening\n");
        return 1;
    }

    const double loadBefore = loadAverage();
    std::vector<double> totals;
    std::vector<double> openWall;
    std::vector<double> openCpu;
    measureOnce(application);  // warms the caches of both processes
    for (int i = 0; i < rounds; ++i) {
        if (auto total = measureOnce(application)) {
            totals.push_back(*total);
        } else {
            fmt::print(stderr, "round {}: no menu\n", i + 1);
        }
        const auto [wall, cpu] = timeOpenTool();
        openWall.push_back(wall);
        openCpu.push_back(cpu);
    }
    if (totals.empty()) {
        return 1;
    }
    const double fixed = std::chrono::duration<double, std::milli>(menuvia::kMenuDelay).count();
    const double total = median(totals);
    fmt::print("middle-button release to menu, MenuviaPro as its own process, {} rounds\n",
               totals.size());
    fmt::print("  load average {:.1f} before, {:.1f} after\n", loadBefore, loadAverage());
    fmt::print("  median {:.1f} ms (min {:.1f}, max {:.1f})\n", total,
               *std::min_element(totals.begin(), totals.end()),
               *std::max_element(totals.begin(), totals.end()));
    fmt::print(
        "  beyond the fixed {:.0f} ms wait: median {:.1f} ms, p90 {:.1f} ms (goal: at most "
        "10 ms)\n",
        fixed, total - fixed, percentile(totals, 0.9) - fixed);
    fmt::print("  MenuviaPro: {}\n", bundleFolder());
    fmt::print("  the open tool alone ({}): median {:.1f} ms wall (p90 {:.1f}), {:.1f} ms CPU\n",
               toolsFolder() + "/open", median(openWall), percentile(openWall, 0.9),
               median(openCpu));
    return 0;
}
