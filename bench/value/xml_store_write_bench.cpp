// Writing a store's XML as the program writes it (the one-pass writer) beside the library's
// writer, on stores of rule records at 1 000 and 100 000 records, with well-formed records and
// with every third record of the wrong kind or types. Both give the same bytes (checked here
// too); the two run in alternating pairs on the same value, processor time of this thread, so
// other work on the machine weighs less. Prints the median time per record of each and the
// median of the pairs' ratios.
//
//   bench_xml_store_write [--rounds N]      (5 rounds unless told)

#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "bench/support/median.h"
#include "bench/value/store_records.h"
#include "platform/sim/value/property_list_codec.h"
#include "platform/value.h"

namespace {

using menuvia::bench::median;
using platform::Value;

double threadSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

platform::Data ours(const Value& value) {
    return platform::serializePropertyList(value, platform::PropertyListFormat::Xml);
}

platform::Data library(const Value& value) {
    return platform::sim::encodeAnyPropertyList(value, platform::PropertyListFormat::Xml);
}

template <typename Write>
double timeOne(const Value& value, Write write) {
    const double start = threadSeconds();
    const platform::Data bytes = write(value);
    const double seconds = threadSeconds() - start;
    if (bytes.empty()) {
        fmt::print(stderr, "the store was not written\n");
        std::exit(1);
    }
    return seconds;
}

void compare(int records, bool wrongTyped, int rounds) {
    const Value store = menuvia::bench::storeWithCommonPaths(records, wrongTyped);
    const platform::Data written = ours(store);
    if (written != library(store)) {
        fmt::print(stderr, "the two writers wrote different bytes\n");
        std::exit(1);
    }
    std::vector<double> oursTimes;
    std::vector<double> libraryTimes;
    std::vector<double> ratios;
    for (int round = 0; round <= rounds; ++round) {
        double a = 0;
        double b = 0;
        if (round % 2 == 0) {
            a = timeOne(store, ours);
            b = timeOne(store, library);
        } else {
            b = timeOne(store, library);
            a = timeOne(store, ours);
        }
        if (round == 0) {
            continue;  // warm-up pair
        }
        oursTimes.push_back(a);
        libraryTimes.push_back(b);
        ratios.push_back(a / b);
    }
    fmt::print("{:>7} records{} ({:.1f} MB)\n", records, wrongTyped ? ", wrong-typed" : "",
               static_cast<double>(written.size()) / 1e6);
    fmt::print("  as the program writes  {:8.2f} us per record  ({:.1f} ms)\n",
               median(oursTimes) / records * 1e6, median(oursTimes) * 1e3);
    fmt::print("  the library's writer   {:8.2f} us per record  ({:.1f} ms)\n",
               median(libraryTimes) / records * 1e6, median(libraryTimes) * 1e3);
    fmt::print("  ratio {:.2f} (pairs {:.2f} to {:.2f})\n", median(ratios),
               *std::min_element(ratios.begin(), ratios.end()),
               *std::max_element(ratios.begin(), ratios.end()));
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 5;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--rounds" && i + 1 < argc) {
            rounds = std::max(1, std::atoi(argv[++i]));
        } else {
            fmt::print(stderr, "usage: bench_xml_store_write [--rounds N]\n");
            return 2;
        }
    }
    for (const bool wrongTyped : {false, true}) {
        for (const int records : {1000, 100000}) {
            compare(records, wrongTyped, rounds);
        }
    }
    return 0;
}
