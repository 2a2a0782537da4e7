#pragma once

// The platform's table of known uniform types.

#include <string_view>
#include <vector>

namespace platform::sim {

struct TypeRecord {
    std::string_view identifier;
    std::vector<std::string_view> parents;     // the types it conforms to directly
    std::vector<std::string_view> extensions;  // lower case, the preferred one first
};

const std::vector<TypeRecord>& typeTable();

}  // namespace platform::sim
