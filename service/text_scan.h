#pragma once

// What the services need to know of a text before they hand it on.

#include <string_view>

namespace menuvia::service {

// Whether the bytes are well-formed UTF-8 (no overlong forms, no surrogates, nothing above
// U+10FFFF), as a pasteboard string must be.
bool isValidUTF8(std::string_view text);

// YES when the text holds no Chinese character: a UTF-16 unit from 0x4E01 to 0x9FFE (0x4E00 and
// 0x9FFF do not count). The empty text holds none. Expects valid UTF-8.
bool AllIsEnglish(std::string_view text);

}  // namespace menuvia::service
