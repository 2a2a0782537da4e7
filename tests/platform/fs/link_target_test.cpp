#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/sim/fs/posix.h"
#include "platform/sim/value/unique_fd.h"
#include "tests/platform/fs/fs_test_support.h"

namespace menuvia::testing {
namespace {

namespace sfs = platform::sim::fs;
namespace fsys = std::filesystem;

using LinkTargetTest = FsTest;

TEST_F(LinkTargetTest, ALinkGivesItsTargetAsWritten) {
    fsys::create_symlink("../some where/else", home("Link"));
    EXPECT_EQ(sfs::linkTarget(home("Link")), "../some where/else");
}

TEST_F(LinkTargetTest, WhatIsNoLinkGivesNothingAndSaysWhy) {
    makeFile("plain");
    const struct {
        std::string path;
        int error;
    } cases[] = {{home("plain"), EINVAL}, {home("missing"), ENOENT}};
    for (const auto& [path, error] : cases) {
        errno = 0;
        EXPECT_EQ(sfs::linkTarget(path), std::nullopt) << path;
        EXPECT_EQ(errno, error) << path;
    }
}

// The kernel names a descriptor's folder by its whole path up to PATH_MAX, and refuses beyond.
TEST_F(LinkTargetTest, ADescriptorOfADeepFolderGivesItsWholePathWhileTheKernelCanName) {
    const std::string step(200, 'd');
    std::vector<std::string> paths{fsys::canonical(home()).string()};
    std::vector<platform::sim::UniqueFd> levels;
    levels.emplace_back(::open(paths.back().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    while (levels.back() && paths.back().size() < PATH_MAX &&
           ::mkdirat(levels.back().get(), step.c_str(), 0700) == 0) {
        levels.emplace_back(
            ::openat(levels.back().get(), step.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        paths.push_back(paths.back() + "/" + step);
    }
    ASSERT_TRUE(levels.back());
    ASSERT_GE(paths.back().size(), PATH_MAX);
    const std::size_t longestNamed = levels.size() - 2;
    ASSERT_GE(paths[longestNamed].size(), PATH_MAX - step.size() - 1);

    EXPECT_EQ(sfs::whereDescriptorLeads(levels[longestNamed].get()), paths[longestNamed]);
    errno = 0;
    EXPECT_EQ(sfs::whereDescriptorLeads(levels.back().get()), std::nullopt);
    EXPECT_EQ(errno, ENAMETOOLONG);

    // Too deep for a removal by path: taken apart from the bottom, one held folder at a time.
    for (std::size_t i = levels.size() - 1; i > 0; --i) {
        EXPECT_EQ(::unlinkat(levels[i - 1].get(), step.c_str(), AT_REMOVEDIR), 0);
    }
}

// An entry reached through a descriptor is handed to the *at calls as the folder and the name;
// every other path stays a path against the current folder.
TEST_F(LinkTargetTest, AnEntryThroughADescriptorIsItsFolderAndName) {
    const struct {
        std::string path;
        int folder;
        std::string name;
    } cases[] = {
        {"/proc/self/fd/7/a b.txt", 7, "a b.txt"},
        {"/proc/self/fd/123/x", 123, "x"},
        {"/proc/self/fd/7/a/b", AT_FDCWD, "/proc/self/fd/7/a/b"},
        {"/proc/self/fd/7/", AT_FDCWD, "/proc/self/fd/7/"},
        {"/proc/self/fd/7", AT_FDCWD, "/proc/self/fd/7"},
        {"/proc/self/fd/7/.", AT_FDCWD, "/proc/self/fd/7/."},
        {"/proc/self/fd/7/..", AT_FDCWD, "/proc/self/fd/7/.."},
        {"/proc/self/fd//x", AT_FDCWD, "/proc/self/fd//x"},
        {"/proc/self/fd/7x/y", AT_FDCWD, "/proc/self/fd/7x/y"},
        {"/proc/self/fd/12345678901/y", AT_FDCWD, "/proc/self/fd/12345678901/y"},
        {"/proc/1/fd/7/x", AT_FDCWD, "/proc/1/fd/7/x"},
        {"/home/user/x", AT_FDCWD, "/home/user/x"},
        {"relative", AT_FDCWD, "relative"},
    };
    for (const auto& each : cases) {
        const auto at = sfs::atPath(each.path);
        EXPECT_EQ(at.folder, each.folder) << each.path;
        EXPECT_EQ(std::string(at.name), each.name) << each.path;
    }
}

// What a call through the folder and the name reaches is the entry the descriptor's path names.
TEST_F(LinkTargetTest, TheFolderAndNameReachTheEntryTheDescriptorsPathNames) {
    makeFile("Folder/item");
    const platform::sim::UniqueFd folder(::open(home("Folder").c_str(), O_PATH | O_DIRECTORY));
    ASSERT_TRUE(folder);
    const std::string through = sfs::pathThroughFolder(folder.get(), "item");
    const auto at = sfs::atPath(through);
    struct stat byPath {};
    struct stat byFolder {};
    ASSERT_EQ(::stat(through.c_str(), &byPath), 0);
    ASSERT_EQ(::fstatat(at.folder, at.name, &byFolder, AT_SYMLINK_NOFOLLOW), 0);
    EXPECT_EQ(byPath.st_ino, byFolder.st_ino);
    EXPECT_EQ(at.folder, folder.get());
}

}  // namespace
}  // namespace menuvia::testing
