// A change to a store that holds a rule list of 1 000, 10 000 and 100 000 records: one small key
// set again and again in a store whose list is already read, as the settings window does when a
// switch changes. Each change rewrites the whole file under the domain's lock and flushes it to
// disk. Prints the median wall time and processor time of this thread per change, and per
// record.
//
//   bench_store_change [--changes N] [--wrong-typed]      (9 changes unless told)

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "bench/support/median.h"
#include "bench/support/scratch_session.h"
#include "bench/support/store_records.h"
#include "bench/support/thread_seconds.h"
#include "platform/defaults.h"

namespace {

using Clock = std::chrono::steady_clock;
using menuvia::bench::median;
using menuvia::bench::threadSeconds;

void measure(int records, bool wrongTyped, int changes) {
    platform::Defaults& store =
        platform::Defaults::suite("bench.change." + std::to_string(records));
    store.set("arrOfCommonPath",
              platform::Value(menuvia::bench::commonPathRecords(records, wrongTyped)));
    std::vector<double> wall;
    std::vector<double> processor;
    for (int change = 0; change <= changes; ++change) {
        const auto began = Clock::now();
        const double cpuBegan = threadSeconds();
        store.set("enableCommonPath", change % 2 == 0);
        const double cpu = threadSeconds() - cpuBegan;
        const double seconds = std::chrono::duration<double>(Clock::now() - began).count();
        if (change == 0) {
            continue;  // the first change after the list was set
        }
        wall.push_back(seconds);
        processor.push_back(cpu);
    }
    fmt::print(
        "{:>7} records{}: a change takes {:8.2f} ms wall ({:.2f} us per record), "
        "{:8.2f} ms processor\n",
        records, wrongTyped ? ", wrong-typed" : "", median(wall) * 1e3,
        median(wall) / records * 1e6, median(processor) * 1e3);
}

}  // namespace

int main(int argc, char** argv) {
    int changes = 9;
    bool wrongTyped = false;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--changes" && i + 1 < argc) {
            changes = std::max(1, std::atoi(argv[++i]));
        } else if (option == "--wrong-typed") {
            wrongTyped = true;
        } else {
            fmt::print(stderr, "usage: bench_store_change [--changes N] [--wrong-typed]\n");
            return 2;
        }
    }
    const menuvia::bench::ScratchSession session("menuvia-store-change");
    for (const int records : {1000, 10000, 100000}) {
        measure(records, wrongTyped, changes);
    }
    return 0;
}
