// The one-pass reader of written XML must give exactly what the general reader gives, or give
// up; these cases compare the two on the writer's own output and on hand-made documents.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/sim/value/nesting_check.h"
#include "platform/sim/value/property_list_codec.h"
#include "platform/sim/value/written_xml_reader.h"
#include "platform/value.h"
#include "tests/platform/value/written_xml_documents.h"

namespace {

using menuvia::testing::k2001;
using menuvia::testing::nestedArrays;
using menuvia::testing::writtenDocument;
using platform::Array;
using platform::Data;
using platform::Date;
using platform::Dictionary;
using platform::Value;

// Gives nothing when the one-pass reader gives up on the document.
std::optional<Value> readWritten(const std::string& text) {
    return platform::sim::readWrittenXmlPropertyList(
        reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

std::optional<Value> readGeneral(const std::string& text) {
    // Only whether a value comes back matters here, so the failure text is dropped.
    std::string failure;
    return platform::sim::decodeAnyPropertyList(reinterpret_cast<const std::uint8_t*>(text.data()),
                                                text.size(), failure);
}

// The library's XML output, so the readers face the exact frame and layout it writes.
std::string written(const Value& value) {
    const Data bytes = platform::serializePropertyList(value, platform::PropertyListFormat::Xml);
    return std::string(bytes.begin(), bytes.end());
}

// The one-pass reader took the document and read what the general reader reads.
void expectSameAsGeneral(const std::string& text) {
    // Attaches the document to every failure below, including the ones reported after an ASSERT
    // returns from this helper.
    SCOPED_TRACE(text);
    const auto fast = readWritten(text);
    ASSERT_TRUE(fast.has_value()) << "the one-pass reader gave up";
    const auto general = readGeneral(text);
    ASSERT_TRUE(general.has_value());
    // Both descriptions are printed so a mismatch shows where the two readings differ.
    EXPECT_EQ(*fast, *general) << fast->describe() << "\n" << general->describe();
}

// The texts carry markup characters, text that is already escaped, CDATA and comment markers,
// non-ASCII, line breaks, tabs and control bytes. Tests use them both as values and as keys.
const std::vector<std::string> kAwkwardTexts = {
    "",
    " ",
    "  leading and trailing  ",
    "quotes \" and ' inside",
    "a<b>c&d",
    "&lt; written out &amp;amp;",
    "]]> and <![CDATA[",
    "<!-- not a comment -->",
    "Grüße — 日本語 🎉",
    "line\nbreaks\n\n",
    "\ttabs\t",
    std::string("control \x01\x02\x1f\x7f bytes"),
    "ends with &",
    "&#65; stays as written",
    "<key>not a key</key>",
};

TEST(WrittenXmlReader, ReadsTheWritersOutputAsTheGeneralReaderDoes) {
    Dictionary record;
    for (std::size_t i = 0; i < kAwkwardTexts.size(); ++i) {
        record["text " + std::to_string(i)] = kAwkwardTexts[i];
        // Each value is the text's index. "text i" keys and the bare texts never collide, so every
        // entry survives.
        record[kAwkwardTexts[i]] = Value(static_cast<int>(i));  // the same texts as keys
    }
    record["integers"] =
        Array{0, 1, -1, 42, -42, Value(999999999999999999LL), Value(-999999999999999999LL)};
    // 0.1 has no exact double, and 5e-324 is the smallest subnormal, so both test that the
    // writer's digits read back to the same double.
    record["reals"] = Array{0.0, 0.1, -1.5e-300, 2.0, 1e300, 123456.789, -0.25, 5e-324};
    record["booleans"] = Array{true, false};
    // Offsets of 2147483647 and -2147483648 seconds from the reference date are the ends of a
    // signed 32-bit second count.
    record["dates"] = Array{Date{1700000000}, Date{k2001}, Date{k2001 - 86400.0 * 400},
                            Date{k2001 + 2147483647.0}, Date{k2001 - 2147483648.0}};
    // Sizes 0 to 3 cover each base-64 padding case, and 200 bytes runs over several lines.
    record["data"] = Array{
        Data{}, Data{0}, Data{0, 1}, Data{0, 1, 2}, Data{0, 1, 2, 0x7f, 0xff}, Data(200, 0xab)};
    record["empties"] = Array{Array{}, Dictionary{}, ""};
    Value deep = Array{"bottom"};
    // Each round wraps the previous value as "level", giving 40 dictionaries around the array.
    for (int i = 0; i < 40; ++i) {
        deep = Dictionary{{"level", deep}};
    }
    record["deep"] = deep;
    expectSameAsGeneral(written(Value(record)));
}

TEST(WrittenXmlReader, ReadsNonDictionaryRoots) {
    // Roots of every kind, including empty containers and the empty string, are taken as well as
    // dictionaries.
    for (const Value& root : {Value(Array{1, "x"}), Value("just text"), Value(7), Value(Array{}),
                              Value(Dictionary{}), Value(""), Value(true), Value(Data{1, 2})}) {
        expectSameAsGeneral(written(root));
    }
}

// Random records as stores hold them, the wrong-typed ones included.
TEST(WrittenXmlReader, ReadsRandomRecordsAsTheGeneralReaderDoes) {
    // A fixed seed makes a failing record reproduce on every run.
    std::mt19937_64 random(20261215);
    const auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    // Any key may get any kind, since stored records can hold wrong-typed fields.
    const auto anyValue = [&]() -> Value {
        switch (pick(7)) {
            case 0:
                return kAwkwardTexts[pick(kAwkwardTexts.size())] + std::to_string(random());
            case 1:
                // Shifting by 0 to 63 bits spreads integer sizes from single digits up to the full
                // width.
                return static_cast<long long>(random() >> pick(64)) * (pick(2) == 0 ? 1 : -1);
            case 2: {
                // Shifting by 11 leaves at most 53 bits, which is exact in a double. The exponent
                // from -150 to 49 then scales it to very small and large magnitudes.
                const double real = std::ldexp(static_cast<double>(random() >> 11),
                                               static_cast<int>(pick(200)) - 150);
                return pick(2) == 0 ? real : -real;
            }
            case 3:
                // The signed 32-bit offset keeps each date within about 68 years of the reference
                // date.
                return Date{k2001 + static_cast<double>(static_cast<std::int32_t>(random()))};
            case 4:
                // Up to 99 bytes, all of one value.
                return Data(pick(100), static_cast<std::uint8_t>(random()));
            case 5:
                return pick(2) == 0;
            default:
                return Array{std::to_string(random()), static_cast<int>(pick(1000))};
        }
    };
    Array records;
    // 2000 records of five keys each give a large document under one key, as a store holds it.
    for (int i = 0; i < 2000; ++i) {
        Dictionary record;
        for (const char* key : {"enable", "displayName", "realPath", "extension", "Action"}) {
            record[key] = anyValue();
        }
        records.emplace_back(std::move(record));
    }
    expectSameAsGeneral(written(Value(Dictionary{{"arrOfCommonPath", records}})));
}

// Documents in other forms: either the one-pass reader gives up, or it reads what the general
// reader reads.
TEST(WrittenXmlReader, GivesUpOnWhatItCannotBeSureOf) {
    // Each body is wrapped in the written prolog. They cover character references, other entities,
    // CDATA, comments, duplicate or missing keys, CR LF, integer forms and overflow, out-of-range
    // reals, impossible or fractional dates, base-64 that is not written in the library's way, two
    // roots, unterminated text and unknown tags.
    const std::vector<std::string> bodies = {
        "<dict>\n\t<key>a</key>\n\t<string>&#65;</string>\n</dict>",
        "<dict>\n\t<key>a</key>\n\t<string>&quot;x&apos;</string>\n</dict>",
        "<dict>\n\t<key>a</key>\n\t<string><![CDATA[<b>]]></string>\n</dict>",
        "<dict>\n\t<!-- note -->\n\t<key>a</key>\n\t<string>x</string>\n</dict>",
        "<dict>\n\t<key>a</key>\n\t<string>x</string>\n\t<key>a</key>\n\t<string>y</string>\n"
        "</dict>",
        "<dict>\n\t<key>a</key>\n</dict>",
        "<dict>\n\t<string>no key</string>\n</dict>",
        "<dict>\r\n\t<key>a</key>\r\n\t<string>x\r\ny</string>\r\n</dict>",
        "<integer>0x10</integer>",
        "<integer>+5</integer>",
        "<integer> 5</integer>",
        "<integer>18446744073709551615</integer>",
        "<integer>9223372036854775808</integer>",
        "<dict>\n\t<key/>\n\t<true/>\n</dict>",
        "<integer>-9223372036854775808</integer>",
        "<integer></integer>",
        "<real>nan</real>",
        "<real>+infinity</real>",
        "<real>1e400</real>",
        "<real>.5</real>",
        "<real>1,5</real>",
        "<date>2023-02-30T00:00:00Z</date>",
        "<date>2023-11-14T24:00:00Z</date>",
        "<date>2023-11-14T22:13:60Z</date>",
        "<date>2023-11-14 22:13:20Z</date>",
        "<date>2023-11-14T22:13:20.5Z</date>",
        "<date>2100-01-01T00:00:00Z</date>",
        "<date>1900-01-01T00:00:00Z</date>",
        "<data>\n\tAAE\n\t</data>",
        "<data>\n\tAA\n\tAA\n\t</data>",
        "<data>\n\tAA==AAAA\n\t</data>",
        "<data>\n\tA===\n\t</data>",
        "<data>\n\tAA!A\n\t</data>",
        "<string>x</string>\n<string>second root</string>",
        "<true></true>",
        "<dict>\n\t<key>a</key>\n\t<string>unterminated",
        "<unknown/>",
    };
    int declined = 0;
    for (const auto& body : bodies) {
        const std::string text = writtenDocument(body);
        SCOPED_TRACE(text);
        const auto fast = readWritten(text);
        // A decline counts toward the final check, and the general reader is not asked about that
        // body.
        if (!fast) {
            ++declined;
            continue;
        }
        const auto general = readGeneral(text);
        // If the one-pass reader took a body, the general reader must take it too and read the
        // same value.
        ASSERT_TRUE(general.has_value()) << fast->describe();
        EXPECT_EQ(*fast, *general);
    }
    // Every body must be declined, so a body the fast reader takes fails here even when its value
    // matched.
    EXPECT_EQ(declined, static_cast<int>(bodies.size()));
}

TEST(WrittenXmlReader, ReadsTheFormsItKnowsExactly) {
    struct Case {
        std::string body;
        Value expected;
    };
    // Exact expected values, checked against the general reader too. 0.10000000000000001 must
    // round to the double 0.1, the leap day and the 1960 date test calendar and sign handling, and
    // the two data lines join into seven bytes.
    const std::vector<Case> cases = {
        {"<string>a &lt;b&gt; &amp; c</string>", "a <b> & c"},
        {"<string/>", ""},
        {"<integer>-42</integer>", -42},
        {"<integer>999999999999999999</integer>", Value(999999999999999999LL)},
        {"<real>0.10000000000000001</real>", 0.1},
        {"<real>-1.5e-300</real>", -1.5e-300},
        {"<real>2E+3</real>", 2000.0},
        {"<date>2023-11-14T22:13:20Z</date>", Date{1700000000}},
        {"<date>2024-02-29T00:00:00Z</date>", Date{1709164800}},
        {"<date>1960-01-01T00:00:00Z</date>", Date{-315619200}},
        {"<data>\n\tAAECf4D/\n\tAA==\n\t</data>", Data{0, 1, 2, 0x7f, 0x80, 0xff, 0}},
        {"<data>\n\t</data>", Data{}},
        {"<integer>9223372036854775807</integer>", Value(std::numeric_limits<long long>::max())},
        {"<integer>-9223372036854775807</integer>", Value(-std::numeric_limits<long long>::max())},
        {"<dict>\n\t<key></key>\n\t<true/>\n\t<key>b</key>\n\t<array/>\n</dict>",
         Dictionary{{"", true}, {"b", Array{}}}},
    };
    for (const auto& [body, expected] : cases) {
        const std::string text = writtenDocument(body);
        SCOPED_TRACE(text);
        const auto fast = readWritten(text);
        ASSERT_TRUE(fast.has_value());
        EXPECT_EQ(*fast, expected) << fast->describe();
        const auto general = readGeneral(text);
        ASSERT_TRUE(general.has_value());
        EXPECT_EQ(*fast, *general);
    }
}

TEST(WrittenXmlReader, KeepsTheNestingLimit) {
    // nestedArrays(n) writes n arrays around an empty one, so n + 1 levels in all.
    const auto nested = [](int levels) { return writtenDocument(nestedArrays(levels)); };
    // kMaxNesting - 1 wrappers make exactly kMaxNesting arrays, which is accepted. One more
    // wrapper exceeds the limit.
    EXPECT_TRUE(readWritten(nested(platform::sim::kMaxNesting - 1)).has_value());
    EXPECT_FALSE(readWritten(nested(platform::sim::kMaxNesting)).has_value());
    std::string failure;
    // The codec's decodePropertyList must refuse the same depth, so the readers keep one limit.
    const std::string tooDeep = nested(platform::sim::kMaxNesting);
    EXPECT_FALSE(platform::sim::decodePropertyList(
                     reinterpret_cast<const std::uint8_t*>(tooDeep.data()), tooDeep.size(), failure)
                     .has_value());
}

}  // namespace
