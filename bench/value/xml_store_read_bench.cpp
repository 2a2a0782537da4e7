// Reading a store's XML as the program reads it at start (the one-pass reader of the written
// form) beside the library's general reader, on stores of rule records at 1 000 and 100 000
// records, with well-formed records and with every third record of the wrong kind or types.
// The two readers run in alternating pairs on the same bytes; processor time of this thread, so
// other work on the machine weighs less. Prints the median time per record of each and the
// median of the pairs' ratios.
//
//   bench_xml_store_read [--rounds N]      (5 rounds unless told)

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "bench/support/median.h"
#include "bench/value/store_records.h"
#include "platform/sim/value/property_list_codec.h"
#include "platform/value.h"

namespace {

using platform::Value;

double threadSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

using menuvia::bench::median;

// A store holding the common-path list, as the start-up benchmark fills it.
platform::Data storeBytes(int records, bool wrongTyped) {
    return platform::serializePropertyList(
        menuvia::bench::storeWithCommonPaths(records, wrongTyped),
        platform::PropertyListFormat::Xml);
}

template <typename Read>
double timeOne(const platform::Data& bytes, Read read) {
    std::string failure;
    const double start = threadSeconds();
    const auto value = read(bytes.data(), bytes.size(), failure);
    const double seconds = threadSeconds() - start;
    if (!value) {
        fmt::print(stderr, "the store was not read: {}\n", failure);
        std::exit(1);
    }
    return seconds;
}

void compare(int records, bool wrongTyped, int rounds) {
    const platform::Data bytes = storeBytes(records, wrongTyped);
    std::vector<double> ours;
    std::vector<double> library;
    std::vector<double> ratios;
    for (int round = 0; round <= rounds; ++round) {
        double a = 0;
        double b = 0;
        if (round % 2 == 0) {
            a = timeOne(bytes, platform::sim::decodePropertyList);
            b = timeOne(bytes, platform::sim::decodeAnyPropertyList);
        } else {
            b = timeOne(bytes, platform::sim::decodeAnyPropertyList);
            a = timeOne(bytes, platform::sim::decodePropertyList);
        }
        if (round == 0) {
            continue;  // warm-up pair
        }
        ours.push_back(a);
        library.push_back(b);
        ratios.push_back(a / b);
    }
    fmt::print("{:>7} records{} ({:.1f} MB)\n", records, wrongTyped ? ", wrong-typed" : "",
               static_cast<double>(bytes.size()) / 1e6);
    fmt::print("  as the program reads  {:8.2f} us per record  ({:.0f} ms)\n",
               median(ours) / records * 1e6, median(ours) * 1e3);
    fmt::print("  the library's reader  {:8.2f} us per record  ({:.0f} ms)\n",
               median(library) / records * 1e6, median(library) * 1e3);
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
            fmt::print(stderr, "usage: bench_xml_store_read [--rounds N]\n");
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
