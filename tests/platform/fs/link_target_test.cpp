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

}  // namespace
}  // namespace menuvia::testing
