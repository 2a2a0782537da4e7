/*
 * Property list parsing and serialization through parsePropertyList and serializePropertyList, in
 * both XML and binary form. A parameterized suite serializes a record holding each kind of Value
 * and parses it back in each format. Further tests pin the format headers, date precision around
 * the reference date, signed XML integers, and the handling of nulls and invalid UTF-8. Broken
 * inputs are mostly built from real serialized bytes that are cut or patched, and each must give
 * no value with exactly one log line.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "platform/log.h"
#include "platform/value.h"

namespace {

using platform::Array;
using platform::Data;
using platform::Date;
using platform::Dictionary;
using platform::PropertyListFormat;
using platform::Value;

// Seconds from the 1970 epoch to the start of 2001, which binary dates count from: 11323 days (31
// years, 8 of them leap) times 86400.
constexpr double k2001 = 978307200.0;

Data bytesOf(const std::string& text) {
    return Data(text.begin(), text.end());
}

// Everything a stored record may hold. Dates are whole seconds: the XML form keeps no more.
Value sampleRecord() {
    // Starts null; the first set turns it into a dictionary.
    Value record;
    record.set("Enabled", true);
    record.set("Disabled", false);
    record.set("Zero", 0);
    record.set("Negative", -42);
    // Both ends of the 64-bit range, plus a value just past 32 bits, show up any format that keeps
    // integers in too few bytes or reads them as unsigned.
    record.set("Smallest", Value(std::numeric_limits<long long>::min()));
    record.set("Largest", Value(std::numeric_limits<long long>::max()));
    record.set("Beyond 32 bits", Value(4294967296LL));
    record.set("Real", 0.1);
    record.set("Tiny negative real", -1.5e-300);
    record.set("Whole real", 2.0);
    record.set("Text", "plain");
    record.set("Non-ASCII", "Grüße — 日本語 🎉");
    // Characters that XML must escape, so both the writer's escaping and the reader's unescaping
    // are exercised.
    record.set("Markup", "a<b>&c\"d'");
    record.set("Empty text", "");
    record.set("Data", Data{0, 1, 2, 0x7f, 0x80, 0xff});
    record.set("Empty data", Data{});
    record.set("Date", Date{1700000000});
    // 400 days before the reference date, so the binary form must store a negative offset.
    record.set("Date before 2001", Date{k2001 - 86400.0 * 400});
    record.set("Array", Array{Value(1), Value("two"),
                              Value(Array{Value(3.5), Value(Dictionary{{"Deep", Value(Data{9})}})}),
                              Value(Dictionary{}), Value(Array{})});
    record.set("Dictionary", Dictionary{{"Nested", Value(Dictionary{{"Key", Value("value")}})},
                                        {"Empty array", Value(Array{})}});
    return record;
}

class PropertyListRoundTrip : public ::testing::TestWithParam<PropertyListFormat> {};

TEST_P(PropertyListRoundTrip, KeepsEveryKindOfValue) {
    const Value record = sampleRecord();
    const Data bytes = platform::serializePropertyList(record, GetParam());
    const auto back = platform::parsePropertyList(bytes);
    ASSERT_TRUE(back.has_value());
    // describe() prints the parsed tree whenever the comparison fails.
    EXPECT_EQ(*back, record) << back->describe();
}

TEST_P(PropertyListRoundTrip, KeepsNonDictionaryRoots) {
    const Value roots[] = {Value(Array{Value(1), Value("x")}), Value("just text"), Value(-7),
                           Value(Array{})};
    for (const Value& root : roots) {
        SCOPED_TRACE(root.describe());
        const auto back =
            platform::parsePropertyList(platform::serializePropertyList(root, GetParam()));
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, root);
    }
}

// A null has no serialized form: the key Gone disappears and the array shrinks from two elements
// to one.
TEST_P(PropertyListRoundTrip, DropsNullsInsideContainers) {
    const Value record(Dictionary{{"Gone", Value()}, {"Kept", Value(Array{Value(1), Value()})}});
    const auto back =
        platform::parsePropertyList(platform::serializePropertyList(record, GetParam()));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, Value(Dictionary{{"Kept", Value(Array{Value(1)})}}));
}

TEST_P(PropertyListRoundTrip, NullRootGivesNoBytes) {
    // An empty result is how the serializer signals that a null root cannot be written at all.
    EXPECT_TRUE(platform::serializePropertyList(Value(), GetParam()).empty());
}

std::string formatName(const ::testing::TestParamInfo<PropertyListFormat>& format) {
    return format.param == PropertyListFormat::Xml ? "Xml" : "Binary";
}

// formatName gives the instantiated tests readable suffixes, Xml and Binary, instead of parameter
// indices.
INSTANTIATE_TEST_SUITE_P(Formats, PropertyListRoundTrip,
                         ::testing::Values(PropertyListFormat::Xml, PropertyListFormat::Binary),
                         formatName);

TEST(PropertyListFormats, SerializeAsAsked) {
    const Value record(Dictionary{{"Key", Value(1)}});
    const Data xml = platform::serializePropertyList(record, PropertyListFormat::Xml);
    const Data binary = platform::serializePropertyList(record, PropertyListFormat::Binary);
    // Only the headers are compared: "<?xml" is 5 bytes and "bplist00" is 8.
    EXPECT_EQ(std::string(xml.begin(), xml.begin() + 5), "<?xml");
    EXPECT_EQ(std::string(binary.begin(), binary.begin() + 8), "bplist00");
}

TEST(PropertyListDates, BinaryKeepsFractionsOfSecondsOnBothSidesOfTheReferenceDate) {
    // Fractions a double holds exactly (.5, .25, .75) on both sides of the reference date, and the
    // reference date itself, whose stored offset is zero.
    const double moments[] = {k2001 + 12345.5, k2001 - 99.25, k2001 + 0.75, k2001};
    for (const double moment : moments) {
        SCOPED_TRACE(moment);
        const Value record(Dictionary{{"When", Value(Date{moment})}});
        const auto back = platform::parsePropertyList(
            platform::serializePropertyList(record, PropertyListFormat::Binary));
        ASSERT_TRUE(back.has_value());
        ASSERT_TRUE((*back)["When"].isDate());
        EXPECT_NEAR((*back)["When"].date()->secondsSince1970, moment, 1e-6);
    }
}

TEST(PropertyListDates, ReadsTheStandardXmlDateForm) {
    const auto value = platform::parsePropertyList(
        bytesOf("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">"
                "<dict><key>When</key><date>2001-01-01T00:01:40Z</date></dict></plist>"));
    ASSERT_TRUE(value.has_value());
    ASSERT_TRUE((*value)["When"].isDate());
    // 00:01:40 is 100 seconds past the reference date, so the parsed time must equal k2001 + 100.
    EXPECT_DOUBLE_EQ((*value)["When"].date()->secondsSince1970, k2001 + 100);
}

TEST(PropertyListIntegers, ReadsNegativeXmlIntegersAsSigned) {
    const auto value = platform::parsePropertyList(
        bytesOf("<?xml version=\"1.0\"?><plist version=\"1.0\"><array><integer>-5</integer>"
                "<integer>-9223372036854775808</integer></array></plist>"));
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(value->at(0), Value(-5));
    // The smallest 64-bit integer must come back as that signed value, not as an unsigned reading
    // of the same digits.
    EXPECT_EQ(value->at(1), Value(std::numeric_limits<long long>::min()));
}

struct BadInput {
    const char* name;
    Data bytes;
};

Data truncated(PropertyListFormat format) {
    Data bytes = platform::serializePropertyList(sampleRecord(), format);
    // Keeping half the bytes cuts XML inside the record's elements, and for binary it drops the
    // trailer at the end, which is needed to find the objects.
    bytes.resize(bytes.size() / 2);
    return bytes;
}

Data withBrokenBinaryTrailer() {
    Data bytes = platform::serializePropertyList(sampleRecord(), PropertyListFormat::Binary);
    // The trailer's last eight bytes locate the offset table; point them past the end.
    for (std::size_t i = bytes.size() - 8; i < bytes.size(); ++i) {
        bytes[i] = 0xff;
    }
    return bytes;
}

// libplist cannot hand out a key with a NUL inside; such input must be refused, not abort.
Data binaryWithNulInKey() {
    Data bytes = platform::serializePropertyList(Value(Dictionary{{"Kx", Value(1)}}),
                                                 PropertyListFormat::Binary);
    // 0x52 marks an ASCII string of length 2 followed by its bytes, so found[2] below is the x,
    // and the key becomes K followed by a NUL.
    const std::string key = "\x52Kx";  // ASCII string of two characters
    auto found = std::search(bytes.begin(), bytes.end(), key.begin(), key.end());
    // If the pattern is not found, the bytes stay valid and would parse, which makes the bad-input
    // test fail.
    if (found != bytes.end()) {
        found[2] = 0;
    }
    return bytes;
}

std::vector<BadInput> badInputs() {
    return {
        {"empty", {}},
        {"garbage", bytesOf("this is not a property list")},
        {"binary zeros", Data(64, 0)},
        {"truncated XML", truncated(PropertyListFormat::Xml)},
        {"truncated binary", truncated(PropertyListFormat::Binary)},
        {"binary magic only", bytesOf("bplist00")},
        {"broken binary trailer", withBrokenBinaryTrailer()},
        {"mismatched XML tags", bytesOf("<?xml version=\"1.0\"?><plist><dict><key>a</key>"
                                        "<string>b</array></dict></plist>")},
        {"NUL in a binary key", binaryWithNulInKey()},
        {"unterminated XML", bytesOf("<?xml version=\"1.0\"?><plist><dict><key>a")},
    };
}

TEST(PropertyListBadInput, GivesNoValueAndLogsOneLine) {
    for (const BadInput& input : badInputs()) {
        SCOPED_TRACE(input.name);
        platform::log::Capture capture;
        EXPECT_EQ(platform::parsePropertyList(input.bytes), std::nullopt);
        // Exactly one line whatever the cause: the reader must neither log several errors nor stay
        // silent.
        EXPECT_EQ(capture.count(), 1u);
        EXPECT_TRUE(capture.contains("property list"));
    }
}

TEST(PropertyListText, NonUtf8TextIsWrittenReadablyWithReplacementCharacters) {
    // 0x96 and the lone 0xff are not valid UTF-8. The literal is split after \xff so that b is not
    // read as another hex digit.
    const Value record(Dictionary{{"\x96Key", Value("a\xff"
                                                    "b")}});
    // Each bad byte becomes U+FFFD (EF BF BD), in the key and the value alike, and the whole round
    // trip logs one line.
    const Value expected(Dictionary{{"\xEF\xBF\xBDKey", Value("a\xEF\xBF\xBD"
                                                              "b")}});
    for (const auto format : {PropertyListFormat::Xml, PropertyListFormat::Binary}) {
        platform::log::Capture capture;
        const auto back =
            platform::parsePropertyList(platform::serializePropertyList(record, format));
        EXPECT_EQ(back, expected);
        EXPECT_EQ(capture.count(), 1u);
    }
}

TEST(PropertyListBadInput, RefusesNestingDeeperThanAnyRecordWithoutCrashing) {
    std::string text = "<?xml version=\"1.0\"?><plist version=\"1.0\">";
    // A depth at which a reader recursing once per level risks overflowing the stack; the refusal
    // has to come from the nesting check, whose message is asserted below.
    constexpr int kDepth = 20000;
    for (int i = 0; i < kDepth; ++i) {
        text += "<array>";
    }
    for (int i = 0; i < kDepth; ++i) {
        text += "</array>";
    }
    text += "</plist>";
    platform::log::Capture capture;
    EXPECT_EQ(platform::parsePropertyList(bytesOf(text)), std::nullopt);
    EXPECT_TRUE(capture.contains("nested too deeply"));
}

}  // namespace
