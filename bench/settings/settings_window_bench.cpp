// Opening the settings window with all five rule lists at 500 records: the seeding of the
// template folders, the start's publishing and the first fill of the five tables. Prints the
// median time of each phase over the rounds and how often each store was written.
//
//   bench_settings_window [--rounds N] [--records N]     (5 rounds of 500 records unless told)
//
// Goal: one write of the app-group store per list published, not one per record.

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/app_delegate.h"
#include "bench/support/median.h"
#include "platform/defaults.h"
#include "platform/image.h"
#include "platform/runloop.h"
#include "platform/system_control.h"
#include "platform/ui/table_view.h"
#include "platform/value.h"
#include "rules/app_group.h"
#include "rules/rule_lists.h"
#include "settings/settings_view_controller.h"
#include "settings/settings_window.h"
#include "tests/support/temp_session.h"

namespace {

using Clock = std::chrono::steady_clock;
using platform::Value;

// The five rule lists' keys. storeLists writes these same names, and WriteCounter watches them in
// both stores.
constexpr const char* kListKeys[] = {"arrOfCreateNewFile", "arrOfCopyFilesTo", "arrOfCommonPath",
                                     "arrOfCustomIcon", "arrOfOthers"};

// Builds one record by setting each field on an empty Value, in the order the fields are given.
Value record(std::initializer_list<std::pair<const char*, Value>> fields) {
    Value made;
    for (const auto& [key, value] : fields) {
        made.set(key, value);
    }
    return made;
}

// A 32 × 32 bitmap encoded as TIFF. storeLists makes it once and puts the same data in every icon
// record.
platform::Data smallTiff() {
    auto bitmap = platform::makeBitmap(32, 32, platform::AlphaInfo::Last);
    auto tiff = platform::encodeImage(*bitmap, platform::ImageFormat::TIFF);
    return platform::Data(tiff->begin(), tiff->end());
}

// Seeds the standard store with count records in each of the five lists, before the window is
// loaded. The app-group store is not written here.
void storeLists(int count) {
    platform::Array newFiles;
    platform::Array copyTo;
    platform::Array commonPaths;
    platform::Array icons;
    platform::Array others;
    const platform::Data icon = smallTiff();
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        // The enable field mixes kinds: i = 0 gives the number 0, while i = 1 and i = 2 give the
        // string "1". The others list alternates 0, 1, 0, … by i % 2.
        newFiles.push_back(record({{"enable", i % 3 != 0 ? Value("1") : Value(0)},
                                   {"displayName", "Template " + n},
                                   {"extension", "txt"}}));
        copyTo.push_back(
            record({{"enable", 1}, {"realPath", "~/Folder " + n}, {"displayName", ""}}));
        commonPaths.push_back(
            record({{"enable", 1}, {"realPath", "~/Place " + n}, {"displayName", "Place " + n}}));
        icons.push_back(record({{"enable", 1}, {"icon", icon}, {"displayName", "Icon " + n}}));
        others.push_back(record({{"Action", "Open in App " + n},
                                 {"displayName", "Open in App " + n},
                                 {"enable", i % 2}}));
    }
    // These writes happen before measureOnce makes its WriteCounter, so they are never counted.
    auto& standard = platform::Defaults::standard();
    standard.set("arrOfCreateNewFile", Value(newFiles));
    standard.set("arrOfCopyFilesTo", Value(copyTo));
    standard.set("arrOfCommonPath", Value(commonPaths));
    standard.set("arrOfCustomIcon", Value(icons));
    standard.set("arrOfOthers", Value(others));
    standard.set("ShownEnableExtensionAlert", true);
    platform::system::control::setFinderExtensionEnabled(true);
}

// Counts the writes of the list keys and the enable-all switches in both stores.
class WriteCounter {
  public:
    // Registers one observer per key and store: eight keys (five lists and three enable-all
    // switches) in each of two stores, sixteen in all. Each token is kept with its store so the
    // destructor can stop it there.
    WriteCounter() {
        for (auto* store :
             {&platform::Defaults::standard(), &platform::Defaults::suite(menuvia::kGroupSuite)}) {
            std::vector<std::string> keys(std::begin(kListKeys), std::end(kListKeys));
            keys.insert(keys.end(), {"enableAllOfCreateNewFiles", "enableAllOfCustomIcon",
                                     "enableAllOfOthers"});
            for (const auto& key : keys) {
                // True for the app-group suite, so that store's writes go to groupWrites_.
                const bool group = store != &platform::Defaults::standard();
                tokens_.emplace_back(
                    store, store->observe(key, [this, group](std::string_view k, const Value&) {
                        // Counts by the key name the observer reports, so each key gets its own
                        // tally in the chosen map.
                        ++(group ? groupWrites_ : standardWrites_)[std::string(k)];
                    }));
            }
        }
    }
    // Stops every observation, so no callback holding this can run once the counter is gone.
    ~WriteCounter() {
        for (const auto& [store, token] : tokens_) {
            store->stopObserving(token);
        }
    }
    WriteCounter(const WriteCounter&) = delete;
    WriteCounter& operator=(const WriteCounter&) = delete;

    const std::map<std::string, int>& standardWrites() const { return standardWrites_; }
    const std::map<std::string, int>& groupWrites() const { return groupWrites_; }

  private:
    std::vector<std::pair<platform::Defaults*, std::uint64_t>> tokens_;
    std::map<std::string, int> standardWrites_;
    std::map<std::string, int> groupWrites_;
};

// One round's phase times in milliseconds, and the write counts seen during those phases.
struct Round {
    double load = 0;   // creating the controller and awakeFromNib (seeding)
    double start = 0;  // the delayed start: publishing four lists
    double fill = 0;   // the first fill of the five tables
    std::map<std::string, int> standardWrites;
    std::map<std::string, int> groupWrites;
};

double ms(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

// Each round uses a fresh TempSession, so the stores start empty before storeLists fills them. A
// ManualClock is installed for the round and removed at its end.
Round measureOnce(int records) {
    const menuvia::testing::TempSession session;
    platform::setClock(std::make_shared<platform::ManualClock>());
    storeLists(records);
    Round round;
    {
        // The delegate is registered before the window loads and cleared only after the window is
        // destroyed.
        menuvia::AppDelegate app;
        menuvia::AppDelegate::setAppDelegate(&app);
        // Made after seeding and before loading, so it counts only the writes of load, drain and
        // fill.
        const WriteCounter counter;
        const auto t0 = Clock::now();
        auto window = menuvia::SettingsWindow::load(app);
        const auto t1 = Clock::now();
        // Runs what the load queued on the main run loop; t2 - t1 is the start phase.
        platform::RunLoop::main().drain();
        const auto t2 = Clock::now();
        auto& c = window->controller();
        // Asking each table for its row count is what triggers the first fill; the counts
        // themselves are discarded.
        for (const auto& table :
             {c.createNewFileTableView, c.copyFilesToTableView, c.commonPathTableView,
              c.customIconTableView, c.othersTableView}) {
            table->numberOfRows();
        }
        const auto t3 = Clock::now();
        // Fields in declaration order: load, start, fill, then both write maps copied from the
        // counter.
        round = {ms(t1 - t0), ms(t2 - t1), ms(t3 - t2), counter.standardWrites(),
                 counter.groupWrites()};
        // The window goes first, then the delegate registration. When the scope closes, the
        // counter is destroyed before app, because it was declared after it.
        window.reset();
        menuvia::AppDelegate::setAppDelegate(nullptr);
    }
    // Runs after the inner scope ends, so nothing from that scope still uses the clock.
    platform::setClock(nullptr);
    return round;
}

using menuvia::bench::median;

// Joins each key and its count in key order. For example, {arrOfOthers: 1} gives "  arrOfOthers
// 1"; an empty map gives "  none".
std::string writesText(const std::map<std::string, int>& writes) {
    std::string text;
    for (const auto& [key, count] : writes) {
        text += fmt::format("  {} {}", key, count);
    }
    return text.empty() ? "  none" : text;
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 5;
    int records = 500;
    // Options are read in pairs. An unknown option is skipped together with its value, and a final
    // option without a value is ignored. A non-number or a value below 1 becomes 1.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--rounds") {
            rounds = std::max(1, std::atoi(argv[i + 1]));
        } else if (option == "--records") {
            records = std::max(1, std::atoi(argv[i + 1]));
        }
    }
    ::setenv("MENUVIA_MAIN_BUNDLE", MENUVIA_BUNDLE_DIR, 1);
    ::setenv("MENUVIA_USER_AGENT", "cancel", 1);
    std::vector<double> load;
    std::vector<double> start;
    std::vector<double> fill;
    // Times are gathered from every round, but only the last round's write counts are printed.
    Round last;
    for (int i = 0; i < rounds; ++i) {
        last = measureOnce(records);
        load.push_back(last.load);
        start.push_back(last.start);
        fill.push_back(last.fill);
    }
    fmt::print("settings window, five lists of {} records, median of {} rounds\n", records, rounds);
    fmt::print("  load and seeding      {:8.2f} ms\n", median(load));
    fmt::print("  start (publishing)    {:8.2f} ms\n", median(start));
    fmt::print("  first fill of tables  {:8.2f} ms\n", median(fill));
    fmt::print("writes of the standard store:{}\n", writesText(last.standardWrites));
    fmt::print("writes of the app-group store:{}\n", writesText(last.groupWrites));
    return 0;
}
