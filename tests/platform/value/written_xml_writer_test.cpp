// The one-pass writer must write exactly the library's bytes for every value it takes, and leave
// the rest to the library; these cases compare the two writers byte for byte.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/sim/value/nesting_check.h"
#include "platform/sim/value/property_list_codec.h"
#include "platform/sim/value/written_xml_reader.h"
#include "platform/sim/value/written_xml_writer.h"
#include "platform/value.h"
#include "tests/platform/value/written_xml_documents.h"

namespace {

using menuvia::testing::k2001;
using platform::Array;
using platform::Data;
using platform::Date;
using platform::Dictionary;
using platform::Value;

std::string asText(const Data& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

std::string libraryWrites(const Value& value) {
    return asText(platform::sim::encodeAnyPropertyList(value, platform::PropertyListFormat::Xml));
}

// The one-pass writer took the value and wrote the library's bytes.
void expectSameAsLibrary(const Value& value) {
    SCOPED_TRACE(value.describe());
    const auto written = platform::sim::writeWrittenXmlPropertyList(value);
    ASSERT_TRUE(written.has_value()) << "the one-pass writer gave the value to the library";
    EXPECT_EQ(asText(*written), libraryWrites(value));
}

// A value at the given depth: inside that many lists.
Value nestedIn(Value value, int depth) {
    for (int i = 0; i < depth; ++i) {
        value = Array{std::move(value)};
    }
    return value;
}

TEST(WrittenXmlWriter, WritesScalarsAsTheLibraryDoes) {
    const std::vector<Value> scalars = {
        true,
        false,
        0,
        1,
        -1,
        42,
        std::numeric_limits<long long>::max(),
        std::numeric_limits<long long>::min(),
        0.0,
        -0.0,
        0.1,
        -2.5,
        3.0,
        1e21,
        1e-7,
        1e300,
        123456789.123,
        std::numeric_limits<double>::denorm_min(),
        std::numeric_limits<double>::max(),
        std::numeric_limits<double>::quiet_NaN(),
        std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity(),
        "",
        "plain",
        "a<b>c&d \"quoted\" 'single'",
        "&lt; already escaped &amp;amp;",
        "Grüße — 日本語 🎉",
        "line\nbreaks\r\nand\ttabs",
        std::string("control \x01\x02\x1f\x7f bytes"),
        "]]> <![CDATA[ <!-- -->",
    };
    for (const Value& scalar : scalars) {
        expectSameAsLibrary(scalar);
        expectSameAsLibrary(Array{scalar});
        expectSameAsLibrary(Dictionary{{"key", scalar}});
    }
}

TEST(WrittenXmlWriter, WritesDatesAsTheLibraryDoes) {
    const std::vector<double> moments = {
        0,
        k2001,
        k2001 + 0.5,
        k2001 - 0.5,
        k2001 - 1.5,
        k2001 + 0.9999996,  // rounds up to the next second
        k2001 - 0.9999996,
        951782400,           // 29 February 2000
        -1,                  // before 1970
        -1234567890.25,      // 1930: pinned to the earliest date stored
        k2001 + 2147483647,  // the last second stored
        k2001 + 2147483647.75,
        k2001 - 2147483648.0,
        1e12,
        -1e12,
        std::numeric_limits<double>::quiet_NaN(),
        std::numeric_limits<double>::infinity(),
        1765756800.123456,  // December 2025
    };
    for (const double moment : moments) {
        expectSameAsLibrary(Date{moment});
        expectSameAsLibrary(Dictionary{{"when", Date{moment}}});
    }
}

// Lines of base 64 whose length depends on the indentation, which stops growing at eight tabs.
TEST(WrittenXmlWriter, WritesDataBlobsInTheLibrarysLines) {
    for (const std::size_t size : {0, 1, 2, 3, 4, 44, 45, 46, 50, 51, 52, 102, 103, 200, 1000}) {
        Data bytes(size);
        for (std::size_t i = 0; i < size; ++i) {
            bytes[i] = static_cast<std::uint8_t>(i * 37 + 11);
        }
        for (const int depth : {0, 1, 2, 7, 8, 9, 10, 12}) {
            SCOPED_TRACE(testing::Message() << size << " bytes at depth " << depth);
            expectSameAsLibrary(nestedIn(Value(bytes), depth));
        }
    }
}

TEST(WrittenXmlWriter, WritesContainersAsTheLibraryDoes) {
    const Dictionary record{{"enable", 1},
                            {"displayName", "Place <1> & co"},
                            {"realPath", "~/Place 1"},
                            {"icon", Data{1, 2, 3}}};
    const std::vector<Value> containers = {
        Array{},
        Dictionary{},
        Array{Array{}, Dictionary{}},
        Dictionary{{"", "empty key"}, {"a<&>b", "escaped key"}, {"ключ", 1}},
        Array{record, record, Array{record, Dictionary{{"inner", Array{1, 2.5, true}}}}},
        // Nulls are left out; a container of nothing else is written empty.
        Array{Value(), 1, Value()},
        Array{Value(), Value()},
        Dictionary{{"gone", Value()}, {"kept", "yes"}},
        Dictionary{{"gone", Value()}},
        Dictionary{{"list", Array{Value()}}, {"map", Dictionary{{"gone", Value()}}}},
        nestedIn(Dictionary{{"deep", "value"}}, 40),
    };
    for (const Value& container : containers) {
        expectSameAsLibrary(container);
    }
}

// Text the library writes otherwise than it is held (cut short at a NUL byte, or repaired when
// it is not UTF-8), nesting beyond the limit and a null root are the library's to write: what
// serializePropertyList gives for them is what the library writes.
TEST(WrittenXmlWriter, LeavesWhatItCannotBeSureOfToTheLibrary) {
    const std::vector<Value> unsure = {
        Value(),
        std::string("cut\0short", 9),
        Dictionary{{std::string("a\0b", 3), 1}, {"a", 2}},
        std::string("not \xff UTF-8"),
        Dictionary{{"\xc3", "key not UTF-8"}},
        Array{1, Array{std::string("deep \xfe")}},
        nestedIn(1, platform::sim::kMaxNesting + 1),
    };
    for (const Value& value : unsure) {
        SCOPED_TRACE(value.describe());
        EXPECT_FALSE(platform::sim::writeWrittenXmlPropertyList(value).has_value());
        EXPECT_EQ(asText(platform::serializePropertyList(value, platform::PropertyListFormat::Xml)),
                  libraryWrites(value));
    }
    // Nesting up to the limit is its own.
    expectSameAsLibrary(nestedIn(1, platform::sim::kMaxNesting));
}

// Random values of every kind, nested: both writers write the same bytes, and reading them back
// gives what the library's own round trip gives.
TEST(WrittenXmlWriter, WritesRandomValuesAsTheLibraryDoes) {
    std::mt19937_64 random(20261215);
    const auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    const std::vector<std::string> texts = {
        "", "a", "<&>", "\"'", "Grüße 🎉", "\t\n\r", std::string("\x01\x7f"), "key", "Key", "k e y"};
    const auto text = [&] {
        return texts[pick(texts.size())] + (pick(2) == 0 ? std::to_string(random()) : "");
    };
    std::function<Value(int)> make = [&](int depth) -> Value {
        switch (pick(depth < 4 ? 10 : 8)) {
            case 0:
                return pick(2) == 0;
            case 1:
                return static_cast<long long>(random() >> pick(64)) * (pick(2) == 0 ? 1 : -1);
            case 2: {
                const double real = std::ldexp(static_cast<double>(random() >> 11),
                                               static_cast<int>(pick(200)) - 100);
                return pick(2) == 0 ? real : -real;
            }
            case 3:
                return text();
            case 4: {
                const double offset = static_cast<double>(static_cast<std::int32_t>(random()));
                return Date{k2001 + offset + static_cast<double>(pick(1000000)) / 1e6};
            }
            case 5: {
                Data bytes(pick(120));
                for (auto& byte : bytes) {
                    byte = static_cast<std::uint8_t>(random());
                }
                return bytes;
            }
            case 6:
                return Value();
            case 7:
                return text();
            case 8: {
                Array items;
                for (std::size_t i = pick(6); i > 0; --i) {
                    items.push_back(make(depth + 1));
                }
                return items;
            }
            default: {
                Dictionary entries;
                for (std::size_t i = pick(6); i > 0; --i) {
                    entries[text()] = make(depth + 1);
                }
                return entries;
            }
        }
    };
    for (int round = 0; round < 3000; ++round) {
        const Value value = pick(2) == 0 ? Value(Array{make(1)}) : make(0);
        if (value.isNull()) {
            continue;
        }
        SCOPED_TRACE(round);
        expectSameAsLibrary(value);
        const std::string library = libraryWrites(value);
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(library.data());
        std::string failure;
        const auto libraryRead =
            platform::sim::decodeAnyPropertyList(bytes, library.size(), failure);
        ASSERT_TRUE(libraryRead.has_value()) << failure;
        const auto read = platform::sim::readWrittenXmlPropertyList(bytes, library.size());
        if (read.has_value()) {
            EXPECT_EQ(*read, *libraryRead);
        }
    }
}

}  // namespace
