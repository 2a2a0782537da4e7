#pragma once

// String tables (".strings" files): the translations of one table of a bundle, keyed by the
// English text. A table is either the old-style text form
//     /* comment */ "key" = "value";   // comment
// with C-like escapes in quoted strings, or a property-list dictionary of strings.

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace platform::sim {

using StringTable = std::map<std::string, std::string, std::less<>>;

// Parses the bytes of a table (UTF-8, or UTF-16 with a byte-order mark). A malformed table gives
// nullopt and failure names the cause and line.
std::optional<StringTable> parseStringTable(std::string_view bytes, std::string& failure);

}  // namespace platform::sim
