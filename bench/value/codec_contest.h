#pragma once

// What the store codec benchmarks share: the program's codec and the library's, run in
// alternating pairs on the same store, by processor time of this thread so other work on the
// machine weighs less, over stores of 1 000 and 100 000 records, well-formed and wrong-typed.

#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "bench/support/median.h"
#include "bench/support/thread_seconds.h"

namespace menuvia::bench {

struct ContestTimes {
    std::vector<double> ours;
    std::vector<double> library;
    std::vector<double> ratios;  // ours / library, pair by pair
};

// Each function times one run and gives its seconds. The first pair warms up and is dropped;
// which of the two goes first alternates.
inline ContestTimes timeInTurns(int rounds, const std::function<double()>& ours,
                                const std::function<double()>& library) {
    ContestTimes times;
    for (int round = 0; round <= rounds; ++round) {
        double a = 0;
        double b = 0;
        if (round % 2 == 0) {
            a = ours();
            b = library();
        } else {
            b = library();
            a = ours();
        }
        if (round == 0) {
            continue;
        }
        times.ours.push_back(a);
        times.library.push_back(b);
        times.ratios.push_back(a / b);
    }
    return times;
}

// `verb` is what the codec does to the store: "reads", "writes".
inline void printContest(int records, bool wrongTyped, std::size_t bytes, const char* verb,
                         const ContestTimes& times) {
    fmt::print("{:>7} records{} ({:.1f} MB)\n", records, wrongTyped ? ", wrong-typed" : "",
               static_cast<double>(bytes) / 1e6);
    fmt::print("  as the program {:<7} {:8.2f} us per record  ({:.1f} ms)\n", verb,
               median(times.ours) / records * 1e6, median(times.ours) * 1e3);
    fmt::print("  as the library {:<7} {:8.2f} us per record  ({:.1f} ms)\n", verb,
               median(times.library) / records * 1e6, median(times.library) * 1e3);
    fmt::print("  ratio {:.2f} (pairs {:.2f} to {:.2f})\n", median(times.ratios),
               *std::min_element(times.ratios.begin(), times.ratios.end()),
               *std::max_element(times.ratios.begin(), times.ratios.end()));
}

// Runs `compare(records, wrongTyped, rounds)` over the four stores, after reading
// "[--rounds N]" (5 unless told). Gives the process's exit status.
inline int runContests(int argc, char** argv, const char* program,
                       const std::function<void(int, bool, int)>& compare) {
    int rounds = 5;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--rounds" && i + 1 < argc) {
            rounds = std::max(1, std::atoi(argv[++i]));
        } else {
            fmt::print(stderr, "usage: {} [--rounds N]\n", program);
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

}  // namespace menuvia::bench
