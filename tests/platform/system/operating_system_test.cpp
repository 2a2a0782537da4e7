/*
 * Tests the version queries. The reported version is kPlatformVersion until the control call sets
 * an override, and it returns when the override is cleared with nullopt. isOperatingSystemAtLeast
 * compares major, minor and patch in that order. parseVersion accepts only two or three
 * dot-separated numbers.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/system.h"
#include "platform/system_control.h"
#include "tests/support/temp_session.h"

namespace {

using menuvia::testing::SessionTest;
using platform::system::OperatingSystemVersion;

class OperatingSystemTest : public SessionTest {};

TEST_F(OperatingSystemTest, ReportsThePlatformVersionUntilTheSessionChoosesAnother) {
    EXPECT_EQ(platform::system::operatingSystemVersion(), platform::system::kPlatformVersion);
    platform::system::control::setOperatingSystemVersion(OperatingSystemVersion{10, 13, 6});
    EXPECT_EQ(platform::system::operatingSystemVersion(), (OperatingSystemVersion{10, 13, 6}));
    platform::system::control::setOperatingSystemVersion(std::nullopt);
    EXPECT_EQ(platform::system::operatingSystemVersion(), platform::system::kPlatformVersion);
}

// One row: the version the session pretends to run, the version asked for, and the expected
// answer.
struct AtLeastCase {
    OperatingSystemVersion system;
    OperatingSystemVersion asked;
    bool atLeast = false;
};

TEST_F(OperatingSystemTest, ComparesVersionsPartByPart) {
    // The rows show the comparison is numeric part by part, not textual: 10.9 is below 10.15, and
    // 11.0.0 beats 10.15.7 because the major number decides first.
    const AtLeastCase cases[] = {
        {{14, 0, 0}, {10, 14, 0}, true},   {{10, 14, 0}, {10, 14, 0}, true},
        {{10, 13, 6}, {10, 14, 0}, false}, {{10, 14, 1}, {10, 14, 0}, true},
        {{10, 9, 0}, {10, 15, 0}, false},  {{11, 0, 0}, {10, 15, 7}, true},
    };
    for (const auto& c : cases) {
        platform::system::control::setOperatingSystemVersion(c.system);
        EXPECT_EQ(platform::system::isOperatingSystemAtLeast(c.asked), c.atLeast)
            << platform::system::versionText(c.system) << " at least "
            << platform::system::versionText(c.asked);
    }
}

struct ParseCase {
    const char* text = nullptr;
    std::optional<OperatingSystemVersion> version;
};

TEST(OperatingSystemVersionText, ParsesTwoOrThreeNumbers) {
    // Two parts get patch 0. A single number, trailing dot, fourth part, sign, letter, leading
    // space and empty text all give nullopt.
    const ParseCase cases[] = {
        {"14.0", OperatingSystemVersion{14, 0, 0}},
        {"10.15.7", OperatingSystemVersion{10, 15, 7}},
        {"14", std::nullopt},
        {"14.", std::nullopt},
        {"14.0.", std::nullopt},
        {"14.0.1.2", std::nullopt},
        {"-1.0", std::nullopt},
        {"14.a", std::nullopt},
        {" 14.0", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::system::parseVersion(c.text), c.version) << '"' << c.text << '"';
    }
    EXPECT_EQ(platform::system::versionText({10, 15, 7}), "10.15.7");
}

}  // namespace
