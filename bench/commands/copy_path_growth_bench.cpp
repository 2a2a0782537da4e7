// "Copy Path" and "Copy File(Folder) Name" on a Finder selection of 10, 1 000 and 100 000
// items, as a person meets them: MenuviaPro runs as its own process, a Finder window of the
// desktop stand-in shows the items' folder with all of them selected and the pointer over it,
// and this process presses and releases the middle button. Timed from the release until the
// general pasteboard holds the command's text (the paths, or the names without their last
// extension, one per line), through the selection capture, the menu and the command; the CPU
// time is MenuviaPro's over the same span (Finder's keys are applied by the process that posts
// them, so Finder's copy of the selection is counted too).
//
//   dbus-run-session -- bench_copy_path_growth [--sizes 10,1000,100000] [--runs N]
//
// Prints the same table as bench_command_growth. The fixed cost holds the capture's fixed wait
// for the menu (50 ms). Goal: linear growth; 10 000 items within 0.5 s and 100 000 within 5 s.

#include <fmt/format.h>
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

#include "bench/commands/growth_table.h"
#include "bench/support/granted_store.h"
#include "bench/support/median.h"
#include "bench/support/process_time.h"
#include "bench/support/ready_line.h"
#include "platform/desktop.h"
#include "platform/input.h"
#include "platform/pasteboard.h"
#include "platform/path.h"
#include "tests/platform/notify/child_process.h"
#include "tests/support/temp_session.h"

namespace {

namespace fsys = std::filesystem;
using Clock = std::chrono::steady_clock;
using menuvia::bench::RunTime;
using menuvia::testing::ChildProcess;

constexpr auto kPatience = std::chrono::seconds(30);
constexpr auto kPollInterval = std::chrono::microseconds(500);

struct Family {
    const char* title;  // the menu item picked
    std::string (*line)(const std::string& path);
};

std::string wholePath(const std::string& path) {
    return path;
}

std::string nameWithoutExtension(const std::string& path) {
    return platform::path::deletingExtension(platform::path::lastComponent(path));
}

const Family kFamilies[] = {
    {"Copy Path", wholePath},
    {"Copy File(Folder) Name", nameWithoutExtension},
};

int runTool(const std::vector<std::string>& arguments) {
    ChildProcess tool(std::string(MENUVIA_TOOLS_DIR) + "/desktop", arguments);
    tool.finish(std::chrono::seconds(20));
    return tool.exitStatus();
}

struct Items {
    fsys::path folder;
    std::vector<std::string> names;
};

Items makeItems(const fsys::path& folder, std::size_t count) {
    Items items{folder, {}};
    fsys::create_directories(folder);
    items.names.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        items.names.push_back(fmt::format("item {:06}.tar.gz", i));
        std::ofstream(folder / items.names.back()) << "x";
    }
    return items;
}

// The front window shows the items, all selected, with the pointer over it.
bool showSelected(const Items& items) {
    const std::uint32_t window = platform::desktop::openFinderWindow(items.folder);
    return platform::desktop::setFinderWindowBounds(window, {{100, 100}, {600, 400}}) &&
           platform::desktop::setFinderSelection(window, items.names) &&
           runTool({"move-pointer", "--window", items.folder.string()}) == 0;
}

// The text the command leaves, one line per item in the selection's order.
std::string expectedText(const Family& family, const Items& items) {
    std::string text;
    for (const auto& name : items.names) {
        if (!text.empty()) {
            text += '\n';
        }
        text += family.line((items.folder / name).string());
    }
    return text;
}

// Reads MenuviaPro's echo of the menu up to its end (an empty line), so its output never fills.
bool readMenu(ChildProcess& application) {
    if (!application.waitForLine("[menu]", kPatience)) {
        return false;
    }
    for (auto line = application.readLine(kPatience); line;
         line = application.readLine(kPatience)) {
        if (line->empty()) {
            return true;
        }
    }
    return false;
}

// How many times the pasteboard changes from the click to the command's text, seen once on a
// small selection: the capture clears it, Finder writes the paths, the command writes its text.
std::optional<std::int64_t> changesPerRound(ChildProcess& application, const Family& family,
                                            const Items& items) {
    const std::string expected = expectedText(family, items);
    auto pasteboard = platform::Pasteboard::general();
    const auto before = pasteboard.changeCount();
    const platform::Point at = platform::cursorPosition();
    platform::postEvent(platform::Event::mouse(platform::EventType::OtherMouseDown, at,
                                               platform::mouse_button::Center));
    platform::postEvent(platform::Event::mouse(platform::EventType::OtherMouseUp, at,
                                               platform::mouse_button::Center));
    if (!readMenu(application)) {
        return std::nullopt;
    }
    // The menu's pick sends the command before the menu returns; its text may still be on its
    // way to the pasteboard.
    const auto deadline = Clock::now() + kPatience;
    while (pasteboard.string() != expected) {
        if (Clock::now() > deadline) {
            return std::nullopt;
        }
        std::this_thread::sleep_for(kPollInterval);
    }
    return pasteboard.changeCount() - before;
}

// Release to the command's text on the pasteboard; nothing when it never came.
std::optional<RunTime> timeRound(ChildProcess& application, const Family& family,
                                 const Items& items, std::int64_t changes) {
    const std::string expected = expectedText(family, items);
    auto pasteboard = platform::Pasteboard::general();
    const auto before = pasteboard.changeCount();
    const double cpuBefore = menuvia::bench::processorSecondsOf(application.pid());
    const platform::Point at = platform::cursorPosition();
    platform::postEvent(platform::Event::mouse(platform::EventType::OtherMouseDown, at,
                                               platform::mouse_button::Center));
    const auto released = Clock::now();
    platform::postEvent(platform::Event::mouse(platform::EventType::OtherMouseUp, at,
                                               platform::mouse_button::Center));
    // The change count moves as each write starts; the text is read once the last one has.
    std::optional<RunTime> time;
    bool counted = false;
    while (Clock::now() - released < kPatience) {
        counted = counted || pasteboard.changeCount() - before >= changes;
        if (counted && pasteboard.string() == expected) {
            time = RunTime{std::chrono::duration<double>(Clock::now() - released).count(),
                           menuvia::bench::processorSecondsOf(application.pid()) - cpuBefore};
            break;
        }
        std::this_thread::sleep_for(kPollInterval);
    }
    if (!readMenu(application)) {
        return std::nullopt;
    }
    return time;
}

// Every size of one family, with MenuviaPro started for it and picking its item in every menu.
std::optional<std::vector<std::optional<RunTime>>> measureFamily(
    const Family& family, const menuvia::testing::TempSession& session,
    const std::vector<Items>& folders, int runs) {
    const auto log = session.root() / fmt::format("{}.log", family.title);
    ::setenv("MENUVIA_LOG_FILE", log.c_str(), 1);
    const auto answers = session.writeFile(
        "answers", fmt::format("menu times 1000000 -> pick \"{}\"\n", family.title));
    ChildProcess application(std::string(MENUVIA_BUNDLE_DIR) + "/Contents/MacOS/MenuviaPro",
                             {"--answers", answers.string()}, {{"MENUVIA_ECHO_PROMPTS", "1"}});
    if (!menuvia::bench::waitUntilListening(log, std::chrono::seconds(20)) ||
        !showSelected(folders.front())) {
        return std::nullopt;
    }
    // What the family before left on the pasteboard (every item of its largest selection) is
    // not this family's to clear.
    platform::Pasteboard::general().clearContents();
    const auto changes = changesPerRound(application, family, folders.front());
    if (!changes || *changes <= 0) {
        return std::nullopt;
    }
    std::vector<std::optional<RunTime>> times;
    for (const auto& items : folders) {
        std::vector<double> seconds;
        std::vector<double> cpu;
        if (!showSelected(items)) {
            return std::nullopt;
        }
        for (int i = 0; i < runs; ++i) {
            if (const auto time = timeRound(application, family, items, *changes)) {
                seconds.push_back(time->seconds);
                cpu.push_back(time->cpu);
            }
        }
        times.push_back(seconds.empty() ? std::nullopt
                                        : std::optional(RunTime{menuvia::bench::median(seconds),
                                                                menuvia::bench::median(cpu)}));
    }
    return times;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::size_t> sizes{10, 1000, 100000};
    int runs = 3;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--sizes") {
            sizes = menuvia::bench::parseSizes(argv[i + 1]);
        } else if (option == "--runs") {
            runs = std::max(1, std::atoi(argv[i + 1]));
        }
    }
    if (sizes.size() < 2) {
        fmt::print(stderr, "usage: bench_copy_path_growth [--sizes A,B,C] [--runs N]\n");
        return 2;
    }
    const menuvia::testing::TempSession session;
    if (!menuvia::bench::grantEverything() || runTool({"trust"}) != 0) {
        fmt::print(stderr, "cannot set the session up (run it under dbus-run-session)\n");
        return 1;
    }
    std::vector<Items> folders;
    folders.reserve(sizes.size());
    for (const std::size_t count : sizes) {
        folders.push_back(makeItems(session.home() / fmt::format("Items {}", count), count));
    }
    int failures = 0;
    fmt::print("load average {:.1f}\n", menuvia::bench::loadAverage());
    menuvia::bench::printGrowthHeader();
    for (const auto& family : kFamilies) {
        const auto times = measureFamily(family, session, folders, runs);
        if (!times) {
            fmt::print("{:<40} failed: no menu or no text\n", family.title);
            ++failures;
            continue;
        }
        failures += int(std::count(times->begin(), times->end(), std::nullopt));
        menuvia::bench::printFamily(family.title, sizes, *times);
    }
    fmt::print("load average {:.1f}\n", menuvia::bench::loadAverage());
    return failures == 0 ? 0 : 1;
}
