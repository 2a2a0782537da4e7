/*
 * Tests that platform::fs reports NoPermission when POSIX mode bits deny access, and that the
 * refused calls leave files and folders as they were. Each test builds items with the FsTest
 * helpers and narrows their mode with std::filesystem::permissions, then calls platform::fs and
 * checks both the error and the state on disk.
 */
#include <filesystem>

#include "platform/fs.h"
#include "tests/platform/fs/fs_test_support.h"

namespace menuvia::testing {
namespace {

namespace fs = platform::fs;

// File permissions as a person meets them; root passes every check, so these need an ordinary
// user.
class PermissionsTest : public FsTest {
  protected:
    // GTEST_SKIP in SetUp keeps the test body from running at all.
    void SetUp() override {
        if (isRoot()) {
            GTEST_SKIP() << "running as root, which the permission bits do not stop";
        }
    }
};

// Mode 0555 takes write access off the folder itself, so every call that adds, removes or renames
// an entry in it must fail. That includes moving a file out and removing one, which change the
// folder rather than the file.
TEST_F(PermissionsTest, AReadOnlyFolderRefusesNewItems) {
    const auto folder = makeFolder("Locked");
    makeFile("Locked/inside.txt", "kept");
    makeFile("source.txt", "s");
    std::filesystem::permissions(folder, std::filesystem::perms(0555));

    // Every operation runs while the array is initialized, before any check, and each keeps its
    // status under a label.
    struct Case {
        const char* what = nullptr;
        fs::Status status;
    };
    const Case cases[] = {
        {"write", fs::writeFile(folder + "/new.txt", std::string_view("x"))},
        {"mkdir", fs::createDirectory(folder + "/Sub")},
        {"copy", fs::copy(home("source.txt"), folder + "/copy.txt")},
        {"move in", fs::move(home("source.txt"), folder + "/moved.txt")},
        {"move out", fs::move(folder + "/inside.txt", home("out.txt"))},
        {"remove", fs::remove(folder + "/inside.txt")},
        {"link", fs::createSymbolicLink(folder + "/link", "/tmp")},
        {"hide", fs::setHidden(folder + "/inside.txt", true)},
    };
    for (const auto& c : cases) {
        // ASSERT stops at the first unexpected success, since error() is only read from a failed
        // status.
        ASSERT_FALSE(c.status.ok()) << c.what;
        EXPECT_EQ(c.status.error().code, fs::ErrorCode::NoPermission) << c.what;
    }
    // After all the refusals the folder still lists only its original file, with its original
    // contents.
    EXPECT_FALSE(fs::isWritable(folder));
    EXPECT_EQ(fs::contentsOfDirectory(folder).valueOr({}), std::vector<std::string>{"inside.txt"});
    EXPECT_EQ(readFile(folder + "/inside.txt"), "kept");
}

TEST_F(PermissionsTest, AnUnreadableFileCannotBeReadOrCopied) {
    const auto file = makeFile("secret.txt", "s");
    // 0200 leaves the owner write-only, so reading fails while the file still exists.
    std::filesystem::permissions(file, std::filesystem::perms(0200));
    EXPECT_FALSE(fs::isReadable(file));
    EXPECT_EQ(fs::readFile(file).error().code, fs::ErrorCode::NoPermission);
    EXPECT_EQ(fs::copy(file, home("copy.txt")).error().code, fs::ErrorCode::NoPermission);
    // A refused copy must leave no partial destination behind: home still lists only the source.
    EXPECT_FALSE(fs::entryExists(home("copy.txt")));
    EXPECT_EQ(fs::contentsOfDirectory(home()).valueOr({}), std::vector<std::string>{"secret.txt"});
}

TEST_F(PermissionsTest, ARestoredModeMakesAFileWritableAgain) {
    const auto file = makeFile("readonly.txt", "r");
    // setPermissions takes an octal mode, and isWritable reflects the new mode right away.
    std::filesystem::permissions(file, std::filesystem::perms(0444));
    EXPECT_FALSE(fs::isWritable(file));
    ASSERT_OK(fs::setPermissions(file, 0644));
    EXPECT_TRUE(fs::isWritable(file));
}

}  // namespace
}  // namespace menuvia::testing
