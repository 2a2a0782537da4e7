/*
 * Tests Value's loose readers boolValue, integerValue and doubleValue against one table covering
 * every kind of input, and also stringValue and isNumber. Text is read by its leading numeric
 * part, after leading whitespace and a sign, and reading stops at the first character that does
 * not fit. Data, arrays, dictionaries, dates and null read as false and zero.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "platform/value.h"

namespace {

using platform::Value;

// Text and reals beyond the 64-bit range read as these limits: 1e30 and "99999999999999999999"
// both give kMaxInteger.
constexpr auto kMaxInteger = std::numeric_limits<std::int64_t>::max();
constexpr auto kMinInteger = std::numeric_limits<std::int64_t>::min();

// One expected result for each of the three conversions of a single input.
struct Reading {
    Value input;
    bool asBool = false;
    std::int64_t asInteger = 0;
    double asDouble = 0;
};

// The platform's truth and number rules, one row per kind of input a flag or number may be
// stored as.
std::vector<Reading> readings() {
    // In these rows, text starting with Y, y, T or t is true, and other text is true only if its
    // leading integer is nonzero. So "Tuesday" and "7e" are true, while "no", "00" and "0.5" are
    // false. integerValue reads only leading digits ("2.5e-1x" gives 2, though doubleValue gives
    // 0.25), and reals are cut toward zero (-2.5 gives -2).
    return {
        {Value("1"), true, 1, 1.0},
        {Value("0"), false, 0, 0.0},
        {Value(1), true, 1, 1.0},
        {Value(0), false, 0, 0.0},
        {Value(-3), true, -3, -3.0},
        {Value(true), true, 1, 1.0},
        {Value(false), false, 0, 0.0},
        {Value("YES"), true, 0, 0.0},
        {Value("NO"), false, 0, 0.0},
        {Value("true"), true, 0, 0.0},
        {Value("false"), false, 0, 0.0},
        {Value("y"), true, 0, 0.0},
        {Value("Tuesday"), true, 0, 0.0},
        {Value("no"), false, 0, 0.0},
        {Value(), false, 0, 0.0},
        {Value(2.5), true, 2, 2.5},
        {Value(-2.5), true, -2, -2.5},
        {Value(0.25), true, 0, 0.25},
        {Value(0.0), false, 0, 0.0},
        {Value(1e30), true, kMaxInteger, 1e30},
        {Value(-1e30), true, kMinInteger, -1e30},
        {Value(" +007"), true, 7, 7.0},
        {Value("\t\n 9 lives"), true, 9, 9.0},
        {Value("  -12abc"), true, -12, -12.0},
        {Value("-1"), true, -1, -1.0},
        {Value("00"), false, 0, 0.0},
        {Value("-0"), false, 0, -0.0},
        {Value("0.5"), false, 0, 0.5},
        {Value(".5"), false, 0, 0.5},
        {Value("1."), true, 1, 1.0},
        {Value("1e3"), true, 1, 1000.0},
        {Value("2.5e-1x"), true, 2, 0.25},
        {Value("7e"), true, 7, 7.0},
        {Value("1e400"), true, 1, std::numeric_limits<double>::infinity()},
        {Value("+"), false, 0, 0.0},
        {Value("e5"), false, 0, 0.0},
        {Value("x1"), false, 0, 0.0},
        {Value("0x1F"), false, 0, 0.0},
        {Value(""), false, 0, 0.0},
        {Value("   "), false, 0, 0.0},
        {Value("99999999999999999999"), true, kMaxInteger, 1e20},
        {Value("-99999999999999999999"), true, kMinInteger, -1e20},
        {Value("-9223372036854775808"), true, kMinInteger, -9223372036854775808.0},
        {Value("9223372036854775807"), true, kMaxInteger, 9223372036854775807.0},
        {Value(platform::Data{1}), false, 0, 0.0},
        {Value(platform::Array{Value(1)}), false, 0, 0.0},
        {Value(platform::Dictionary{{"a", Value(1)}}), false, 0, 0.0},
        {Value(platform::Date{5}), false, 0, 0.0},
    };
}

TEST(ValueConversion, FollowsThePlatformTruthAndNumberRules) {
    for (const Reading& reading : readings()) {
        SCOPED_TRACE(reading.input.describe());
        EXPECT_EQ(reading.input.boolValue(), reading.asBool);
        EXPECT_EQ(reading.input.integerValue(), reading.asInteger);
        EXPECT_DOUBLE_EQ(reading.input.doubleValue(), reading.asDouble);
    }
}

TEST(ValueConversion, NotANumberReadsAsZeroInteger) {
    const Value nan(std::numeric_limits<double>::quiet_NaN());
    // NaN has no integer value, so it reads as 0.
    EXPECT_EQ(nan.integerValue(), 0);
}

TEST(ValueConversion, StringValueIsOnlyGivenForStrings) {
    EXPECT_EQ(Value("text").stringValue(), "text");
    EXPECT_EQ(Value("").stringValue(), "");
    // Nothing is converted: a number gives nullopt rather than its text, while an empty string
    // still gives an empty string.
    EXPECT_EQ(Value(1).stringValue(), std::nullopt);
    EXPECT_EQ(Value().stringValue(), std::nullopt);
}

TEST(ValueConversion, NumbersAreBoolsIntegersAndReals) {
    // A bool counts as a number, but numeric text does not.
    EXPECT_TRUE(Value(true).isNumber());
    EXPECT_TRUE(Value(3).isNumber());
    EXPECT_TRUE(Value(3.5).isNumber());
    EXPECT_FALSE(Value("3").isNumber());
    EXPECT_FALSE(Value().isNumber());
}

}  // namespace
