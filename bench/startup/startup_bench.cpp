// MenuviaPro from exec to ready (the line saying it listens for the Finder extension's requests),
// the median of several warm starts, and where the time goes:
//
//   loader           the dynamic loader mapping and relocating the shared libraries before
//                    main, as the loader itself counts it (its statistics, in processor ticks)
//   program set-up   bundle, Info.plist, the standard defaults' domain, entering the sandbox
//   default values   DefaultPreferences.plist read from the bundle
//   stores           both stores read and seeded with the missing default values
//   session bus      the distributed notification centre's connection and one observer
//
// The loader is measured in the starts themselves; the other steps one by one in a child that
// takes them as the program does. What they leave of the whole is the application's objects,
// the settings window and the first turns of the run loop.
//
//   bench_startup [--runs N] [--bundle DIR] [--records N [--all-lists] [--wrong-typed]]
//
// Runs 20 starts unless told, after one start that is not counted. With --records, both stores
// hold the common-path list (with --all-lists every rule list) at N records before the first
// start; with --wrong-typed, every third record is of the wrong
// kind or has fields of the wrong types, as a damaged or foreign store would. Goal: 100 000
// records to ready within 1 s, wrong-typed ones no slower.
//
// Each start also gives the processor time of all the program's threads up to ready, which
// other work on the machine changes less than the wall time.
//
// --bundle starts the program of another copy of the bundle (a build to compare with); the
// steps are always those of this build.
//
// The services program is not launched: the session is made as if a first start had done so.

#include <fmt/format.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__x86_64__)
#include <x86intrin.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/entry.h"
#include "bench/support/bench_session.h"
#include "bench/support/granted_store.h"
#include "bench/support/median.h"
#include "bench/support/process_time.h"
#include "bench/support/ready_line.h"
#include "bench/support/store_records.h"
#include "platform/bundle.h"
#include "platform/defaults.h"
#include "platform/notify.h"
#include "platform/program.h"
#include "platform/value.h"
#include "rules/app_group.h"

namespace {

namespace fsys = std::filesystem;
using Clock = std::chrono::steady_clock;

using menuvia::bench::kReadyLine;
constexpr const char* kStagesOption = "--stages";
constexpr const char* kLoaderLine = "total startup time in dynamic loader:";

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

using menuvia::bench::median;

struct Stores {
    int records = 0;
    bool wrongTyped = false;
    bool allLists = false;
};

// Both stores of the program, every rule list at stores.records records.
void fillStores(const Stores& stores) {
    const platform::Array records =
        menuvia::bench::commonPathRecords(stores.records, stores.wrongTyped);
    auto& standard = platform::Defaults::suite(platform::Bundle::main().bundleIdentifier());
    auto& group = platform::Defaults::suite(menuvia::kGroupSuite);
    const std::vector<const char*> keys =
        stores.allLists
            ? std::vector<const char*>{"arrOfCreateNewFile", "arrOfCopyFilesTo", "arrOfCommonPath",
                                       "arrOfCustomIcon", "arrOfOthers"}
            : std::vector<const char*>{"arrOfCommonPath"};
    for (const char* key : keys) {
        standard.set(key, records);
        group.set(key, records);
    }
}

// Processor ticks per second, as the loader's statistics count them; 0 where unknown.
double ticksPerSecond() {
#if defined(__x86_64__)
    const auto start = Clock::now();
    const unsigned long long first = __rdtsc();
    while (secondsSince(start) < 0.05) {
    }
    const unsigned long long last = __rdtsc();
    return static_cast<double>(last - first) / secondsSince(start);
#else
    return 0;
#endif
}

// The loader's own count of ticks for the process, from its statistics in the output; -1 when
// it gave none.
double loaderTicks(const std::string& output, pid_t process) {
    const std::string prefix = std::to_string(process) + ":";
    for (std::size_t at = output.find(kLoaderLine); at != std::string::npos;
         at = output.find(kLoaderLine, at + 1)) {
        const std::size_t lineStart = output.rfind('\n', at) + 1;
        if (output.find(prefix, lineStart) != output.find_first_not_of(" \t", lineStart)) {
            continue;  // another process: the services program inherits the setting
        }
        return std::strtod(output.c_str() + at + std::strlen(kLoaderLine), nullptr);
    }
    return -1;
}

struct Start {
    double seconds = -1;      // exec to ready, negative when it never said so
    double loaderTicks = -1;  // negative when the loader did not tell
    double cpuSeconds = -1;   // processor time of all its threads to ready; negative if unknown
};

// Starts the program, reads its output until it is ready, ends it.
Start timeToReady(const std::vector<std::string>& arguments) {
    Start start;
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) {
        return start;
    }
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (const auto& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    const auto began = Clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(pipeEnds[1], STDERR_FILENO);
        ::dup2(pipeEnds[1], STDOUT_FILENO);
        ::close(pipeEnds[0]);
        ::setenv("LD_DEBUG", "statistics", 1);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(pipeEnds[1]);
    std::string seen;
    char buffer[4096];
    for (ssize_t got; (got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) {
        seen.append(buffer, std::size_t(got));
        if (seen.find(kReadyLine) != std::string::npos) {
            start.seconds = secondsSince(began);
            start.cpuSeconds = menuvia::bench::processorSecondsOf(child);
            break;
        }
    }
    ::kill(child, SIGTERM);
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    start.loaderTicks = loaderTicks(seen, child);
    return start;
}

// The child: each step of a start, timed, printed as "NAME SECONDS" lines.
int timeStages(int argc, char** argv) {
    std::vector<std::pair<std::string, double>> stages;
    auto start = Clock::now();
    platform::initializeProgram(argc, argv, "MenuviaPro");
    stages.emplace_back("program set-up", secondsSince(start));
    start = Clock::now();
    platform::Value preferences;
    if (const auto path = platform::Bundle::main().pathForResource("DefaultPreferences", "plist")) {
        preferences = platform::readPropertyListFile(*path).value_or(platform::Value());
    }
    stages.emplace_back("default values", secondsSince(start));
    start = Clock::now();
    menuvia::seedDefaults(preferences, platform::Defaults::suite(menuvia::kGroupSuite),
                          platform::Defaults::standard());
    stages.emplace_back("stores", secondsSince(start));
    start = Clock::now();
    auto& center = platform::DistributedNotificationCenter::shared();
    center.removeObserver(
        center.addObserver("MenuviaBenchProbe", std::nullopt, [](const auto&) {}));
    stages.emplace_back("session bus", secondsSince(start));
    for (const auto& [name, seconds] : stages) {
        std::printf("%s\t%.6f\n", name.c_str(), seconds);
    }
    return 0;
}

std::map<std::string, double> stagesOfOneRun(const std::string& self) {
    std::map<std::string, double> stages;
    std::string command = "'" + self + "' " + kStagesOption;
    if (FILE* output = ::popen(command.c_str(), "r")) {
        char name[64];
        double seconds = 0;
        while (std::fscanf(output, " %63[^\t]\t%lf", name, &seconds) == 2) {
            stages[name] = seconds;
        }
        ::pclose(output);
    }
    return stages;
}

int measure(int runs, const Stores& stores, const std::string& bundle) {
    ::setenv("MENUVIA_MAIN_BUNDLE", bundle.c_str(), 1);
    const auto root = menuvia::bench::enterNewSession("menuvia-startup-bench");
    if (!root) {
        fmt::print(stderr, "could not make a session folder\n");
        return 1;
    }
    const menuvia::bench::RemovedAtEnd removed(*root);
    menuvia::bench::markPastTheFirstStart();
    if (stores.records > 0) {
        fillStores(stores);
        fmt::print("both stores hold {} at {} records{}\n",
                   stores.allLists ? "every list" : "the common paths", stores.records,
                   stores.wrongTyped ? ", every third of the wrong kind or types" : "");
    }
    const std::string self = fsys::read_symlink("/proc/self/exe").string();
    const std::vector<std::string> program{bundle + "/Contents/MacOS/MenuviaPro"};
    const double ticks = ticksPerSecond();
    std::vector<double> whole;
    std::vector<double> loader;
    std::vector<double> processor;
    std::map<std::string, std::vector<double>> stages;
    for (int run = 0; run <= runs; ++run) {
        const Start start = timeToReady(program);
        const auto parts = stagesOfOneRun(self);
        if (start.seconds < 0) {
            fmt::print(stderr, "MenuviaPro did not get ready\n");
            return 1;
        }
        if (run == 0) {
            continue;  // the first start warms the caches
        }
        whole.push_back(start.seconds);
        if (start.cpuSeconds >= 0) {
            processor.push_back(start.cpuSeconds);
        }
        if (start.loaderTicks >= 0 && ticks > 0) {
            loader.push_back(start.loaderTicks / ticks);
        }
        for (const auto& [name, value] : parts) {
            stages[name].push_back(value);
        }
    }
    fmt::print(
        "MenuviaPro from exec to ready: median {:.1f} ms of {} warm starts (min {:.1f}, "
        "max {:.1f})\n",
        median(whole) * 1e3, runs, *std::min_element(whole.begin(), whole.end()) * 1e3,
        *std::max_element(whole.begin(), whole.end()) * 1e3);
    if (!processor.empty()) {
        fmt::print("processor time to ready: median {:.1f} ms (min {:.1f}, max {:.1f})\n",
                   median(processor) * 1e3,
                   *std::min_element(processor.begin(), processor.end()) * 1e3,
                   *std::max_element(processor.begin(), processor.end()) * 1e3);
    }
    double accounted = 0;
    if (loader.empty()) {
        fmt::print("  {:<16}    n/a     (the loader gave no statistics)\n", "loader");
    } else {
        accounted += median(loader);
        fmt::print("  {:<16} {:6.1f} ms  (min {:.1f})\n", "loader", median(loader) * 1e3,
                   *std::min_element(loader.begin(), loader.end()) * 1e3);
    }
    for (const char* name : {"program set-up", "default values", "stores", "session bus"}) {
        const double value = stages.contains(name) ? median(stages[name]) : 0;
        accounted += value;
        fmt::print("  {:<16} {:6.1f} ms\n", name, value * 1e3);
    }
    fmt::print(
        "  {:<16} {:6.1f} ms  (application objects, settings window, first turns of the run "
        "loop)\n",
        "the rest", (median(whole) - accounted) * 1e3);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == kStagesOption) {
        return timeStages(1, argv);
    }
    int runs = 20;
    Stores stores;
    std::string bundle = MENUVIA_BUNDLE_DIR;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--wrong-typed") {
            stores.wrongTyped = true;
        } else if (option == "--all-lists") {
            stores.allLists = true;
        } else if (option == "--runs" && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else if (option == "--bundle" && i + 1 < argc) {
            bundle = argv[++i];
        } else if (option == "--records" && i + 1 < argc) {
            stores.records = std::max(0, std::atoi(argv[++i]));
        } else {
            fmt::print(stderr,
                       "usage: bench_startup [--runs N] [--bundle DIR] [--records N [--all-lists] "
                       "[--wrong-typed]]\n");
            return 2;
        }
    }
    return measure(runs, stores, bundle);
}
