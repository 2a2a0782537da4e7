/*
 * Tests isIconFile on hand-built containers: four magic bytes and a big-endian length equal to the
 * file size, then entries of a four-byte type and a length that counts the entry's own 8-byte
 * header. Only the cases with an entry whose data is an image are accepted, and each other case
 * breaks one such rule.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/image.h"
#include "platform/sim/system/icon_file.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

void putLength(Bytes& out, std::size_t length) {
    // Writes length as four big-endian bytes, most significant first: 264 becomes 00 00 01 08.
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>(length >> shift));
    }
}

Bytes entry(const std::string& type, const Bytes& data) {
    Bytes out(type.begin(), type.end());
    putLength(out, data.size() + 8);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

Bytes container(const std::vector<Bytes>& entries) {
    Bytes body;
    for (const auto& e : entries) {
        body.insert(body.end(), e.begin(), e.end());
    }
    Bytes out = {'i', 'c', 'n', 's'};
    putLength(out, body.size() + 8);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

Bytes png() {
    auto bitmap = platform::makeBitmap(2, 2, platform::AlphaInfo::Last).value();
    return platform::encodeImage(bitmap, platform::ImageFormat::PNG).value();
}

Bytes argb() {
    return {'A', 'R', 'G', 'B', 0x80, 0xff};
}

// Overwrites the four bytes at the offset with a new big-endian length, to corrupt one length
// field.
Bytes withLengthOf(Bytes bytes, std::size_t at, std::size_t length) {
    Bytes bigEndian;
    putLength(bigEndian, length);
    std::copy(bigEndian.begin(), bigEndian.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
    return bytes;
}

struct Case {
    const char* what;
    Bytes bytes;
    bool isIcon;
};

TEST(IconFile, TellsWholeIconFilesFromAnythingElse) {
    // In good the file length sits at offset 4, the TOC entry's length at 12 and the ic11 entry's
    // length at 20; the cases below overwrite these.
    const Bytes good = container({entry("TOC ", {}), entry("ic11", png())});
    const Case cases[] = {
        {"a PNG entry", good, true},
        {"an ARGB entry", container({entry("ic04", argb())}), true},
        {"no entry", container({}), false},
        {"only a table of contents", container({entry("TOC ", {'i', 'c', '1', '1'})}), false},
        {"an entry that is no image", container({entry("ic11", {1, 2, 3, 4})}), false},
        {"an empty file", {}, false},
        {"another magic", Bytes{'i', 'c', 'o', 'n', 0, 0, 0, 8}, false},
        {"a length beyond the file", withLengthOf(good, 4, good.size() + 1), false},
        {"a length short of the file", withLengthOf(good, 4, good.size() - 1), false},
        {"an entry beyond the file", withLengthOf(good, 20, 0x7fffffff), false},
        {"an entry shorter than its header", withLengthOf(good, 12, 4), false},
        {"a cut entry header",
         [&] {
             Bytes cut = good;
             // Two stray bytes form a trailing entry header that is cut short, while the file
             // length is fixed up to match.
             cut.insert(cut.end(), {'i', 'c'});
             return withLengthOf(cut, 4, cut.size());
         }(),
         false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::sim::system::isIconFile(c.bytes), c.isIcon) << c.what;
    }
}

}  // namespace
