#pragma once

// Reading what Finder's copy-as-pathname shortcut put on the pasteboard: one POSIX path a line.

#include <string>
#include <string_view>
#include <vector>

namespace menuvia {

// Whether every byte sequence of text is well-formed UTF-8.
bool isValidUtf8(std::string_view text);

// The lines of text that are absolute paths, in order. Anything else that landed on the
// pasteboard (names, a stray line, an empty line) is no path of Finder's and is left out.
std::vector<std::string> absolutePathLines(std::string_view text);

}  // namespace menuvia
