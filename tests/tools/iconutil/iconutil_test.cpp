/*
 * Tests the iconutil tool by writing icon sets of generated PNGs into a fresh session home,
 * running /usr/bin/iconutil, and reading the container back with readIcns and decodeArgb. Element
 * order and types are expected to match fullSet. Refused inputs are table-driven through
 * IconutilRefuses, and one test cross-checks the file with the external icns2png tool.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>

#include "platform/image.h"
#include "platform/task.h"
#include "tests/support/temp_session.h"
#include "tests/tools/iconutil/icns_reader.h"
#include "tests/tools/tool_files.h"

namespace menuvia::testing {
namespace {

using platform::AlphaInfo;
using platform::Bitmap;
using platform::ImageFormat;
namespace fs = std::filesystem;

// One file of an icon set: its name in the folder, the element type expected for it, its side in
// pixels, and whether its element holds compressed ARGB rather than the PNG bytes.
struct SetMember {
    std::string fileName;
    std::string type;
    int pixels;
    bool argb;
};

// Tests expect elements after the table of contents in exactly this order and pick members by
// position: 0 is 16x16, 4 is 128x128 and 9 is the 1024-pixel one.
const std::vector<SetMember>& fullSet() {
    static const std::vector<SetMember> members = {
        {"icon_16x16.png", "ic04", 16, true},     {"icon_16x16@2x.png", "ic11", 32, false},
        {"icon_32x32.png", "ic05", 32, true},     {"icon_32x32@2x.png", "ic12", 64, false},
        {"icon_128x128.png", "ic07", 128, false}, {"icon_128x128@2x.png", "ic13", 256, false},
        {"icon_256x256.png", "ic08", 256, false}, {"icon_256x256@2x.png", "ic14", 512, false},
        {"icon_512x512.png", "ic09", 512, false}, {"icon_512x512@2x.png", "ic10", 1024, false},
    };
    return members;
}

// Runs of one value longer than a run code holds and stretches of noise longer than a literal
// code holds, so the compressed small icons use every kind of code.
Bitmap iconPicture(int pixels) {
    // The upper half is left as gradient made it.
    Bitmap bitmap = gradient(pixels, pixels, true);
    for (int y = pixels / 2; y < pixels; ++y) {
        for (int x = 0; x < pixels; ++x) {
            std::uint8_t* pixel = bitmap.row(y) + static_cast<std::size_t>(x) * 4;
            // Rows from pixels/2 up to 3*pixels/4 get first byte 200 and last byte 255; later rows
            // get values from modular formulas. For 16 pixels, rows 8-11 are uniform and rows
            // 12-15 vary.
            pixel[0] = y < pixels * 3 / 4 ? 200 : std::uint8_t((x * 97 + y * 31) % 251);
            pixel[3] = y < pixels * 3 / 4 ? 255 : std::uint8_t((x * 57 + y * 11) % 256);
        }
    }
    return bitmap;
}

platform::TaskResult iconutil(const std::vector<std::string>& arguments) {
    platform::TaskOptions options;
    options.captureOutput = true;
    // Captured output lets the assertions print standardError when a run fails.
    return platform::runTask("/usr/bin/iconutil", arguments, options);
}

fs::path writeSet(const fs::path& set, const std::vector<SetMember>& members) {
    fs::create_directories(set);
    for (const SetMember& member : members) {
        putFile(set / member.fileName, encoded(iconPicture(member.pixels), ImageFormat::PNG));
    }
    return set;
}

class IconutilTool : public SessionTest {
  protected:
    // The set goes under the session home so the packed file lands beside it there.
    fs::path makeSet(const std::string& name, const std::vector<SetMember>& members) {
        return writeSet(session_.home() / name, members);
    }

    std::vector<IcnsElement> elementsOf(const fs::path& icns) {
        std::optional<std::vector<IcnsElement>> elements = readIcns(fileBytes(icns));
        // EXPECT rather than ASSERT, because GoogleTest's ASSERT cannot be used in a function
        // returning a value; an empty list then fails the caller's size check.
        EXPECT_TRUE(elements) << "the icon file's lengths do not add up";
        return elements ? *elements : std::vector<IcnsElement>{};
    }
};

TEST_F(IconutilTool, PacksTheWholeSetBesideIt) {
    fs::path set = makeSet("logo(Mac).iconset", fullSet());
    platform::TaskResult run = iconutil({"-c", "icns", set.string()});
    ASSERT_TRUE(run.succeeded()) << run.standardError;
    fs::path icns = session_.home() / "logo(Mac).icns";
    ASSERT_TRUE(fs::exists(icns));

    std::vector<IcnsElement> elements = elementsOf(icns);
    // One more element than the set: the table of contents comes first.
    ASSERT_EQ(elements.size(), fullSet().size() + 1);
    EXPECT_EQ(elements[0].type, "TOC ");
    for (std::size_t i = 0; i < fullSet().size(); ++i) {
        const SetMember& member = fullSet()[i];
        const IcnsElement& element = elements[i + 1];
        EXPECT_EQ(element.type, member.type);
        // The table of contents names each element and its length with header.
        std::string listed(elements[0].data.begin() + std::ptrdiff_t(8 * i),
                           elements[0].data.begin() + std::ptrdiff_t(8 * i + 4));
        // Each table of contents entry is 8 bytes, type then length, so entry i starts at 8*i;
        // only the type is compared.
        EXPECT_EQ(listed, member.type);
        // ARGB members are checked pixel by pixel in the next test, since their data is not the
        // PNG file.
        if (member.argb) {
            continue;
        }
        EXPECT_EQ(element.data, fileBytes(set / member.fileName)) << member.fileName;
    }
}

TEST_F(IconutilTool, SmallIconsKeepEveryPixelInArgbForm) {
    fs::path set = makeSet("small.iconset", fullSet());
    ASSERT_TRUE(iconutil({"-c", "icns", set.string()}).succeeded());
    std::map<std::string, std::vector<std::uint8_t>> byType;
    for (IcnsElement& element : elementsOf(session_.home() / "small.icns")) {
        byType[element.type] = element.data;
    }
    for (int pixels : {16, 32}) {
        std::string type = pixels == 16 ? "ic04" : "ic05";
        std::optional<std::vector<std::uint8_t>> argb =
            decodeArgb(byType[type], std::size_t(pixels) * std::size_t(pixels));
        ASSERT_TRUE(argb) << type << " is not well-formed ARGB data";
        // The source picture is converted to alpha-first layout, matching decodeArgb's A, R, G, B
        // bytes per pixel.
        Bitmap expected = platform::convertBitmap(iconPicture(pixels), AlphaInfo::First);
        EXPECT_EQ(*argb, expected.pixels) << type;
    }
}

TEST_F(IconutilTool, IcnsToolsReadTheFile) {
    fs::path set = makeSet("check.iconset", fullSet());
    ASSERT_TRUE(iconutil({"-c", "icns", set.string()}).succeeded());
    platform::TaskOptions options;
    options.captureOutput = true;
    platform::TaskResult listing = platform::runTask(
        "/usr/bin/icns2png", {"-l", (session_.home() / "check.icns").string()}, options);
    ASSERT_TRUE(listing.launched) << "icns2png is missing (package icnsutils)";
    EXPECT_TRUE(listing.succeeded()) << listing.standardError;
    for (const SetMember& member : fullSet()) {
        EXPECT_NE(listing.standardOutput.find("'" + member.type + "'"), std::string::npos)
            << member.type << " not listed in:\n"
            << listing.standardOutput;
    }
    // Beyond listing each type, the largest element must be reported at its full 1024x1024 size.
    EXPECT_NE(listing.standardOutput.find("'ic10' 1024x1024"), std::string::npos)
        << listing.standardOutput;
}

TEST_F(IconutilTool, PacksAPartialSet) {
    // Members 0 and 9 are the 16x16 and 1024-pixel icons; expect the table of contents plus those
    // two.
    fs::path set = makeSet("partial.iconset", {fullSet()[0], fullSet()[9]});
    ASSERT_TRUE(iconutil({"-c", "icns", set.string()}).succeeded());
    std::vector<IcnsElement> elements = elementsOf(session_.home() / "partial.icns");
    ASSERT_EQ(elements.size(), 3u);
    EXPECT_EQ(elements[1].type, "ic04");
    EXPECT_EQ(elements[2].type, "ic10");
}

TEST_F(IconutilTool, ConvertsAMemberStoredInAnotherFormatToPng) {
    fs::path set = makeSet("mixed.iconset", {});
    // JPEG data under a .png name; two elements means the table of contents plus the one converted
    // member.
    putFile(set / "icon_128x128.png", encoded(gradient(128, 128, false), ImageFormat::JPEG));
    ASSERT_TRUE(iconutil({"-c", "icns", set.string()}).succeeded());
    std::vector<IcnsElement> elements = elementsOf(session_.home() / "mixed.icns");
    ASSERT_EQ(elements.size(), 2u);
    EXPECT_EQ(platform::detectImageFormat(elements[1].data), ImageFormat::PNG);
}

TEST_F(IconutilTool, WritesWhereOutputSaysWithAnyCharactersInThePaths) {
    // Quotes, dollar signs, ampersands and semicolons in the names break any path handed to a
    // shell unquoted.
    fs::path set = makeSet("logo (Mac) 'q' \"d\" $HOME & ;.iconset", fullSet());
    fs::path output = session_.home() / "out $1 (x)" / "my icon 'final'.icns";
    fs::create_directories(output.parent_path());
    platform::TaskResult run = iconutil({"-c", "icns", "-o", output.string(), set.string()});
    ASSERT_TRUE(run.succeeded()) << run.standardError;
    EXPECT_EQ(elementsOf(output).size(), fullSet().size() + 1);
    // With -o, nothing may be written at the default place beside the set.
    EXPECT_FALSE(fs::exists(session_.home() / "logo (Mac) 'q' \"d\" $HOME & ;.icns"));

    // A trailing slash on the set must still give the default output name beside the set, not a
    // file inside it.
    ASSERT_TRUE(iconutil({"-c", "icns", set.string() + "/"}).succeeded());
    EXPECT_TRUE(fs::exists(session_.home() / "logo (Mac) 'q' \"d\" $HOME & ;.icns"));
}

// One refused set: the test name, how the folder is built, and text that standard error must
// contain.
struct BadSet {
    std::string name;
    std::function<void(const fs::path& set)> make;  // nothing made: the folder is missing
    std::string message;

    // GoogleTest prints only the name when reporting this parameter.
    friend void PrintTo(const BadSet& value, std::ostream* out) { *out << value.name; }
};

class IconutilRefuses : public IconutilTool, public ::testing::WithParamInterface<BadSet> {};

TEST_P(IconutilRefuses, BadSetsGiveAMessageAndNoFile) {
    fs::path set = session_.home() / "bad.iconset";
    GetParam().make(set);
    platform::TaskResult run = iconutil({"-c", "icns", set.string()});
    EXPECT_TRUE(run.launched);
    EXPECT_NE(run.exitStatus, 0);
    EXPECT_NE(run.standardError.find(GetParam().message), std::string::npos) << run.standardError;
    // A refusal must leave no partial output behind.
    EXPECT_FALSE(fs::exists(session_.home() / "bad.icns"));
}

INSTANTIATE_TEST_SUITE_P(
    Tools, IconutilRefuses,
    ::testing::Values(BadSet{"MissingFolder", [](const fs::path&) {}, "no such icon set"},
                      BadSet{"EmptyFolder", [](const fs::path& set) { writeSet(set, {}); },
                             "no icon images"},
                      BadSet{"OnlyOtherFiles",
                             [](const fs::path& set) { putFile(set / "readme.txt", Bytes{'x'}); },
                             "no icon images"},
                      BadSet{"WrongSize",
                             [](const fs::path& set) {
                                 // A valid 128x128 member next to a 20x20 image named as 16x16, so
                                 // only the wrong size is at fault.
                                 writeSet(set, {fullSet()[4]});
                                 putFile(set / "icon_16x16.png",
                                         encoded(gradient(20, 20, true), ImageFormat::PNG));
                             },
                             "icon_16x16.png: the image is 20 x 20 pixels"},
                      BadSet{"NotAnImage",
                             [](const fs::path& set) {
                                 // A valid 16x16 member plus text bytes under an image name.
                                 writeSet(set, {fullSet()[0]});
                                 putFile(set / "icon_32x32.png", Bytes{'t', 'e', 'x', 't'});
                             },
                             "icon_32x32.png"}),
    [](const auto& test) { return test.param.name; });

// Only -c icns is accepted: converting to an iconset or giving no option must fail and write
// nothing.
TEST_F(IconutilTool, RefusesOtherConversions) {
    fs::path set = makeSet("logo.iconset", {fullSet()[0]});
    EXPECT_NE(iconutil({"-c", "iconset", set.string()}).exitStatus, 0);
    EXPECT_NE(iconutil({set.string()}).exitStatus, 0);
    EXPECT_FALSE(fs::exists(session_.home() / "logo.icns"));
}

}  // namespace
}  // namespace menuvia::testing
