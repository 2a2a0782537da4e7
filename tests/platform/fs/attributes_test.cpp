/*
 * Tests platform::fs item attributes: display names, hidden extensions, custom icons, dates and
 * permissions. AttributeStoreTest runs each case twice, once storing attributes as extended
 * attributes and once forced into the per-folder ".menuvia-attributes" sidecar through
 * setSidecarOnly. It also checks that icons follow fs::move and fs::copy and survive large sizes.
 * AttributesTest covers permissions and basic item facts, which do not depend on the store.
 */
#include <sys/xattr.h>

#include <cstddef>
#include <filesystem>

#include "platform/fs.h"
#include "platform/sim/fs/attribute_store.h"
#include "tests/platform/fs/fs_test_support.h"

namespace menuvia::testing {
namespace {

namespace fs = platform::fs;

enum class Backend { ExtendedAttributes, Sidecar };

// Gives the two parameter values readable names in the test names.
std::string backendName(const ::testing::TestParamInfo<Backend>& info) {
    return info.param == Backend::Sidecar ? "Sidecar" : "ExtendedAttributes";
}

// Every attribute the platform keeps must work both where the file system has extended
// attributes and where only the sidecar can hold them.
class AttributeStoreTest : public FsTest, public ::testing::WithParamInterface<Backend> {
  protected:
    void SetUp() override {
        // Chooses the store before the test body runs. TearDown turns sidecar-only mode off again,
        // so later tests get the default store.
        platform::sim::fs::attributes::setSidecarOnly(GetParam() == Backend::Sidecar);
    }
    void TearDown() override { platform::sim::fs::attributes::setSidecarOnly(false); }
};

INSTANTIATE_TEST_SUITE_P(Backends, AttributeStoreTest,
                         ::testing::Values(Backend::ExtendedAttributes, Backend::Sidecar),
                         backendName);

TEST_P(AttributeStoreTest, DisplayNamesShowSlashesAndHideHiddenExtensions) {
    const auto file = makeFile("a:b.tar.gz");
    // A colon in the stored name is shown as a slash. Hiding the extension then drops only the
    // last one, so ".tar.gz" becomes ".tar".
    EXPECT_EQ(fs::displayName(file), "a/b.tar.gz");
    ASSERT_OK(fs::setExtensionHidden(file, true));
    EXPECT_EQ(fs::displayName(file), "a/b.tar");
    // The display name is built from the path alone, so a missing item still gets one, and the
    // root stays "/".
    EXPECT_EQ(fs::displayName(home("gone:x.txt")), "gone/x.txt");
    EXPECT_EQ(fs::displayName("/"), "/");
}

TEST_P(AttributeStoreTest, ExtensionHiddenIsSetReadAndCleared) {
    const auto file = makeFile("report.pdf");
    // The valueOr fallback is the opposite of the expected value, so a failed read would also fail
    // the check.
    EXPECT_FALSE(fs::isExtensionHidden(file).valueOr(true));
    ASSERT_OK(fs::setExtensionHidden(file, true));
    EXPECT_TRUE(fs::isExtensionHidden(file).valueOr(false));
    EXPECT_TRUE(fs::attributes(file)->extensionHidden);
    ASSERT_OK(fs::setExtensionHidden(file, false));
    EXPECT_FALSE(fs::isExtensionHidden(file).valueOr(true));

    // A missing item is reported as NoSuchFile, both when reading and when setting.
    const auto missing = fs::isExtensionHidden(home("missing.pdf"));
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().code, fs::ErrorCode::NoSuchFile);
    EXPECT_FALSE(fs::setExtensionHidden(home("missing.pdf"), true).ok());
}

TEST_P(AttributeStoreTest, TheSidecarIsUsedOnlyWhenExtendedAttributesAreNot) {
    const auto file = makeFile("Box/report.pdf");
    ASSERT_OK(fs::setExtensionHidden(file, true));
    // The sidecar lives in the item's own folder, Box here, and exists only in the sidecar mode.
    const bool sidecarExists = std::filesystem::exists(home("Box/.menuvia-attributes"));
    EXPECT_EQ(sidecarExists, GetParam() == Backend::Sidecar);
    // getxattr with a null buffer and size 0 returns the value's size, or -1 when the attribute is
    // absent. So this checks the attribute exists only in the extended attribute mode.
    EXPECT_EQ(::getxattr(file.c_str(), "user.menuvia.extension-hidden", nullptr, 0) >= 0,
              GetParam() == Backend::ExtendedAttributes);
    ASSERT_OK(fs::setExtensionHidden(file, false));
    // Clearing the only attribute leaves the sidecar empty, and the sidecar file is then removed.
    EXPECT_FALSE(std::filesystem::exists(home("Box/.menuvia-attributes")));
}

TEST_P(AttributeStoreTest, CustomIconsFollowRenamesAndMovesOfFilesAndFolders) {
    const auto icon = bytesOf("II*\0tiff-data");
    const auto file = makeFile("Box/photo.jpg");
    const auto folder = makeFolder("Box/Projects");
    makeFolder("Other");
    EXPECT_FALSE(fs::hasCustomIcon(file));
    ASSERT_OK(fs::setCustomIcon(file, icon));
    ASSERT_OK(fs::setCustomIcon(folder, icon));

    // A rename within Box, then a move to another folder, and a rename-and-move of a folder all
    // keep the icon with the item. The old path keeps none.
    ASSERT_OK(fs::move(file, home("Box/renamed.jpg")));
    ASSERT_OK(fs::move(home("Box/renamed.jpg"), home("Other/moved.jpg")));
    ASSERT_OK(fs::move(folder, home("Other/Projects 2")));

    EXPECT_EQ(fs::customIcon(home("Other/moved.jpg")), icon);
    EXPECT_EQ(fs::customIcon(home("Other/Projects 2")), icon);
    EXPECT_FALSE(fs::hasCustomIcon(home("Box/photo.jpg")));
}

TEST_P(AttributeStoreTest, CustomIconsGoAlongWithCopiesAndAreRemoved) {
    const auto icon = bytesOf("icon bytes");
    const auto file = makeFile("Tree/inner.txt");
    ASSERT_OK(fs::setCustomIcon(file, icon));
    ASSERT_OK(fs::setCustomIcon(home("Tree"), icon));
    // Copying the folder copies the folder's own icon and the icons of the items inside it.
    ASSERT_OK(fs::copy(home("Tree"), home("Copy")));
    EXPECT_EQ(fs::customIcon(home("Copy")), icon);
    EXPECT_EQ(fs::customIcon(home("Copy/inner.txt")), icon);

    // Removing the original's icon leaves the copy's icon in place.
    ASSERT_OK(fs::removeCustomIcon(file));
    EXPECT_FALSE(fs::hasCustomIcon(file));
    EXPECT_TRUE(fs::hasCustomIcon(home("Copy/inner.txt")));
    EXPECT_OK(fs::removeCustomIcon(file));  // no icon is not an error
    // Removing an icon from a missing item is the only case that fails, with NoSuchFile.
    EXPECT_EQ(fs::removeCustomIcon(home("none")).error().code, fs::ErrorCode::NoSuchFile);
}

TEST_P(AttributeStoreTest, LargeIconsAreKeptWhole) {
    // 300 KiB of bytes (i * 7) mod 256, so a store that cut or split the value would change the
    // bytes read back.
    platform::Data icon(std::size_t{300} * 1024);
    for (std::size_t i = 0; i < icon.size(); ++i) {
        icon[i] = static_cast<std::uint8_t>(i * 7);
    }
    const auto file = makeFile("big-icon.txt");
    ASSERT_OK(fs::setCustomIcon(file, icon));
    EXPECT_EQ(fs::customIcon(file), icon);
    // A later small icon replaces it wherever each was kept.
    ASSERT_OK(fs::setCustomIcon(file, bytesOf("small")));
    EXPECT_EQ(fs::customIcon(file), bytesOf("small"));
}

TEST_P(AttributeStoreTest, ANewItemReusingAnInodeDoesNotInheritAttributes) {
    const auto file = makeFile("Box/first.txt");
    const auto inode = fs::attributes(file)->inode;
    ASSERT_OK(fs::setCustomIcon(file, bytesOf("icon")));
    // Removed behind the platform's back, so nothing tidies its attributes.
    std::filesystem::remove(file);
    // Makes up to 500 new files in the same folder, hoping one takes the freed inode. Only such a
    // file shows whether stale attributes tied to that inode leak onto a new item.
    for (int i = 0; i < 500; ++i) {
        const auto other = makeFile("Box/other-" + std::to_string(i));
        if (fs::attributes(other)->inode == inode) {
            EXPECT_FALSE(fs::hasCustomIcon(other));
            return;
        }
    }
    GTEST_SKIP() << "the file system gave none of the new files the freed inode";
}

TEST_P(AttributeStoreTest, CreationDateIsKeptAndReported) {
    const auto file = makeFile("made.txt");
    fs::AttributeChanges changes;
    // Both dates are 1,000,000,000 seconds after 1970, set together in one setAttributes call and
    // read back unchanged.
    changes.creationDate = platform::Date{1'000'000'000};
    changes.modificationDate = platform::Date{1'000'000'000};
    ASSERT_OK(fs::setAttributes(file, changes));
    const auto read = fs::attributes(file);
    ASSERT_TRUE(read.ok());
    EXPECT_DOUBLE_EQ(read->creationDate.secondsSince1970, 1'000'000'000);
    EXPECT_DOUBLE_EQ(read->modificationDate.secondsSince1970, 1'000'000'000);
}

using AttributesTest = FsTest;

TEST_F(AttributesTest, PermissionsAreSetAndRead) {
    const auto file = makeFile("file");
    const auto folder = makeFolder("folder");
    // The file takes each mode as is. The folder's mode always keeps the owner's read, write and
    // search bits, so 0444 becomes 0744.
    for (const std::uint32_t mode : {0644u, 0600u, 0755u, 0444u}) {
        EXPECT_OK(fs::setPermissions(file, mode));
        EXPECT_OK(fs::setPermissions(folder, mode | 0700u));
        EXPECT_EQ(fs::attributes(file)->permissions, mode);
        EXPECT_EQ(fs::attributes(folder)->permissions, mode | 0700u);
    }
    EXPECT_EQ(fs::setPermissions(home("missing"), 0644).error().code, fs::ErrorCode::NoSuchFile);
}

TEST_F(AttributesTest, AttributesDescribeTheEntryItself) {
    const auto file = makeFile("data", "12345");
    // The link is created next to the file so the checks can tell whether attributes follow a
    // link.
    std::filesystem::create_symlink(file, home("link"));
    const auto read = fs::attributes(file);
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read->type, fs::ItemType::File);
    // The size is the 5 bytes written, and the creation date is a real time after 1970.
    EXPECT_EQ(read->size, 5u);
    EXPECT_TRUE(read->ownedByCurrentUser);
    EXPECT_GT(read->creationDate.secondsSince1970, 0);
    // The link is reported as a symbolic link, not as the file it points to.
    EXPECT_EQ(fs::attributes(home("link"))->type, fs::ItemType::SymbolicLink);
    EXPECT_EQ(fs::attributes(home("missing")).error().code, fs::ErrorCode::NoSuchFile);
}

}  // namespace
}  // namespace menuvia::testing
