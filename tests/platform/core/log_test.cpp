#include <gtest/gtest.h>

#include <string>

#include "platform/log.h"

namespace menuvia::testing {
namespace {

namespace log = platform::log;

// Text from outside (an action of a million "|") cannot make one line of any size: it is cut at
// the cap, never inside a character, and says how much was left out.
TEST(LogLines, LongMessagesAreCutAtTheCapOnACharacterBoundary) {
    const log::Capture capture;
    log::info("{}", std::string(1'000'000, '|'));
    const std::string accented = std::string(log::kMaxLineBytes - 1, 'a') + "é tail";
    log::info("{}", accented);
    const std::string exact(log::kMaxLineBytes, 'x');
    log::info("{}", exact);

    const auto lines = capture.lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], std::string(log::kMaxLineBytes, '|') + " … (995904 more bytes)");
    EXPECT_EQ(lines[1], std::string(log::kMaxLineBytes - 1, 'a') + " … (7 more bytes)");
    EXPECT_EQ(lines[2], exact);
}

}  // namespace
}  // namespace menuvia::testing
