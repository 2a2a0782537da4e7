#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace menuvia::bench {

// The middle of the values, or the mean of the two middle ones; 0 for no values.
inline double median(std::vector<double> values) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace menuvia::bench
