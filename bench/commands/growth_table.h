#pragma once

// What the growth benchmarks print: the time of each size, the time per item beyond the
// smallest size, the line fitted through all runs (the fixed cost, mostly the program's start,
// and the cost per item) and how the time per item grows from the middle size to the largest.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace menuvia::bench {

struct RunTime {
    double seconds = 0;  // from exec to the outcome
    double cpu = 0;      // the program's user and system time, which other work on the
                         // machine disturbs less than the time on the clock
};

// Prints the header of the table.
void printGrowthHeader();
// Prints the rows of one family; a size without a time failed.
void printFamily(const std::string& name, const std::vector<std::size_t>& sizes,
                 const std::vector<std::optional<RunTime>>& times);
// The load average of the last minute; -1 when unknown.
double loadAverage();
// Parses "10,1000,100000".
std::vector<std::size_t> parseSizes(const std::string& text);

}  // namespace menuvia::bench
