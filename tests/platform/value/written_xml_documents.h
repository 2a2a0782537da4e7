#pragma once

// Documents in the written form, as the library writes them, for the one-pass reader's and
// writer's tests. The frame is spelt out here rather than taken from the code under test, so a
// change to the code's frame shows.

#include <string>

namespace menuvia::testing {

// The property-list reference date, 1 January 2001, in seconds since 1970.
inline constexpr double k2001 = 978307200.0;

inline const std::string kWrittenProlog =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
    "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
    "<plist version=\"1.0\">\n";

inline std::string writtenDocument(const std::string& body) {
    return kWrittenProlog + body + "\n</plist>\n";
}

// Arrays nested the given number of levels around an empty one.
inline std::string nestedArrays(int levels) {
    std::string body;
    for (int i = 0; i < levels; ++i) {
        body += "<array>";
    }
    body += "<array/>";
    for (int i = 0; i < levels; ++i) {
        body += "</array>";
    }
    return body;
}

}  // namespace menuvia::testing
