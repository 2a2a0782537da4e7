#include "platform/sim/value/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Repair {
    const char* name;
    std::string input;
    std::string repaired;
};

const std::string kReplacement = "\xEF\xBF\xBD";

const Repair kRepairs[] = {
    {"ASCII", "plain", "plain"},
    {"two to four byte sequences", "\xC3\xBC \xE2\x82\xAC \xF0\x9F\x8E\x89",
     "\xC3\xBC \xE2\x82\xAC \xF0\x9F\x8E\x89"},
    {"stray continuation byte", "a\x80z", "a" + kReplacement + "z"},
    {"sequence cut short", "a\xE2\x82", "a" + kReplacement + kReplacement},
    {"overlong slash", "\xC0\xAF", kReplacement + kReplacement},
    {"surrogate half", "\xED\xA0\x80", kReplacement + kReplacement + kReplacement},
    {"beyond U+10FFFF", "\xF4\x90\x80\x80",
     kReplacement + kReplacement + kReplacement + kReplacement},
    {"invalid lead byte", "\xFF", kReplacement},
};

TEST(Utf8, InvalidBytesAreReplacedAndValidTextKept) {
    for (const Repair& repair : kRepairs) {
        SCOPED_TRACE(repair.name);
        EXPECT_EQ(platform::sim::repairUtf8(repair.input), repair.repaired);
        EXPECT_EQ(platform::sim::isValidUtf8(repair.input), repair.input == repair.repaired);
        EXPECT_TRUE(platform::sim::isValidUtf8(platform::sim::repairUtf8(repair.input)));
    }
}

}  // namespace
