/*
 * Tests the type-identifier queries in platform::types against tables of cases. Extension lookup
 * ignores case; conformsTo follows the parent hierarchy, holds for a type and itself, ignores case
 * and is false for an empty identifier on either side. An unclaimed extension gets a "dyn."
 * identifier that round-trips back to the extension and whose only direct parent is public.data.
 * The archive test rebuilds the selection menu's rule from preferredIdentifierForExtension and
 * conformsTo.
 */
#include "platform/types.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

namespace {

namespace types = platform::types;

// An extension to look up and the identifier it must resolve to.
struct ExtensionCase {
    std::string extension;
    std::string identifier;
};

// gtest prints this instead of the struct's raw bytes when a case fails.
void PrintTo(const ExtensionCase& value, std::ostream* out) {
    *out << value.extension;
}

class PreferredIdentifier : public ::testing::TestWithParam<ExtensionCase> {};

TEST_P(PreferredIdentifier, ForKnownExtension) {
    // The "PNG", "JPEG" and "WebP" cases show the lookup lowercases first; "jpg" and "jpeg" both
    // resolve to public.jpeg.
    EXPECT_EQ(types::preferredIdentifierForExtension(GetParam().extension), GetParam().identifier);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PreferredIdentifier,
    ::testing::Values(
        ExtensionCase{"png", "public.png"}, ExtensionCase{"PNG", "public.png"},
        ExtensionCase{"jpg", "public.jpeg"}, ExtensionCase{"jpeg", "public.jpeg"},
        ExtensionCase{"JPEG", "public.jpeg"}, ExtensionCase{"tif", "public.tiff"},
        ExtensionCase{"tiff", "public.tiff"}, ExtensionCase{"gif", "com.compuserve.gif"},
        ExtensionCase{"bmp", "com.microsoft.bmp"}, ExtensionCase{"heic", "public.heic"},
        ExtensionCase{"webp", "org.webmproject.webp"},
        ExtensionCase{"WebP", "org.webmproject.webp"}, ExtensionCase{"icns", "com.apple.icns"},
        ExtensionCase{"zip", "public.zip-archive"}, ExtensionCase{"gz", "org.gnu.gnu-zip-archive"},
        ExtensionCase{"tar", "public.tar-archive"}, ExtensionCase{"rar", "com.rarlab.rar-archive"},
        ExtensionCase{"7z", "org.7-zip.7-zip-archive"}, ExtensionCase{"txt", "public.plain-text"},
        ExtensionCase{"md", "net.daringfireball.markdown"},
        ExtensionCase{"plist", "com.apple.property-list"},
        ExtensionCase{"app", "com.apple.application-bundle"},
        ExtensionCase{"docx", "org.openxmlformats.wordprocessingml.document"},
        ExtensionCase{"dmg", "com.apple.disk-image-udif"},
        ExtensionCase{"aiff", "public.aiff-audio"}, ExtensionCase{"pdf", "com.adobe.pdf"}),
    [](const auto& test) {
        // Test names allow only letters, digits and underscores, so any other character becomes
        // '_'; "7z" is named ext_7z.
        std::string name = test.param.extension;
        for (auto& c : name) {
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        }
        return "ext_" + name;
    });

// A type, a candidate ancestor, and whether the type must conform to it.
struct ConformanceCase {
    std::string type;
    std::string parent;
    bool conforms;
};

void PrintTo(const ConformanceCase& value, std::ostream* out) {
    *out << value.type << " to " << value.parent;
}

class Conformance : public ::testing::TestWithParam<ConformanceCase> {};

TEST_P(Conformance, FollowsTheHierarchy) {
    // Conformance runs one way: public.png conforms to public.image, but public.image does not
    // conform to public.png.
    EXPECT_EQ(types::conformsTo(GetParam().type, GetParam().parent), GetParam().conforms)
        << GetParam().type << " to " << GetParam().parent;
}

// Named by index because identifiers hold dots and hyphens. The table pins edges that are easy to
// break: public.folder reaches item but not data, an application bundle is a package but not a
// folder, docx reaches zip-archive, and an unknown identifier conforms only to itself among the
// cases tried.
INSTANTIATE_TEST_SUITE_P(
    Table, Conformance,
    ::testing::Values(
        ConformanceCase{"public.png", "public.png", true},
        ConformanceCase{"public.png", "public.image", true},
        ConformanceCase{"public.jpeg", "public.data", true},
        ConformanceCase{"public.jpeg", "public.item", true},
        ConformanceCase{"public.jpeg", "public.content", true},
        ConformanceCase{"public.heic", "public.image", true},
        ConformanceCase{"org.webmproject.webp", "public.image", true},
        ConformanceCase{"com.compuserve.gif", "public.image", true},
        ConformanceCase{"com.microsoft.bmp", "public.image", true},
        ConformanceCase{"public.tiff", "public.image", true},
        ConformanceCase{"public.svg-image", "public.xml", true},
        ConformanceCase{"public.image", "public.png", false},
        ConformanceCase{"public.plain-text", "public.image", false},
        ConformanceCase{"com.adobe.pdf", "public.image", false},
        ConformanceCase{"public.zip-archive", "public.archive", true},
        ConformanceCase{"public.zip-archive", "public.zip-archive", true},
        ConformanceCase{"org.7-zip.7-zip-archive", "public.archive", true},
        ConformanceCase{"org.7-zip.7-zip-archive", "public.zip-archive", false},
        ConformanceCase{"com.rarlab.rar-archive", "public.archive", true},
        ConformanceCase{"public.tar-archive", "public.archive", true},
        ConformanceCase{"org.gnu.gnu-zip-tar-archive", "public.archive", true},
        ConformanceCase{"org.openxmlformats.wordprocessingml.document", "public.zip-archive", true},
        ConformanceCase{"org.openxmlformats.spreadsheetml.sheet", "public.archive", true},
        ConformanceCase{"com.apple.disk-image-udif", "public.archive", true},
        ConformanceCase{"public.iso-image", "public.archive", true},
        ConformanceCase{"com.apple.installer-package-archive", "public.archive", true},
        ConformanceCase{"com.android.package-archive", "public.zip-archive", true},
        ConformanceCase{"public.folder", "public.directory", true},
        ConformanceCase{"public.folder", "public.item", true},
        ConformanceCase{"public.folder", "public.data", false},
        ConformanceCase{"com.apple.application-bundle", "com.apple.package", true},
        ConformanceCase{"com.apple.application-bundle", "public.folder", false},
        ConformanceCase{"net.daringfireball.markdown", "public.text", true},
        ConformanceCase{"public.shell-script", "public.plain-text", true},
        ConformanceCase{"PUBLIC.PNG", "Public.Image", true},
        ConformanceCase{"com.example.unknown", "com.example.unknown", true},
        ConformanceCase{"com.example.unknown", "public.data", false},
        ConformanceCase{"", "public.data", false}, ConformanceCase{"public.png", "", false}),
    [](const auto& test) { return "case" + std::to_string(test.index); });

// "MenuviaXYZ" yields the same identifier and "menuviaxy" a different one, so the dynamic
// identifier depends on the lowercased extension alone, and preferredFilenameExtension recovers
// the extension from it.
TEST(DynamicType, UnclaimedExtensionGetsAStableDataType) {
    const auto type = types::preferredIdentifierForExtension("menuviaxyz");
    ASSERT_TRUE(type.has_value());
    EXPECT_TRUE(type->starts_with("dyn."));
    EXPECT_TRUE(types::isDynamic(*type));
    EXPECT_EQ(types::preferredIdentifierForExtension("MenuviaXYZ"), type);
    EXPECT_NE(types::preferredIdentifierForExtension("menuviaxy"), type);
    EXPECT_TRUE(types::conformsTo(*type, types::kData));
    EXPECT_TRUE(types::conformsTo(*type, types::kItem));
    EXPECT_FALSE(types::conformsTo(*type, types::kImage));
    EXPECT_FALSE(types::conformsTo(*type, types::kArchive));
    EXPECT_EQ(types::preferredFilenameExtension(*type), "menuviaxyz");
    // A dynamic type hangs directly under public.data, which is how it reaches item but never
    // image or archive.
    EXPECT_EQ(types::directParents(*type), std::vector<std::string>{"public.data"});
}

TEST(DynamicType, NamesOnlyWellFormedEncodings) {
    // Lengths from one to five, a dot, and non-ASCII bytes each must survive the round trip, with
    // the identifier limited to letters, digits, dots and hyphens.
    for (const char* extension : {"a", "ab", "abc", "abcd", "abcde", "x.y", "\xC3\xA9t\xC3\xA9"}) {
        const auto type = types::preferredIdentifierForExtension(extension);
        ASSERT_TRUE(type.has_value());
        EXPECT_EQ(types::preferredFilenameExtension(*type), extension);
        for (const char c : *type) {
            EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-')
                << *type;
        }
    }
    EXPECT_FALSE(types::isDynamic("public.png"));
    // isDynamic checks the part after the prefix as well: a bare or badly formed "dyn." identifier
    // is not dynamic.
    EXPECT_FALSE(types::isDynamic("dyn."));
    EXPECT_FALSE(types::isDynamic("dyn.e1"));
}

TEST(PreferredIdentifier, EmptyExtensionHasNone) {
    // An empty extension gets no identifier at all, not a dynamic one.
    EXPECT_FALSE(types::preferredIdentifierForExtension("").has_value());
}

TEST(PreferredIdentifier, ConformingToNarrowsTheChoice) {
    // The second argument filters the result: an identifier comes back only if it conforms to the
    // given type, so png under kArchive and the dynamic type under kImage give none, while the
    // dynamic type under kData passes.
    EXPECT_EQ(types::preferredIdentifierForExtension("png", types::kImage), "public.png");
    EXPECT_FALSE(types::preferredIdentifierForExtension("png", types::kArchive).has_value());
    EXPECT_FALSE(types::preferredIdentifierForExtension("menuviaxyz", types::kImage).has_value());
    EXPECT_TRUE(types::preferredIdentifierForExtension("menuviaxyz", types::kData).has_value());
}

TEST(FilenameExtensions, PreferredComesFirst) {
    // jpg comes before jpeg and jpe because it is the preferred extension; the lookup by
    // identifier ignores case, and an abstract type or an unknown identifier has no extension.
    EXPECT_EQ(types::filenameExtensions("public.jpeg"),
              (std::vector<std::string>{"jpg", "jpeg", "jpe"}));
    EXPECT_EQ(types::preferredFilenameExtension("PUBLIC.TIFF"), "tiff");
    EXPECT_FALSE(types::preferredFilenameExtension("public.image").has_value());
    EXPECT_TRUE(types::filenameExtensions("com.example.unknown").empty());
}

// The archive test of the selection menu: an extension is an archive when its type conforms to
// public.archive or public.zip-archive. Office documents, disk images and packages are archives
// by type, which is why the menu keeps its own list of exceptions.
TEST(ArchiveTypes, FollowTheirExtensions) {
    auto isArchive = [](std::string_view extension) {
        // An extension without an identifier counts as no archive.
        const auto type = types::preferredIdentifierForExtension(extension);
        return type && (types::conformsTo(*type, types::kArchive) ||
                        types::conformsTo(*type, types::kZipArchive));
    };
    // tgz, bz2, xz and jar appear in no table above yet must resolve to archive types, and docx,
    // xlsx, pptx, dmg, iso, pkg and apk count as archives by type.
    for (const char* extension : {"zip", "ZIP", "7z", "rar", "tar", "gz", "tgz", "bz2", "xz",
                                  "docx", "xlsx", "pptx", "dmg", "iso", "pkg", "apk", "jar"}) {
        EXPECT_TRUE(isArchive(extension)) << extension;
    }
    // doc, unlike docx, is no archive, nor is the app bundle or the dynamic menuviaxyz.
    for (const char* extension : {"txt", "png", "pdf", "aiff", "app", "doc", "menuviaxyz"}) {
        EXPECT_FALSE(isArchive(extension)) << extension;
    }
}

}  // namespace
