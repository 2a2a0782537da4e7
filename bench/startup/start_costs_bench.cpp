// Where a warm start of MenuviaPro spends its time, to the millisecond, and what it loads:
//
//   real start       the program from exec to ready (the line saying it listens for the Finder
//                    extension's requests): wall time, and the processor time of all its
//                    threads up to then; the shared objects it has mapped when ready
//   stat calls       (where strace is installed, one extra start) the stat-family calls of the
//                    process before it said it was ready
//   replay           a child of this program, linked with the same libraries, takes the steps of
//                    the program's start one by one, each timed from the moment it was forked:
//                      exec to main        fork, exec, the dynamic loader mapping and relocating
//                                          the libraries, static constructors
//                      program set-up      command line, log, bundle, standard defaults, sandbox
//                      user agent, default values, stores (both seeded, synchronized),
//                      application delegate (stores, sounds, grants, working lists),
//                      main interface, settings window,
//                      session bus         what is left to wait for of the connection, which
//                                          a thread of its own makes from the end of the
//                                          program's set-up (loading the bus module and its
//                                          libraries, the exchanges with the bus); while the
//                                          module loads, the loader holds its lock, and the
//                                          main thread's first use of a thread-local object
//                                          with a destructor waits for it, so most of the
//                                          load shows in the step that makes that first use
//                                          (the stores, as a rule),
//                      finish launching    the delegate's launch and observers,
//                      run loop to ready   the first turns of the main run loop
//                    The steps add up to the replay's own exec to ready; what the real start
//                    takes beyond that is printed as the difference, not hidden in a step.
//
//   bench_start_costs [--runs N] [--versus PROGRAM]
//
// 21 runs unless told, after one start that is not counted. --versus starts PROGRAM (another
// build's MenuviaPro) in alternating order with this build's, A B B A A B ..., and gives each
// one's median and the median of the pairs' ratios: a fair before and after on a machine that
// others share. The load average is printed before and after.

#include <fmt/format.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/app_delegate.h"
#include "app/entry.h"
#include "app/main_interface.h"
#include "bench/support/bench_session.h"
#include "bench/support/granted_store.h"
#include "bench/support/median.h"
#include "bench/support/process_time.h"
#include "bench/support/ready_line.h"
#include "platform/bundle.h"
#include "platform/defaults.h"
#include "platform/log.h"
#include "platform/notify.h"
#include "platform/program.h"
#include "platform/runloop.h"
#include "platform/ui/application.h"
#include "platform/ui/command_line.h"
#include "platform/ui/user_agent.h"
#include "rules/app_group.h"
#include "settings/settings_window.h"

namespace {

namespace fsys = std::filesystem;
using Clock = std::chrono::steady_clock;

using menuvia::bench::kReadyLine;
constexpr const char* kReplayOption = "--replay";
constexpr const char* kForkedAtVariable = "MENUVIA_BENCH_FORKED_AT";
constexpr auto kPatience = std::chrono::seconds(20);

using menuvia::bench::median;

double minimum(const std::vector<double>& values) {
    return values.empty() ? 0 : *std::min_element(values.begin(), values.end());
}

double loadAverage() {
    double load[1] = {0};
    return ::getloadavg(load, 1) == 1 ? load[0] : -1;
}

std::int64_t nowNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
        .count();
}

// A session of its own in the environment, which every child inherits; its root.
std::optional<fsys::path> makeSession() {
    ::setenv("MENUVIA_MAIN_BUNDLE", MENUVIA_BUNDLE_DIR, 1);
    return menuvia::bench::enterNewSession("menuvia-start-costs");
}

// ---- The replay child ----------------------------------------------------------------------

// Takes the program's start step by step (app/main.cpp, app/entry.cpp) and prints each step's
// end, in seconds from the fork, as "NAME<TAB>SECONDS" lines.
int replay(int argc, char** argv) {
    const char* forkedAt = std::getenv(kForkedAtVariable);
    const std::int64_t start = forkedAt != nullptr ? std::atoll(forkedAt) : nowNanoseconds();
    std::vector<std::pair<std::string, std::int64_t>> ends;
    const auto mark = [&ends](const char* step) { ends.emplace_back(step, nowNanoseconds()); };
    mark("exec to main");

    const char* programArguments[] = {argv[0], nullptr};
    const auto commandLine =
        platform::ui::parseCommandLine(1, programArguments, "MenuviaPro", "replay");
    platform::initializeProgram(1, const_cast<char**>(programArguments), "MenuviaPro");
    platform::DistributedNotificationCenter::shared().connectAhead();
    mark("program set-up");
    platform::ui::installDefaultUserAgent(commandLine.answers, commandLine.userAgent);
    mark("user agent");
    platform::Value preferences = platform::Dictionary{};
    if (const auto path = platform::Bundle::main().pathForResource("DefaultPreferences", "plist")) {
        preferences = platform::readPropertyListFile(*path).value_or(platform::Dictionary{});
    }
    menuvia::setDefaultPreferences(preferences);
    mark("default values");
    auto& standard = platform::Defaults::standard();
    menuvia::seedDefaults(menuvia::defaultPreferences(), menuvia::groupStore(), standard);
    standard.synchronize();
    standard.set("willPopupMenu", false);
    mark("stores");
    platform::log::Capture log;
    auto& application = platform::ui::Application::shared();
    auto delegate = std::make_unique<menuvia::AppDelegate>();
    menuvia::AppDelegate::setAppDelegate(delegate.get());
    application.setDelegate(delegate.get());
    mark("application delegate");
    menuvia::loadMainInterface(*delegate);
    mark("main interface");
    const auto settings = menuvia::SettingsWindow::load(*delegate);
    mark("settings window");
    // Started on another thread after the program's set-up and waited for by the first post
    // inside finish launching; the wait is taken out to be seen.
    (void)platform::DistributedNotificationCenter::shared().connectedToBus();
    mark("session bus");
    application.finishLaunching();
    mark("finish launching");
    const bool ready = platform::RunLoop::main().runUntil(
        [&log] { return log.contains(kReadyLine); }, platform::Seconds(kPatience));
    mark("run loop to ready");

    std::int64_t previous = start;
    for (const auto& [step, end] : ends) {
        std::printf("%s\t%.6f\n", step.c_str(), static_cast<double>(end - previous) * 1e-9);
        previous = end;
    }
    std::fflush(stdout);
    (void)argc;
    // Ends at once, as the real start is ended once ready: no orderly shutdown to time.
    std::_Exit(ready ? 0 : 1);
}

// ---- Starts seen from outside ----------------------------------------------------------------

struct Child {
    pid_t process = -1;
    int output = -1;  // the read end of its standard output and error
};

Child spawn(const std::vector<std::string>& arguments,
            const std::vector<std::pair<std::string, std::string>>& environment = {}) {
    Child child;
    int ends[2];
    if (::pipe(ends) != 0) {
        return child;
    }
    std::vector<char*> argv;
    for (const auto& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    child.process = ::fork();
    if (child.process == 0) {
        for (const auto& [name, value] : environment) {
            ::setenv(name.c_str(), value.c_str(), 1);
        }
        ::dup2(ends[1], STDOUT_FILENO);
        ::dup2(ends[1], STDERR_FILENO);
        ::close(ends[0]);
        ::close(ends[1]);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(ends[1]);
    child.output = ends[0];
    return child;
}

// Reads the child's output until a line holds text; all that was read, or nothing at its end.
std::optional<std::string> readUntil(const Child& child, const std::string& text) {
    std::string seen;
    char buffer[4096];
    for (ssize_t got; (got = ::read(child.output, buffer, sizeof buffer)) > 0;) {
        seen.append(buffer, static_cast<std::size_t>(got));
        if (seen.find(text) != std::string::npos) {
            return seen;
        }
    }
    return std::nullopt;
}

void endChild(Child& child, int signal = SIGTERM) {
    ::kill(child.process, signal);
    ::close(child.output);
    int status = 0;
    ::waitpid(child.process, &status, 0);
}

// The shared objects a process has mapped, by file name.
std::set<std::string> mappedLibraries(pid_t process) {
    std::set<std::string> libraries;
    std::ifstream maps("/proc/" + std::to_string(process) + "/maps");
    for (std::string line; std::getline(maps, line);) {
        const auto slash = line.find('/');
        if (slash == std::string::npos) {
            continue;
        }
        const fsys::path file = line.substr(slash);
        if (file.filename().string().find(".so") != std::string::npos) {
            libraries.insert(file.filename().string());
        }
    }
    return libraries;
}

struct RealStart {
    double seconds = -1;  // negative when it never got ready
    double processorSeconds = 0;
    std::set<std::string> libraries;
};

RealStart startOnce(const std::string& program) {
    RealStart start;
    const auto began = Clock::now();
    Child child = spawn({program});
    if (readUntil(child, kReadyLine)) {
        start.seconds = std::chrono::duration<double>(Clock::now() - began).count();
        start.processorSeconds = menuvia::bench::processorSecondsOf(child.process);
        start.libraries = mappedLibraries(child.process);
    }
    endChild(child);
    return start;
}

// The stat-family calls of one start before it said it was ready, as strace saw them; nothing
// where strace is not installed.
std::optional<int> statCallsBeforeReady(const std::string& program, const fsys::path& folder) {
    const std::string strace = "/usr/bin/strace";
    if (!fsys::exists(strace)) {
        return std::nullopt;
    }
    const auto trace = folder / "start.trace";
    Child child =
        spawn({strace, "-f", "-qq", "-s", "256", "-e",
               "trace=stat,lstat,fstat,newfstatat,statx,write", "-o", trace.string(), program});
    const bool ready = readUntil(child, kReadyLine).has_value();
    // The traced program is strace's child; ending strace detaches it, so it is ended first.
    std::ifstream children("/proc/" + std::to_string(child.process) + "/task/" +
                           std::to_string(child.process) + "/children");
    for (pid_t traced = 0; children >> traced;) {
        ::kill(traced, SIGTERM);
    }
    ::close(child.output);
    int status = 0;
    ::waitpid(child.process, &status, 0);
    if (!ready) {
        return std::nullopt;
    }
    int calls = 0;
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);) {
        if (line.find(kReadyLine) != std::string::npos) {
            break;
        }
        if (line.find("stat") != std::string::npos && line.find("resumed>") == std::string::npos &&
            line.find(" write(") == std::string::npos) {
            ++calls;
        }
    }
    return calls;
}

// Runs the replay child and reads its steps, in order.
std::vector<std::pair<std::string, double>> replaySteps(const std::string& self) {
    std::vector<std::pair<std::string, double>> steps;
    const std::string forkedAt = std::to_string(nowNanoseconds());
    Child child = spawn({self, kReplayOption}, {{kForkedAtVariable, forkedAt}});
    std::string output;
    char buffer[4096];
    for (ssize_t got; (got = ::read(child.output, buffer, sizeof buffer)) > 0;) {
        output.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(child.output);
    int status = 0;
    ::waitpid(child.process, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return {};
    }
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        const auto tab = line.find('\t');
        if (tab != std::string::npos && line.find(' ', tab) == std::string::npos) {
            steps.emplace_back(line.substr(0, tab), std::strtod(line.c_str() + tab + 1, nullptr));
        }
    }
    return steps;
}

struct Series {
    std::string program;
    std::vector<double> seconds;
    std::vector<double> processorSeconds;
    std::set<std::string> libraries;
};

void printSeries(const char* title, const Series& series) {
    fmt::print("{}: {}\n", title, series.program);
    fmt::print("  exec to ready    median {:6.1f} ms, min {:6.1f} ms, of {} warm starts\n",
               median(series.seconds) * 1e3, minimum(series.seconds) * 1e3, series.seconds.size());
    fmt::print("  processor time   median {:6.1f} ms (all its threads, up to ready)\n",
               median(series.processorSeconds) * 1e3);
    std::string names;
    for (const auto& library : series.libraries) {
        names += (names.empty() ? "" : " ") + library;
    }
    fmt::print("  shared objects   {} mapped when ready: {}\n", series.libraries.size(), names);
}

int measure(int runs, const std::optional<std::string>& versus) {
    const auto root = makeSession();
    if (!root) {
        fmt::print(stderr, "could not make a session folder\n");
        return 1;
    }
    const menuvia::bench::RemovedAtEnd removed(*root);
    menuvia::bench::markPastTheFirstStart();
    const std::string self = fsys::read_symlink("/proc/self/exe").string();
    Series ours{MENUVIA_APP_PROGRAM, {}, {}, {}};
    Series theirs{versus.value_or(""), {}, {}, {}};
    std::vector<double> ratios;
    const double loadBefore = loadAverage();
    for (int run = 0; run <= runs; ++run) {
        // A B, then B A: a drift of the machine's speed hits both sides alike.
        const bool oursFirst = run % 2 == 0;
        std::optional<RealStart> a;
        std::optional<RealStart> b;
        if (versus && !oursFirst) {
            b = startOnce(*versus);
        }
        a = startOnce(ours.program);
        if (versus && oursFirst) {
            b = startOnce(*versus);
        }
        if (a->seconds < 0 || (b && b->seconds < 0)) {
            fmt::print(stderr, "a program did not get ready\n");
            fsys::remove_all(*root);
            return 1;
        }
        if (run == 0) {
            continue;  // the first start warms the caches
        }
        ours.seconds.push_back(a->seconds);
        ours.processorSeconds.push_back(a->processorSeconds);
        ours.libraries = a->libraries;
        if (b) {
            theirs.seconds.push_back(b->seconds);
            theirs.processorSeconds.push_back(b->processorSeconds);
            theirs.libraries = b->libraries;
            ratios.push_back(a->seconds / b->seconds);
        }
    }
    std::map<std::string, std::vector<double>> steps;
    std::vector<std::string> order;
    std::vector<double> replayTotals;
    for (int run = 0; run < runs; ++run) {
        double total = 0;
        for (const auto& [step, seconds] : replaySteps(self)) {
            if (!steps.contains(step)) {
                order.push_back(step);
            }
            steps[step].push_back(seconds);
            total += seconds;
        }
        replayTotals.push_back(total);
    }
    const auto statCalls = statCallsBeforeReady(ours.program, *root);
    const auto theirStatCalls = versus ? statCallsBeforeReady(*versus, *root) : std::nullopt;
    const double loadAfter = loadAverage();
    fsys::remove_all(*root);

    fmt::print("load average {:.1f} before, {:.1f} after\n", loadBefore, loadAfter);
    printSeries("this build", ours);
    if (statCalls) {
        fmt::print("  stat calls       {} before ready\n", *statCalls);
    }
    if (versus) {
        printSeries("versus", theirs);
        if (theirStatCalls) {
            fmt::print("  stat calls       {} before ready\n", *theirStatCalls);
        }
        fmt::print("this build / versus, pair by pair: median {:.3f} (min {:.3f}, max {:.3f})\n",
                   median(ratios), minimum(ratios),
                   *std::max_element(ratios.begin(), ratios.end()));
    }
    fmt::print(
        "replay of this build's start, median of {} (each step from the end of the one "
        "before):\n",
        runs);
    double attributed = 0;
    for (const auto& step : order) {
        const double value = median(steps[step]);
        attributed += value;
        fmt::print("  {:<22} {:6.1f} ms\n", step, value * 1e3);
    }
    fmt::print("  {:<22} {:6.1f} ms  (the medians' sum; the replay's own median {:.1f} ms)\n",
               "exec to ready", attributed * 1e3, median(replayTotals) * 1e3);
    fmt::print("  {:<22} {:6.1f} ms  (the real start's median less the replay's)\n",
               "real start beyond it", (median(ours.seconds) - median(replayTotals)) * 1e3);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == kReplayOption) {
        return replay(argc, argv);
    }
    int runs = 21;
    std::optional<std::string> versus;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--runs" && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else if (option == "--versus" && i + 1 < argc) {
            versus = fsys::absolute(argv[++i]).string();
        } else {
            fmt::print(stderr, "usage: bench_start_costs [--runs N] [--versus PROGRAM]\n");
            return 2;
        }
    }
    return measure(runs, versus);
}
