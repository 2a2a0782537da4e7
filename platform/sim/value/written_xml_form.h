#pragma once

// The frame of the XML property lists the library writes: what the one-pass writer puts around
// a value, and what the one-pass reader takes only in this exact form.

#include <string_view>

namespace platform::sim {

inline constexpr std::string_view kWrittenXmlProlog =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
    "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
    "<plist version=\"1.0\">\n";
// The writer ends it with a line break; the reader takes any blank space after it.
inline constexpr std::string_view kWrittenXmlEpilog = "</plist>";

}  // namespace platform::sim
