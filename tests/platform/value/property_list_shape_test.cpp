// Property lists whose tree would be too deep, circular or too large for the library to build
// are refused from their raw bytes, before the library reads them.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/log.h"
#include "platform/sim/value/nesting_check.h"
#include "platform/value.h"

namespace {

using platform::Array;
using platform::Data;
using platform::PropertyListFormat;
using platform::Value;
using platform::sim::kMaxNesting;

Data bytesOf(const std::string& text) {
    return Data(text.begin(), text.end());
}

void appendBigEndian(Data& out, std::uint64_t value, int width) {
    for (int shift = (width - 1) * 8; shift >= 0; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

// A binary list of arrays: object i holds references to the objects listed for it; the top
// object is object 0. A leaf, when given, is one more object after them, in its raw form.
Data binaryArrays(const std::vector<std::vector<std::uint32_t>>& objects, const Data& leaf = {}) {
    Data out = bytesOf("bplist00");
    std::vector<std::uint64_t> offsets;
    for (const auto& references : objects) {
        offsets.push_back(out.size());
        if (references.size() < 15) {
            out.push_back(static_cast<std::uint8_t>(0xA0 | references.size()));
        } else {
            out.push_back(0xAF);
            out.push_back(0x12);  // the count as a 4-byte integer
            appendBigEndian(out, references.size(), 4);
        }
        for (const std::uint32_t reference : references) {
            appendBigEndian(out, reference, 4);
        }
    }
    if (!leaf.empty()) {
        offsets.push_back(out.size());
        out.insert(out.end(), leaf.begin(), leaf.end());
    }
    const std::uint64_t offsetTable = out.size();
    for (const std::uint64_t offset : offsets) {
        appendBigEndian(out, offset, 4);
    }
    out.insert(out.end(), 6, 0);
    out.push_back(4);  // offset width
    out.push_back(4);  // reference width
    appendBigEndian(out, offsets.size(), 8);
    appendBigEndian(out, 0, 8);  // top object
    appendBigEndian(out, offsetTable, 8);
    return out;
}

// levels arrays, each holding the next one copies times; the last is empty, or holds the leaf
// copies times.
Data binaryChain(std::uint32_t levels, std::size_t copies = 1, const Data& leaf = {}) {
    std::vector<std::vector<std::uint32_t>> objects(levels);
    for (std::uint32_t i = 0; i + 1 < levels; ++i) {
        objects[i].assign(copies, i + 1);
    }
    if (!leaf.empty()) {
        objects.back().assign(copies, levels);
    }
    return binaryArrays(objects, leaf);
}

// A data object of that many bytes, in its binary form.
Data binaryData(std::uint32_t size) {
    Data out{0x4F, 0x12};  // data, its length as a 4-byte integer
    appendBigEndian(out, size, 4);
    out.insert(out.end(), size, 0x5A);
    return out;
}

std::string xmlDocument(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + body +
           "</plist>";
}

// depth arrays one inside the other, each opened with prefix after its start tag.
Data xmlChain(int depth, const std::string& inside = "") {
    std::string body;
    body.reserve(static_cast<std::size_t>(depth) * (16 + inside.size()));
    for (int i = 0; i < depth; ++i) {
        body += "<array>" + inside;
    }
    for (int i = 0; i < depth; ++i) {
        body += "</array>";
    }
    return bytesOf(xmlDocument(body));
}

Value nestedArrays(int depth) {
    Value value{Array{}};
    for (int i = 1; i < depth; ++i) {
        Array outer;
        outer.push_back(std::move(value));
        value = Value(std::move(outer));
    }
    return value;
}

bool shapeIsBounded(const Data& bytes) {
    std::string failure;
    return platform::sim::propertyListShapeIsBounded(bytes.data(), bytes.size(), failure);
}

// Inputs that crashed the reader (stack overflow in the library's recursion), took seconds,
// or took gigabytes: each is refused quickly with one line in the log.
TEST(PropertyListShape, TreesTheLibraryCannotBuildSafelyAreRefused) {
    struct Case {
        const char* name;
        Data bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"XML nested 200000 deep", xmlChain(200000), "nested too deeply"},
        {"binary nested 200000 deep", binaryChain(200000), "nested too deeply"},
        {"binary nested 20000 deep", binaryChain(20000), "nested too deeply"},
        {"binary arrays each holding the next twice, 40 levels", binaryChain(40, 2),
         "expand far beyond"},
        // A million objects from 279 bytes: seconds and hundreds of megabytes to build.
        {"binary arrays each holding the next twice, 19 levels", binaryChain(19, 2),
         "expand far beyond"},
        // Only three thousand objects, but 9 kB of data copied 1024 times.
        {"9 kB of data under ten levels of arrays holding the next twice",
         binaryChain(10, 2, binaryData(9000)), "expand far beyond"},
        {"binary array holding itself", binaryArrays({{1}, {0}}), "contains itself"},
    };
    for (const Case& input : cases) {
        SCOPED_TRACE(input.name);
        platform::log::Capture capture;
        EXPECT_EQ(platform::parsePropertyList(input.bytes), std::nullopt);
        EXPECT_EQ(capture.count(), 1u);
        EXPECT_TRUE(capture.contains(input.reason));
    }
}

TEST(PropertyListShape, TheDeepestAllowedNestingReadsBackInBothFormats) {
    for (const auto format : {PropertyListFormat::Xml, PropertyListFormat::Binary}) {
        SCOPED_TRACE(format == PropertyListFormat::Xml ? "XML" : "binary");
        const Value deepest = nestedArrays(kMaxNesting);
        EXPECT_EQ(platform::parsePropertyList(platform::serializePropertyList(deepest, format)),
                  deepest);
        platform::log::Capture capture;
        const Data deeper = platform::serializePropertyList(nestedArrays(kMaxNesting + 1), format);
        EXPECT_FALSE(shapeIsBounded(deeper));
        EXPECT_EQ(platform::parsePropertyList(deeper), std::nullopt);
        EXPECT_TRUE(capture.contains("nested too deeply"));
    }
}

// The library skips comments, character data, processing instructions and quoted attribute
// values: closing tags inside them must not lower the count.
TEST(PropertyListShape, ClosingTagsTheLibrarySkipsDoNotHideTheDepth) {
    const std::string hidden[] = {
        "<!-- </array> -->",
        "<string><![CDATA[</array>]]></string>",
        "<?note \"?></array>\"?>",
        "<!DOCTYPE plist [ <!ENTITY x \"</array>\"> ]>",
    };
    for (const std::string& inside : hidden) {
        SCOPED_TRACE(inside);
        EXPECT_FALSE(shapeIsBounded(xmlChain(kMaxNesting + 1, inside)));
    }
    std::string quoted;
    for (int i = 0; i <= kMaxNesting; ++i) {
        quoted += "<array note=\"</array>\">";
    }
    EXPECT_FALSE(shapeIsBounded(bytesOf(xmlDocument(quoted))));
}

// Writers store equal texts once and refer to them from every place they appear: such a list
// builds one object per reference, however many references the input holds. Here a little over
// a million, in eight thousand lists of 128.
TEST(PropertyListShape, ManyReferencesToOneTextReadBack) {
    const Value list{Array(128, Value("same text"))};
    const Value many{Array(8192, list)};
    const Data bytes = platform::serializePropertyList(many, PropertyListFormat::Binary);
    ASSERT_LT(bytes.size(), std::size_t{3} << 20);
    platform::log::Capture capture;
    EXPECT_EQ(platform::parsePropertyList(bytes), many);
    EXPECT_EQ(capture.count(), 0u);
}

// Empty containers and siblings add no depth: wide but shallow lists pass.
TEST(PropertyListShape, WideShallowListsPass) {
    std::string body = "<dict>";
    for (int i = 0; i < 2000; ++i) {
        body += "<key>k" + std::to_string(i) + "</key><array/><key>e" + std::to_string(i) +
                "</key><dict></dict><key>s" + std::to_string(i) + "</key><dict />";
    }
    body += "</dict>";
    EXPECT_TRUE(shapeIsBounded(bytesOf(xmlDocument(body))));

    std::vector<std::vector<std::uint32_t>> objects(2001);
    for (std::uint32_t i = 1; i <= 2000; ++i) {
        objects[0].push_back(i);
    }
    EXPECT_TRUE(shapeIsBounded(binaryArrays(objects)));
    // One empty array shared by every element is copied 2000 times: well within bounds.
    EXPECT_TRUE(shapeIsBounded(binaryArrays({std::vector<std::uint32_t>(2000, 1), {}})));
}

}  // namespace
