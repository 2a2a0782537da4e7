/*
 * Prints the growth table the benchmarks share and parses their size list. Callers print the
 * header once, then call printFamily for each family and build, with times aligned to sizes index
 * by index; a missing time marks a failed size. Per-item figures are measured against the first
 * size, while the fitted line uses every size that has a time.
 */
#include "bench/commands/growth_table.h"

#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>

namespace menuvia::bench {
namespace {

// The least-squares line through the runs: what a run costs however few its items (mostly the
// program's start) and what each item adds.
struct Line {
    double fixed = 0;
    double slope = 0;
};

std::optional<Line> fitLine(const std::vector<std::size_t>& sizes,
                            const std::vector<std::optional<RunTime>>& times,
                            double RunTime::*figure) {
    double n = 0;
    double sumX = 0;
    double sumY = 0;
    double sumXX = 0;
    double sumXY = 0;
    for (std::size_t i = 0; i < times.size(); ++i) {
        if (!times[i]) {
            continue;
        }
        const double x = double(sizes[i]);
        const double y = (*times[i]).*figure;
        n += 1;
        sumX += x;
        sumY += y;
        sumXX += x * x;
        sumXY += x * y;
    }
    // This is zero when every timed size is equal, so no slope can be fitted.
    const double spread = n * sumXX - sumX * sumX;
    if (n < 2 || spread <= 0) {
        return std::nullopt;
    }
    const double slope = (n * sumXY - sumX * sumY) / spread;
    // Example: 10 items at 0.1 s and 1010 at 0.3 s give slope 0.0002 s per item and fixed cost
    // (0.4 - 0.204) / 2 = 0.098 s.
    return Line{(sumY - slope * sumX) / n, slope};
}

void printFit(const std::vector<std::size_t>& sizes,
              const std::vector<std::optional<RunTime>>& times) {
    const auto clock = fitLine(sizes, times, &RunTime::seconds);
    const auto cpu = fitLine(sizes, times, &RunTime::cpu);
    if (clock && cpu) {
        fmt::print("  fixed cost {:.3f} s (cpu {:.3f} s), per item {:.2f} µs (cpu {:.2f} µs)\n",
                   clock->fixed, cpu->fixed, clock->slope * 1e6, cpu->slope * 1e6);
    }
}

}  // namespace

void printGrowthHeader() {
    fmt::print("{:<40} {:>8} {:>9} {:>9} {:>16} {:>16}\n", "command", "items", "seconds", "cpu s",
               "µs/item beyond", "cpu µs/item");
}

// The rows of one family run with one build: the time of each size, the time per item beyond
// the smallest size, the fitted line and how the time per item grows.
void printFamily(const std::string& name, const std::vector<std::size_t>& sizes,
                 const std::vector<std::optional<RunTime>>& times) {
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const auto& time = times[i];
        if (!time) {
            fmt::print("{:<40} {:>8} {:>9}\n", name, sizes[i], "failed");
            continue;
        }
        // Without a time at the smallest size there is no base to subtract, so the per-item
        // columns are left out.
        if (i == 0 || !times.front()) {
            fmt::print("{:<40} {:>8} {:>9.3f} {:>9.3f}\n", name, sizes[i], time->seconds,
                       time->cpu);
            continue;
        }
        // The difference is unsigned, so no size may be smaller than the first.
        const double items = double(sizes[i] - sizes.front());
        fmt::print("{:<40} {:>8} {:>9.3f} {:>9.3f} {:>16.2f} {:>16.2f}\n", name, sizes[i],
                   time->seconds, time->cpu, (time->seconds - times.front()->seconds) / items * 1e6,
                   (time->cpu - times.front()->cpu) / items * 1e6);
    }
    printFit(sizes, times);
    // Dividing the per-item cost at the last size by that at the second gives about 1 for linear
    // growth: 1.2 s at 10 items, 1.3 s at 1010 and 11.2 s at 100010 give 0.0001 s both times.
    if (times.size() >= 3 && times[0] && times[1] && times.back()) {
        const auto perItem = [&](std::size_t at, double RunTime::*figure) {
            return ((*times[at]).*figure - (*times[0]).*figure) / double(sizes[at] - sizes[0]);
        };
        const std::size_t last = times.size() - 1;
        fmt::print("  time per item at {} items / at {} items: {:.2f} (cpu {:.2f})\n", sizes.back(),
                   sizes[1], perItem(last, &RunTime::seconds) / perItem(1, &RunTime::seconds),
                   perItem(last, &RunTime::cpu) / perItem(1, &RunTime::cpu));
    }
    std::fflush(stdout);
}

double loadAverage() {
    double load[1] = {0};
    // getloadavg returns how many samples it filled; anything but 1 is reported as -1.
    return ::getloadavg(load, 1) == 1 ? load[0] : -1;
}

std::vector<std::size_t> parseSizes(const std::string& text) {
    std::vector<std::size_t> sizes;
    std::size_t start = 0;
    while (start < text.size()) {
        const auto comma = text.find(',', start);
        // For the last part find gives npos, and substr still stops at the text's end; std::stoul
        // throws on an empty part such as "10,,5".
        sizes.push_back(std::stoul(text.substr(start, comma - start)));
        start = comma == std::string::npos ? text.size() : comma + 1;
    }
    return sizes;
}

}  // namespace menuvia::bench
