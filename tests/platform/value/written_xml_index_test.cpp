// A store's entries are indexed first and each value read when asked for. Whatever the index
// passes must read, entry by entry, exactly as the whole document reads; whatever the whole
// document's reading refuses, the index refuses too, so the general reader still decides it.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/sim/value/nesting_check.h"
#include "platform/sim/value/written_xml_reader.h"
#include "platform/value.h"
#include "tests/platform/value/written_xml_documents.h"

namespace {

using menuvia::testing::nestedArrays;
using menuvia::testing::writtenDocument;
using platform::Array;
using platform::Data;
using platform::Date;
using platform::Dictionary;
using platform::Value;

const std::uint8_t* bytesOf(const std::string& text) {
    return reinterpret_cast<const std::uint8_t*>(text.data());
}

// A dictionary document whose entry "k" holds the body, between two plain entries.
std::string entryDocument(const std::string& body) {
    return writtenDocument("<dict>\n\t<key>a</key>\n\t<string>first</string>\n\t<key>k</key>\n\t" +
                           body + "\n\t<key>z</key>\n\t<integer>1</integer>\n</dict>");
}

std::string written(const Value& value) {
    const Data bytes = platform::serializePropertyList(value, platform::PropertyListFormat::Xml);
    return std::string(bytes.begin(), bytes.end());
}

std::optional<Value> readWhole(const std::string& text) {
    return platform::sim::readWrittenXmlPropertyList(bytesOf(text), text.size());
}

// The document read entry by entry through the index; nothing when the index refused it. Each
// entry's kind, told by the index, must be its value's.
std::optional<Value> readIndexed(const std::string& text) {
    const auto entries = platform::sim::indexWrittenXmlDictionary(bytesOf(text), text.size());
    if (!entries) {
        return std::nullopt;
    }
    Dictionary read;
    for (const auto& entry : *entries) {
        auto value = platform::sim::readWrittenXmlEntry(bytesOf(text), entry);
        EXPECT_TRUE(value.has_value()) << "an indexed entry did not read: " << entry.key;
        if (!value) {
            return std::nullopt;
        }
        EXPECT_EQ(value->type(), entry.type) << entry.key;
        read[entry.key] = std::move(*value);
    }
    return Value(std::move(read));
}

Dictionary awkwardStore() {
    Dictionary store;
    const std::vector<std::string> texts = {"",      " x ",         "a<b>c&d", "&lt;&amp;amp;",
                                            "Grüße", "line\nbreak", "\ttab",   "]]>"};
    for (std::size_t i = 0; i < texts.size(); ++i) {
        store["text " + std::to_string(i)] = texts[i];
        store[texts[i]] = Dictionary{{texts[i], Value(static_cast<int>(i))}};
    }
    store["integers"] = Array{0, -1, Value(999999999999999999LL)};
    store["reals"] = Array{0.1, -1.5e-300, 1e300};
    store["flags"] = Array{true, false};
    store["dates"] = Array{Date{1700000000}, Date{978307200.0 - 86400.0 * 400}};
    store["data"] = Array{Data{}, Data{0, 1, 2}, Data(200, 0xab)};
    store["empties"] = Array{Array{}, Dictionary{}, ""};
    store["one"] = true;
    store["number"] = 5;
    store["real"] = 2.5;
    store["date"] = Date{1700000000};
    store["bytes"] = Data{1, 2, 3};
    store["emptyList"] = Array{};
    store["emptyRecord"] = Dictionary{};
    Array records;
    for (int i = 0; i < 50; ++i) {
        records.push_back(
            Dictionary{{"enable", i % 2}, {"realPath", "~/Place " + std::to_string(i)}});
    }
    store["arrOfCommonPath"] = records;
    return store;
}

TEST(WrittenXmlIndex, EntriesReadAsTheWholeDocumentReads) {
    for (const Value& store :
         {Value(awkwardStore()), Value(Dictionary{}), Value(Dictionary{{"only", "one"}})}) {
        const std::string text = written(store);
        SCOPED_TRACE(text.substr(0, 400));
        const auto indexed = readIndexed(text);
        ASSERT_TRUE(indexed.has_value()) << "the index refused the writer's own output";
        const auto whole = readWhole(text);
        ASSERT_TRUE(whole.has_value());
        EXPECT_EQ(*indexed, *whole);
        EXPECT_EQ(*indexed, store);
    }
}

TEST(WrittenXmlIndex, RefusesWhatTheWholeReadingRefuses) {
    const std::vector<std::string> bodies = {
        "<string>&#65;</string>",
        "<string>&quot;x</string>",
        "<string><![CDATA[<b>]]></string>",
        "<!-- note --><string>x</string>",
        "<dict>\n\t<key>a</key>\n\t<string>x</string>\n\t<key>a</key>\n\t<string>y</string>\n"
        "</dict>",
        "<dict>\n\t<key>a</key>\n</dict>",
        "<dict>\n\t<string>no key</string>\n</dict>",
        "<string>x\r\ny</string>",
        "<integer>0x10</integer>",
        "<integer>+5</integer>",
        "<integer>9223372036854775808</integer>",
        "<integer></integer>",
        "<real>nan</real>",
        "<real>1e400</real>",
        "<real>.5</real>",
        "<date>2023-02-30T00:00:00Z</date>",
        "<date>2023-11-14T22:13:20.5Z</date>",
        "<date>2100-01-01T00:00:00Z</date>",
        "<data>\n\tAAE\n\t</data>",
        "<data>\n\tAA==AAAA\n\t</data>",
        "<data>\n\tAA!A\n\t</data>",
        "<true></true>",
        "<unknown/>",
        "<array>\n\t<string>unterminated",
    };
    for (const auto& body : bodies) {
        const std::string text = entryDocument(body);
        SCOPED_TRACE(text);
        ASSERT_FALSE(readWhole(text).has_value()) << "a case the whole reading takes";
        EXPECT_FALSE(readIndexed(text).has_value());
    }
}

// The index asks a little more than the whole reading: keys in the order the writer puts them,
// and a dictionary at the root. What it refuses so is read the whole way instead.
TEST(WrittenXmlIndex, RefusesKeysOutOfOrderAndOtherRoots) {
    const std::vector<std::string> texts = {
        writtenDocument("<dict>\n\t<key>b</key>\n\t<true/>\n\t<key>a</key>\n\t<true/>\n</dict>"),
        entryDocument("<dict>\n\t<key>y</key>\n\t<true/>\n\t<key>x</key>\n\t<true/>\n</dict>"),
        entryDocument(
            "<array>\n\t<dict>\n\t<key>y</key>\n\t<true/>\n\t<key>x</key>\n\t<true/>\n\t</dict>\n"
            "</array>"),
        written(Value(Array{1, 2})),
        written(Value("text")),
    };
    for (const auto& text : texts) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(readWhole(text).has_value());
        EXPECT_FALSE(readIndexed(text).has_value());
    }
}

TEST(WrittenXmlIndex, KeepsTheNestingLimit) {
    const auto nested = [](int levels) {
        return writtenDocument("<dict>\n\t<key>k</key>\n\t" + nestedArrays(levels) + "\n</dict>");
    };
    // The root dictionary is one level: its entries' values start at the next.
    const int deepest = platform::sim::kMaxNesting - 2;
    EXPECT_TRUE(readWhole(nested(deepest)).has_value());
    EXPECT_EQ(readIndexed(nested(deepest)), readWhole(nested(deepest)));
    EXPECT_FALSE(readWhole(nested(deepest + 1)).has_value());
    EXPECT_FALSE(readIndexed(nested(deepest + 1)).has_value());
}

}  // namespace
