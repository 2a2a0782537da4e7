/*
 * Checks how Point and Rect are written as brace text, how lenient the text readers are, and that
 * Rect containment is half-open. The reading cases run as a parameterised suite, and rectangles
 * are checked by a write-then-read round trip.
 */
#include <gtest/gtest.h>

#include "platform/geometry.h"

namespace {

using platform::Point;
using platform::Rect;

TEST(GeometryText, PointsWriteInBraces) {
    EXPECT_EQ(platform::toString(Point{500, 300}), "{500, 300}");
    EXPECT_EQ(platform::toString(Point{0.25, -1.5}), "{0.25, -1.5}");
    EXPECT_EQ(platform::toString(Rect{10, 20, 100, 50}), "{{10, 20}, {100, 50}}");
}

struct PointCase {
    const char* text;
    Point expected;
};

// Lets gtest name each failing case by its quoted input text rather than by the struct's raw
// bytes.
void PrintTo(const PointCase& point, std::ostream* out) {
    *out << '"' << point.text << '"';
}

class PointReading : public ::testing::TestWithParam<PointCase> {};

TEST_P(PointReading, TakesTheNumbersInOrder) {
    EXPECT_EQ(platform::pointFromString(GetParam().text), GetParam().expected);
}

// These cases show how lenient the reader is. Spaces around or inside the braces are skipped and
// exponent notation is read. A missing second number becomes 0. Empty, non-numeric or non-finite
// text gives the origin {0, 0}.
INSTANTIATE_TEST_SUITE_P(Texts, PointReading,
                         ::testing::Values(PointCase{"{500, 300}", {500, 300}},
                                           PointCase{"{-3.5,4e2}", {-3.5, 400}},
                                           PointCase{"  {1 , 2}  ", {1, 2}},
                                           PointCase{"{7}", {7, 0}}, PointCase{"", {0, 0}},
                                           PointCase{"banana", {0, 0}},
                                           PointCase{"{nan, inf}", {0, 0}}));

TEST(GeometryText, RectanglesRoundTrip) {
    const Rect rect{10.5, -20, 100, 50.25};
    EXPECT_EQ(platform::rectFromString(platform::toString(rect)), rect);
    // A rect text holding only its origin part reads as a zero-sized rect at that origin.
    EXPECT_EQ(platform::rectFromString("{{1, 2}}"), (Rect{1, 2, 0, 0}));
}

// The left and top edges count as inside; x + width and y + height do not. So {10, 20, 100, 50}
// holds (10, 20) but neither (110, 20) nor (10, 70), and a zero-sized rect holds no point, not
// even its own origin.
TEST(GeometryText, ContainmentIsHalfOpen) {
    const Rect rect{10, 20, 100, 50};
    EXPECT_TRUE(rect.contains({10, 20}));
    EXPECT_FALSE(rect.contains({110, 20}));
    EXPECT_FALSE(rect.contains({10, 70}));
    EXPECT_FALSE((Rect{5, 5, 0, 0}).contains({5, 5}));
}

}  // namespace
