// The commands that walk many items, run through the real MenuviaPro on folders of 10, 1 000
// and 100 000 items. Each run starts the program on an action property-list file in a fresh
// home, with the items' folder granted by the access panel's scripted answer, and is timed from
// exec until the command's outcome is on disk (the hidden list complete or gone, the last item
// removed or writable); the program is then ended and waited for.
//
//   bench_command_growth [--sizes 10,1000,100000] [--only ACTION] [--runs N] [--against DIR]
//
// Prints each run's time on the clock and the program's CPU time (less disturbed by other work
// on the machine), the time per item beyond the smallest size's run (which is mostly the
// program's start), the fixed cost and the cost per item of the line fitted through all runs,
// and how the time per item grows from the middle size to the largest: about 1 for a command
// whose cost grows linearly with its items. With --runs, each figure is the
// median of N runs. --against names another copy of the bundle (a build to compare with): each
// run is then made with both programs in turn, the other one first, and both are printed, so a
// change of the machine's load falls on both alike. Run by root, the write-permission command runs
// as an ordinary user (the CI script's, else nobody): root may write every item, so the command
// would find nothing to do.
//
// Goal: linear growth; 10 000 items within 0.5 s and 100 000 within 5 s.

#include <fmt/format.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/commands/growth_table.h"
#include "bench/support/application_process.h"
#include "bench/support/bench_session.h"
#include "platform/url.h"
#include "platform/value.h"

namespace {

namespace fsys = std::filesystem;
using menuvia::bench::RunTime;
using Clock = std::chrono::steady_clock;

constexpr auto kLongestRun = std::chrono::minutes(10);
constexpr auto kPollInterval = std::chrono::microseconds(200);

struct Items {
    fsys::path folder;
    std::vector<std::string> names;

    fsys::path list() const { return folder / ".hidden"; }
    fsys::path last() const { return folder / names.back(); }
    // The bytes of a ".hidden" that lists every item, in the order the items were made.
    std::uintmax_t fullListSize() const {
        std::uintmax_t size = 0;
        for (const auto& name : names) {
            size += name.size() + 1;
        }
        return size;
    }
};

struct Family {
    const char* action;
    bool selection;                             // the items as SelectedFilesUrl, else Path
    std::function<void(const Items&)> prepare;  // before the program starts
    std::function<bool(const Items&)> isDone;   // polled until true
    const char* extraAnswers = "";              // answers to prompts beyond the grant
    bool needsOrdinaryUser = false;
};

void writeList(const Items& items, bool everyOther) {
    std::ofstream out(items.list(), std::ios::trunc);
    for (std::size_t i = 0; i < items.names.size(); ++i) {
        if (!everyOther || i % 2 == 0) {
            out << items.names[i] << '\n';
        }
    }
}

bool listComplete(const Items& items) {
    std::error_code error;
    return fsys::file_size(items.list(), error) == items.fullListSize() && !error;
}

bool listGone(const Items& items) {
    std::error_code error;
    return !fsys::exists(items.list(), error) && !error;
}

std::vector<Family> families() {
    const auto nothing = [](const Items&) {};
    const auto listAll = [](const Items& items) { writeList(items, false); };
    return {
        {"hiddenAllFilesInPath", false, nothing, listComplete},
        {"unhiddenAllFilesInPath", false, listAll, listGone},
        {"hiddenSelectedFiles", true, nothing, listComplete},
        {"unHiddenSelectedFiles", true, listAll, listGone},
        {"deleteDirectlySelectedFiles", true, [](const Items& items) { writeList(items, true); },
         [](const Items& items) {
             std::error_code error;
             return !fsys::exists(items.last(), error) && listGone(items);
         },
         "alert \"Warning\" -> button 1\n"},
        {"writePermissionToSelectedFiles", true,
         [](const Items& items) {
             for (const auto& name : items.names) {
                 fsys::permissions(items.folder / name, fsys::perms(0444));
             }
         },
         [](const Items& items) {
             struct stat status {};
             return ::stat(items.last().c_str(), &status) == 0 && (status.st_mode & S_IWUSR) != 0;
         },
         "", true},
    };
}

// A fresh home and session folders of the run's own, named by the environment.
fsys::path makeSession(const fsys::path& root, const fsys::path& bundle) {
    menuvia::bench::enterSessionAt(root);
    ::setenv("MENUVIA_MAIN_BUNDLE", bundle.c_str(), 1);
    ::setenv("MENUVIA_TOOLS_DIR", MENUVIA_TOOLS_DIR, 1);
    return root / "home";
}

Items makeItems(const fsys::path& folder, std::size_t count) {
    Items items{folder, {}};
    fsys::create_directories(folder);
    for (std::size_t i = 0; i < count; ++i) {
        items.names.push_back(fmt::format("item {:06}.txt", i));
        std::ofstream(folder / items.names.back()) << "x";
    }
    return items;
}

platform::Value request(const Family& family, const Items& items) {
    platform::Value action;
    action.set("Action", family.action);
    if (!family.selection) {
        action.set("Path", items.folder.string());
        return action;
    }
    std::string list;
    for (const auto& name : items.names) {
        list += (list.empty() ? "" : "|") +
                platform::Url::fileUrl((items.folder / name).string()).string();
    }
    action.set("SelectedFilesUrl", list);
    return action;
}

// The user a command runs as when root would skip its work: the one the CI script makes, else
// nobody.
struct OrdinaryUser {
    std::string name;
    uid_t id = 0;
    gid_t group = 0;
};

std::optional<OrdinaryUser> ordinaryUser() {
    for (const char* name : {"menuvia-ci", "nobody"}) {
        if (const passwd* entry = ::getpwnam(name); entry != nullptr && entry->pw_uid != 0) {
            return OrdinaryUser{name, entry->pw_uid, entry->pw_gid};
        }
    }
    return std::nullopt;
}

// The run's folders become the user's, as a home and session of the user's own would be; the
// folders above them only let the user through.
void giveTo(const fsys::path& root, const OrdinaryUser& user) {
    for (const auto& entry : fsys::recursive_directory_iterator(root)) {
        (void)::lchown(entry.path().c_str(), user.id, user.group);
    }
    (void)::lchown(root.c_str(), user.id, user.group);
    fsys::permissions(root.parent_path(), fsys::perms::others_exec, fsys::perm_options::add);
}

double secondsOf(const timeval& time) {
    return double(time.tv_sec) + double(time.tv_usec) / 1e6;
}

// Nothing when the program ended or ran out of time before the outcome.
std::optional<RunTime> timeRun(const Family& family, const fsys::path& root, std::size_t count,
                               const std::optional<OrdinaryUser>& user, const fsys::path& bundle) {
    makeSession(root, bundle);
    const Items items = makeItems(root / "home" / "Items", count);
    family.prepare(items);
    const auto plist = root / "action.plist";
    const auto answers = root / "answers";
    if (!platform::writePropertyListFile(plist, request(family, items),
                                         platform::PropertyListFormat::Xml)) {
        return std::nullopt;
    }
    // Answers are taken in order: the command's own prompt comes before the access panel.
    std::ofstream(answers) << family.extraAnswers << "panel open title \"Allow Access\" -> choose "
                           << items.folder.string() << "\n";
    if (user) {
        giveTo(root, *user);
    }
    const auto start = Clock::now();
    const pid_t child =
        user ? menuvia::bench::startMenuviaProAs(plist, answers, user->id, user->group, bundle)
             : menuvia::bench::startMenuviaPro(plist, answers, bundle);
    if (child < 0) {
        return std::nullopt;
    }
    std::optional<RunTime> time;
    while (Clock::now() - start < kLongestRun) {
        if (family.isDone(items)) {
            time = RunTime{std::chrono::duration<double>(Clock::now() - start).count()};
            break;
        }
        if (::waitpid(child, nullptr, WNOHANG | WNOWAIT) == child) {
            break;
        }
        std::this_thread::sleep_for(kPollInterval);
    }
    ::kill(child, SIGTERM);
    rusage usage{};
    ::wait4(child, nullptr, 0, &usage);
    if (time) {
        time->cpu = secondsOf(usage.ru_utime) + secondsOf(usage.ru_stime);
    }
    return time;
}

// The programs a family is run with: this build's, and another build's to compare with.
struct Build {
    std::string label;
    fsys::path bundle;
};

double medianBy(std::vector<RunTime> done, double RunTime::*figure) {
    std::sort(done.begin(), done.end(),
              [figure](const RunTime& a, const RunTime& b) { return a.*figure < b.*figure; });
    return done[done.size() / 2].*figure;
}

// For each build, the median time and the median CPU time of runs, each in a fresh home; the
// builds take turns run by run. Nothing for a build once one of its runs failed.
std::vector<std::optional<RunTime>> medianRuns(const Family& family, const fsys::path& root,
                                               std::size_t count, int runs,
                                               const std::optional<OrdinaryUser>& user,
                                               const std::vector<Build>& builds) {
    std::vector<std::vector<RunTime>> done(builds.size());
    std::vector<bool> failed(builds.size(), false);
    for (int i = 0; i < runs; ++i) {
        for (std::size_t b = 0; b < builds.size(); ++b) {
            if (failed[b]) {
                continue;
            }
            const auto run = root / fmt::format("{}-{}-{}-{}", family.action, count, i, b);
            const auto time = timeRun(family, run, count, user, builds[b].bundle);
            std::error_code ignored;
            fsys::remove_all(run, ignored);
            if (time) {
                done[b].push_back(*time);
            } else {
                failed[b] = true;
            }
        }
    }
    std::vector<std::optional<RunTime>> medians;
    for (std::size_t b = 0; b < builds.size(); ++b) {
        medians.push_back(failed[b] ? std::nullopt
                                    : std::optional(RunTime{medianBy(done[b], &RunTime::seconds),
                                                            medianBy(done[b], &RunTime::cpu)}));
    }
    return medians;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::size_t> sizes{10, 1000, 100000};
    std::string only;
    int runs = 1;
    std::vector<Build> builds{{"", menuvia::bench::builtBundle()}};
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--sizes") {
            sizes = menuvia::bench::parseSizes(argv[i + 1]);
        } else if (option == "--only") {
            only = argv[i + 1];
        } else if (option == "--runs") {
            runs = std::max(1, std::atoi(argv[i + 1]));
        } else if (option == "--against") {
            builds = {{" (other)", argv[i + 1]}, {" (this)", menuvia::bench::builtBundle()}};
        }
    }
    std::string pattern = (fsys::temp_directory_path() / "menuvia-growth-bench-XXXXXX").string();
    if (sizes.size() < 2 || ::mkdtemp(pattern.data()) == nullptr) {
        fmt::print(stderr,
                   "usage: bench_command_growth [--sizes A,B,C] [--only ACTION] [--runs N] "
                   "[--against DIR]\n");
        return 2;
    }
    const fsys::path root = pattern;
    int failures = 0;
    fmt::print("load average {:.1f}\n", menuvia::bench::loadAverage());
    menuvia::bench::printGrowthHeader();
    for (const auto& family : families()) {
        if (!only.empty() && only != family.action) {
            continue;
        }
        const std::optional<OrdinaryUser> user =
            family.needsOrdinaryUser && ::geteuid() == 0 ? ordinaryUser() : std::nullopt;
        if (family.needsOrdinaryUser && ::geteuid() == 0) {
            if (!user) {
                fmt::print("{:<40} skipped: no ordinary user to run it as\n", family.action);
                continue;
            }
            fmt::print("{:<40} run as the ordinary user {} (root may write every item)\n",
                       family.action, user->name);
        }
        // times[b][i]: build b at sizes[i].
        std::vector<std::vector<std::optional<RunTime>>> times(builds.size());
        for (const std::size_t count : sizes) {
            const auto medians = medianRuns(family, root, count, runs, user, builds);
            for (std::size_t b = 0; b < builds.size(); ++b) {
                times[b].push_back(medians[b]);
                failures += medians[b] ? 0 : 1;
            }
        }
        for (std::size_t b = 0; b < builds.size(); ++b) {
            menuvia::bench::printFamily(std::string(family.action) + builds[b].label, sizes,
                                        times[b]);
        }
    }
    fmt::print("load average {:.1f}\n", menuvia::bench::loadAverage());
    std::error_code ignored;
    fsys::remove_all(root, ignored);
    return failures == 0 ? 0 : 1;
}
