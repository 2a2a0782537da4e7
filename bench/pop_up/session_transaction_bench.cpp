// What one transaction on the desktop session costs, as the session's record of posted events
// fills up: a read (the pointer's position, the window list) and a posted event. The pop-up
// menu's way runs some twenty of them in MenuviaPro, its tools and Finder's stand-in, so their
// cost must not grow with the number of events posted before.
//
//   dbus-run-session -- bench_session_transactions [--rounds N]     (200 rounds unless told)

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "bench/support/median.h"
#include "platform/desktop.h"
#include "platform/input.h"
#include "tests/support/temp_session.h"

namespace {

using Clock = std::chrono::steady_clock;

double microsecondsPerCall(int rounds, const std::function<void()>& call) {
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        const auto start = Clock::now();
        call();
        times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    return menuvia::bench::median(times);
}

void measure(const char* when, int rounds) {
    const platform::Point at = platform::cursorPosition();
    const double read = microsecondsPerCall(rounds, [] { (void)platform::cursorPosition(); });
    const double windows = microsecondsPerCall(rounds, [] { (void)platform::onScreenWindows(); });
    // Posted to a process that is no application: nothing changes but the record of events.
    const double posted = microsecondsPerCall(rounds, [&] {
        platform::postEventToProcess(
            1, platform::Event::mouse(platform::EventType::MouseMoved, at, 0));
    });
    fmt::print("  {}: read {:.0f} us, window list {:.0f} us, posted event {:.0f} us\n", when, read,
               windows, posted);
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 200;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string(argv[i]) == "--rounds") {
            rounds = std::max(1, std::atoi(argv[i + 1]));
        }
    }
    const menuvia::testing::TempSession session;
    fmt::print("desktop session transactions, median of {} calls\n", rounds);
    platform::desktop::clearPostedEvents();
    measure("no event recorded before", rounds);
    const platform::Point at = platform::cursorPosition();
    for (int i = 0; i < 1000; ++i) {
        platform::postEventToProcess(
            1, platform::Event::mouse(platform::EventType::MouseMoved, at, 0));
    }
    measure("1000 events posted before", rounds);
    return 0;
}
