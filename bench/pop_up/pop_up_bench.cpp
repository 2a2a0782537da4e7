// The pop-up menu's latency: from the release of the middle button over a Finder window to the
// menu being handed its paths, with Finder answering every key at once (key delay 0). Prints
// the median and spread over the rounds, what the capture adds beyond its fixed 50 ms wait for
// the menu, and the share of the time spent polling the pasteboard.
//
//   bench_pop_up [--rounds N]     (41 rounds unless told)
//
// Goal: the capture adds no more than 20 ms beyond its fixed waits.
//
// The polling is timed from outside: a watcher thread notes when the capture clears the
// pasteboard (the change count moves) and when the capture stops being busy.

#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/access/grant_keeper_persist.h"
#include "app/app_delegate.h"
#include "bench/support/median.h"
#include "menu/finder_selection_capture.h"
#include "menu/pop_up_trigger.h"
#include "platform/bookmark.h"
#include "platform/desktop.h"
#include "platform/input.h"
#include "platform/pasteboard.h"
#include "platform/runloop.h"
#include "platform/session.h"
#include "platform/url.h"
#include "tests/support/temp_session.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Round {
    double total = 0;    // release to menu, seconds
    double polling = 0;  // pasteboard cleared to capture no longer busy
};

struct Watch {
    std::atomic<bool> running{true};
    std::atomic<Clock::rep> cleared{0};
    std::atomic<Clock::rep> idle{0};
};

double seconds(Clock::duration duration) {
    return std::chrono::duration<double>(duration).count();
}

using menuvia::bench::median;

void storeGrant(const std::string& path) {
    const auto url = platform::Url::fileUrl(path);
    if (auto data = platform::createBookmarkData(url, {.securityScope = true}); data.ok()) {
        menuvia::GrantKeeperPersist().setBookmarkData(*data, url);
    }
}

Round measureOnce(menuvia::AppDelegate& app, bool& shown, platform::Point at) {
    auto& flags = *app.popUpTrigger().flags;
    Watch watch;
    const auto before = platform::Pasteboard::general().changeCount();
    std::thread watcher([&] {
        bool wasBusy = false;
        while (watch.running) {
            const auto now = Clock::now().time_since_epoch().count();
            if (watch.cleared == 0 && platform::Pasteboard::general().changeCount() != before) {
                watch.cleared = now;
            }
            const bool busy = flags.busy;
            if (wasBusy && !busy && watch.idle == 0) {
                watch.idle = now;
            }
            wasBusy = wasBusy || busy;
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    });
    shown = false;
    platform::postEvent(platform::Event::mouse(platform::EventType::OtherMouseDown, at, 2));
    const auto released = Clock::now();
    platform::postEvent(platform::Event::mouse(platform::EventType::OtherMouseUp, at, 2));
    platform::RunLoop::main().runUntil([&] { return shown; }, std::chrono::seconds(3));
    const auto menuShown = Clock::now();
    watch.running = false;
    watcher.join();
    Round round;
    round.total = seconds(menuShown - released);
    if (watch.cleared != 0 && watch.idle != 0) {
        round.polling = seconds(Clock::duration(watch.idle - watch.cleared));
    }
    return round;
}

// On a Linux desktop the runtime folder (the session's state and pasteboards) is in memory;
// /tmp, where the temporary session lies, may not be.
class MemoryRuntimeFolder {
  public:
    MemoryRuntimeFolder() {
        std::string pattern = "/dev/shm/menuvia-bench-XXXXXX";
        if (std::filesystem::is_directory("/dev/shm") && ::mkdtemp(pattern.data()) != nullptr) {
            folder_ = pattern;
            if (const char* previous = std::getenv("XDG_RUNTIME_DIR")) {
                previous_ = previous;
            }
            ::setenv("XDG_RUNTIME_DIR", folder_.c_str(), 1);
            platform::resetSession();
        }
    }
    ~MemoryRuntimeFolder() {
        if (folder_.empty()) {
            return;
        }
        ::setenv("XDG_RUNTIME_DIR", previous_.c_str(), 1);
        platform::resetSession();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    MemoryRuntimeFolder(const MemoryRuntimeFolder&) = delete;
    MemoryRuntimeFolder& operator=(const MemoryRuntimeFolder&) = delete;

  private:
    std::filesystem::path folder_;
    std::string previous_;
};

}  // namespace

int main(int argc, char** argv) {
    int rounds = 41;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string(argv[i]) == "--rounds") {
            rounds = std::max(1, std::atoi(argv[i + 1]));
        }
    }
    menuvia::testing::TempSession session;
    const MemoryRuntimeFolder runtime;
    ::setenv("MENUVIA_MAIN_BUNDLE", MENUVIA_BUNDLE_DIR, 1);
    platform::desktop::setAccessibilityTrusted(platform::desktop::currentProgramIdentity(), true);
    const auto library = session.home() / "Library";
    const auto photos = session.home() / "Pictures";
    std::filesystem::create_directories(library);
    std::filesystem::create_directories(photos);
    std::ofstream(photos / "photo.jpg") << "x";
    storeGrant(library.string());

    menuvia::AppDelegate app;
    menuvia::AppDelegate::setAppDelegate(&app);
    app.realLibraryPath = library.string();
    app.savedAlertVolume = 0.5;
    bool shown = false;
    app.popUpTrigger().presentMenu = [&](const std::vector<std::string>&, bool) { shown = true; };
    app.startCGEvent();

    const auto window = platform::desktop::openFinderWindow(photos);
    platform::desktop::setFinderWindowBounds(window, {100, 100, 600, 400});
    platform::desktop::setFinderSelection(window, {"photo.jpg"});

    std::vector<double> totals;
    std::vector<double> shares;
    measureOnce(app, shown, {300, 300});  // warms the tool and the caches
    for (int i = 0; i < rounds; ++i) {
        const auto round = measureOnce(app, shown, {300, 300});
        if (!shown) {
            fmt::print(stderr, "round {}: no menu\n", i + 1);
            continue;
        }
        totals.push_back(round.total);
        shares.push_back(round.total > 0 ? round.polling / round.total : 0);
    }
    const double fixed = seconds(menuvia::kMenuDelay);
    const double total = median(totals);
    fmt::print("middle-button release to menu, Finder key delay 0, {} rounds\n", totals.size());
    fmt::print("  median {:.1f} ms (min {:.1f}, max {:.1f})\n", total * 1000,
               *std::min_element(totals.begin(), totals.end()) * 1000,
               *std::max_element(totals.begin(), totals.end()) * 1000);
    fmt::print("  beyond the fixed {:.0f} ms wait: {:.1f} ms (goal: at most 20 ms)\n", fixed * 1000,
               (total - fixed) * 1000);
    fmt::print("  share spent polling the pasteboard: {:.1f} %\n", median(shares) * 100);
    menuvia::AppDelegate::setAppDelegate(nullptr);
    return 0;
}
