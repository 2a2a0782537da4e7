#pragma once

// Percent-encoding of URL text (RFC 3986).

#include <string>
#include <string_view>

namespace platform::sim::fs {

// A path as it stands in a file URL: everything but unreserved characters, sub-delimiters,
// ":", "@" and "/" encoded ("|" becomes "%7C", a space "%20", a newline "%0A").
std::string encodePath(std::string_view path);

// URL text with the characters that may not stand in a URL encoded; "%" not starting an
// escape becomes "%25". Text that is already proper is returned unchanged.
std::string encodeDisallowed(std::string_view text);

// Escapes replaced by their bytes; malformed escapes kept as they are.
std::string decodePercent(std::string_view text);

}  // namespace platform::sim::fs
