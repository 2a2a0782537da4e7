#pragma once

// Checks on text that comes from outside (pasteboards, other programs, file names).

#include <string_view>

namespace platform {

// Whether text is well-formed UTF-8: no stray or missing continuation bytes, no overlong forms,
// no surrogates, nothing beyond U+10FFFF.
bool isValidUtf8(std::string_view text);

}  // namespace platform
