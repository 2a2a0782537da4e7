/*
 * Checks repairUtf8 and isValidUtf8 against a table: each invalid sequence must become U+FFFD
 * replacements, valid text must stay unchanged, and text must count as valid exactly when repair
 * changes nothing.
 */
#include "platform/sim/value/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Repair {
    const char* name = nullptr;
    std::string input;
    std::string repaired;
};

std::vector<Repair> repairs() {
    // The expected counts show how bad input is split: the cut-short E2 82 gives two replacements,
    // one per byte, and the surrogate ED A0 80 gives three.
    const std::string replacement = "\xEF\xBF\xBD";  // U+FFFD
    return {
        {"ASCII", "plain", "plain"},
        {"two to four byte sequences", "\xC3\xBC \xE2\x82\xAC \xF0\x9F\x8E\x89",
         "\xC3\xBC \xE2\x82\xAC \xF0\x9F\x8E\x89"},
        {"stray continuation byte", "a\x80z", "a" + replacement + "z"},
        {"sequence cut short", "a\xE2\x82", "a" + replacement + replacement},
        {"overlong slash", "\xC0\xAF", replacement + replacement},
        {"surrogate half", "\xED\xA0\x80", replacement + replacement + replacement},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80",
         replacement + replacement + replacement + replacement},
        {"invalid lead byte", "\xFF", replacement},
    };
}

TEST(Utf8, InvalidBytesAreReplacedAndValidTextKept) {
    for (const Repair& repair : repairs()) {
        SCOPED_TRACE(repair.name);
        EXPECT_EQ(platform::sim::repairUtf8(repair.input), repair.repaired);
        EXPECT_EQ(platform::sim::isValidUtf8(repair.input), repair.input == repair.repaired);
        // Whatever the input, the repaired text must itself be valid.
        EXPECT_TRUE(platform::sim::isValidUtf8(platform::sim::repairUtf8(repair.input)));
    }
}

}  // namespace
