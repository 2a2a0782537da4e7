#pragma once

// The text encodings that string tables come in: UTF-8 (with or without a byte-order mark) and
// UTF-16 in either byte order behind a byte-order mark.

#include <optional>
#include <string>
#include <string_view>

namespace platform::sim {

// Appends one Unicode scalar value as UTF-8; surrogates and values beyond U+10FFFF become
// U+FFFD.
void appendCodePoint(std::string& out, char32_t codePoint);

// The text as UTF-8. UTF-16 needs its byte-order mark; an odd byte count gives nullopt.
std::optional<std::string> decodeTextToUtf8(std::string_view bytes, std::string& failure);

}  // namespace platform::sim
