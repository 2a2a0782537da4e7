/*
 * Checks that a file reference URL, built from an item's device and inode numbers, keeps naming
 * the same item through renames, moves and a fresh session, and names nothing once the item is
 * gone. Each test makes items in the session's home and takes a reference from their path URL. It
 * then changes the disk behind the process's back or resets the session, and resolves the
 * reference again through parsing or path().
 */
#include <cstdio>
#include <filesystem>

#include "platform/fs.h"
#include "platform/session.h"
#include "platform/url.h"
#include "tests/platform/fs/fs_test_support.h"

namespace menuvia::testing {
namespace {

namespace fs = platform::fs;
using platform::Url;

using FileReferenceTest = FsTest;

// Fails the calling test without stopping it when no reference can be made, then returns an empty
// Url so later expectations fail on their own instead of reading an empty optional.
Url referenceTo(const std::string& path) {
    const auto reference = Url::fileUrl(path).fileReferenceUrl();
    EXPECT_TRUE(reference.has_value()) << path;
    return reference.value_or(Url());
}

TEST_F(FileReferenceTest, TheStringFormNamesDeviceAndInode) {
    const auto file = makeFile("a.txt");
    const auto attributes = fs::attributes(file);
    const Url reference = referenceTo(file);
    EXPECT_EQ(reference.string(), "file:///.file/id=" + std::to_string(attributes->device) + "." +
                                      std::to_string(attributes->inode));
    EXPECT_TRUE(reference.isFileReferenceUrl());
    EXPECT_EQ(reference.path(), file);
    EXPECT_EQ(reference.filePathUrl()->string(), Url::fileUrl(file).string());
    EXPECT_FALSE(Url::fileUrl(home("missing")).fileReferenceUrl().has_value());
}

// The references are kept only as strings and parsed again after the changes, so the path each
// resolves to comes from its text alone.
TEST_F(FileReferenceTest, AReferenceFindsItsItemAfterARenameAndAMove) {
    const auto file = makeFile("Documents/Projects/report.txt");
    const auto folder = makeFolder("Documents/Projects/Assets");
    const std::string fileReference = referenceTo(file).string();
    const std::string folderReference = referenceTo(folder).string();
    makeFolder("Archive/2024");

    // Renamed and moved by another program, so nothing told this process.
    std::filesystem::rename(file, home("Documents/Projects/final.txt"));
    std::filesystem::rename(home("Documents/Projects/final.txt"), home("Archive/2024/final.txt"));
    std::filesystem::rename(folder, home("Archive/Assets (old)"));

    EXPECT_EQ(Url::parse(fileReference).path(), home("Archive/2024/final.txt"));
    EXPECT_EQ(Url::parse(folderReference).path(), home("Archive/Assets (old)"));
}

// The item is moved out of the home folder to a folder under the session root, so resolution must
// reach beyond the home tree.
TEST_F(FileReferenceTest, AMoveThroughTheFileManagerIsFoundAnywhere) {
    const auto file = makeFile("Desktop/note.txt");
    const std::string reference = referenceTo(file).string();
    const std::string faraway = (session_.root() / "elsewhere").string();
    std::filesystem::create_directories(faraway);
    ASSERT_OK(fs::move(file, faraway + "/note.txt"));
    EXPECT_EQ(Url::parse(reference).path(), faraway + "/note.txt");
}

// Resetting the session before each lookup makes resolution rely on what the session keeps, both
// before and after a rename made directly on disk.
TEST_F(FileReferenceTest, AnotherProcessFindsTheItemThroughTheSessionIndex) {
    const auto file = makeFile("Box/shared.txt");
    const std::string reference = referenceTo(file).string();
    // A fresh process knows only the session: forget what this one remembered.
    platform::resetSession();
    EXPECT_EQ(Url::parse(reference).path(), file);
    std::filesystem::rename(file, home("Box/renamed.txt"));
    platform::resetSession();
    EXPECT_EQ(Url::parse(reference).path(), home("Box/renamed.txt"));
}

// The fifty new files give the freed inode a chance to be reused in the same folder, so an empty
// result shows the reference does not follow a bare inode match.
TEST_F(FileReferenceTest, AReferenceToADeletedItemResolvesToNothing) {
    const auto file = makeFile("Box/gone.txt");
    const Url reference = referenceTo(file);
    std::filesystem::remove(file);
    // New files may receive the freed inode; the reference must not lead to them.
    for (int i = 0; i < 50; ++i) {
        makeFile("Box/new-" + std::to_string(i));
    }
    // All three ways of resolving must agree on nothing: path(), filePathUrl() and a fresh parse
    // of the string form.
    EXPECT_EQ(reference.path(), "");
    EXPECT_FALSE(reference.filePathUrl().has_value());
    EXPECT_EQ(Url::parse(reference.string()).path(), "");
}

// References never taken from an item resolve to an empty path, both for a small id and for a very
// large one.
TEST_F(FileReferenceTest, AReferenceFromNowhereResolvesToNothing) {
    EXPECT_EQ(Url::parse("file:///.file/id=1.1").path(), "");
    EXPECT_EQ(Url::parse("file:///.file/id=18446744073709551615.18446744073709551615").path(), "");
}

}  // namespace
}  // namespace menuvia::testing
