/*
 * Tests the simulator's canonicalPath, which turns a path into its real absolute form by resolving
 * links, dots and parts that do not exist yet, with the Follow mode deciding whether a link in the
 * final component is followed. The fixture builds a real folder and links of each kind beside it
 * under home: absolute, relative, chained, to a file, looping and dangling. A table then checks
 * every path against an expected real path or an ELOOP error. Two more tests show that resolution
 * reads the disk as it is now, through a descriptor held on a renamed folder and through a folder
 * swapped for a link.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/sim/fs/canonical.h"
#include "platform/sim/value/unique_fd.h"
#include "tests/platform/fs/fs_test_support.h"

namespace menuvia::testing {
namespace {

namespace sfs = platform::sim::fs;
namespace fsys = std::filesystem;

class CanonicalPathTest : public FsTest {
  protected:
    void SetUp() override {
        FsTest::SetUp();
        // The home folder may itself be reached through links (a temporary folder is on many
        // systems): every expectation is made from its real place.
        real_ = fsys::canonical(home()).string();
        makeFolder("Real/Inner");
        makeFile("Real/Inner/file.txt");
        // The absolute link is built from the real home, so it points straight at Real without
        // passing through any link above home.
        fsys::create_directory_symlink(real_ + "/Real", home("Absolute"));
        // A relative target is taken from the folder holding the link, here home itself.
        fsys::create_directory_symlink("Real/Inner", home("Relative"));
        // Chain needs two hops, through Relative and on to Real/Inner.
        fsys::create_symlink("Relative", home("Chain"));
        fsys::create_symlink("Real/Inner/file.txt", home("FileLink"));
        // A link to itself: following it never reaches an end.
        fsys::create_symlink("Loop", home("Loop"));
        // The target does not exist, so following this link ends in a missing part.
        fsys::create_symlink("Real/nowhere", home("Dangling"));
    }

    // Every expectation is compared in this form, the relative part joined onto the real home.
    std::string real(const std::string& relative) const { return real_ + "/" + relative; }

    std::string real_;
};

struct Case {
    const char* path;  // below home
    sfs::Follow follow;
    const char* expected;  // below the real home; nullptr: no path (an error)
};

TEST_F(CanonicalPathTest, LinksDotsAndMissingPartsResolveAsTheKernelWouldTakeThem) {
    using enum sfs::Follow;
    // A ".." is applied after the link before it has resolved, so Chain/../Inner goes Real/Inner,
    // then Real, then Real/Inner. NotFinalLink keeps only a final link as it is and still resolves
    // earlier ones. Missing parts are kept as written, and a ".." after one drops it. Loop fails
    // when followed, or whenever it is not the final part.
    const Case cases[] = {
        {"Real/Inner/file.txt", Links, "Real/Inner/file.txt"},
        {"Real/./Inner/../Inner/file.txt", Links, "Real/Inner/file.txt"},
        {"Absolute/Inner/file.txt", Links, "Real/Inner/file.txt"},
        {"Relative/file.txt", Links, "Real/Inner/file.txt"},
        {"Chain/../Inner", Links, "Real/Inner"},
        {"FileLink", Links, "Real/Inner/file.txt"},
        {"FileLink", NotFinalLink, "FileLink"},
        {"Chain", NotFinalLink, "Chain"},
        {"Relative/../Inner/file.txt", NotFinalLink, "Real/Inner/file.txt"},
        {"Real/Inner/missing/more", Links, "Real/Inner/missing/more"},
        {"Absolute/missing/../Inner", Links, "Real/Inner"},
        {"Dangling", Links, "Real/nowhere"},
        {"Dangling", NotFinalLink, "Dangling"},
        {"Real/Inner/file.txt/below", Links, "Real/Inner/file.txt/below"},
        {"Loop", NotFinalLink, "Loop"},
        {"Loop", Links, nullptr},
        {"Loop/file.txt", NotFinalLink, nullptr},
    };
    for (const auto& each : cases) {
        int error = 0;
        // The error value matters only when no path comes back.
        const auto resolved = sfs::canonicalPath(home(each.path), each.follow, error);
        if (each.expected == nullptr) {
            EXPECT_FALSE(resolved) << each.path << " gave " << resolved.value_or("");
            // Each failing case in the table is a loop, so each must set ELOOP.
            EXPECT_EQ(error, ELOOP) << each.path;
            continue;
        }
        EXPECT_EQ(resolved, std::optional(real(each.expected))) << each.path;
    }
}

TEST_F(CanonicalPathTest, APathThroughAHeldFolderLeadsWhereTheFolderIsNow) {
    // O_PATH opens the folder without reading it; the descriptor stays on the folder itself across
    // the rename below.
    const platform::sim::UniqueFd held(::open(home("Real").c_str(), O_PATH | O_DIRECTORY));
    ASSERT_TRUE(held);
    fsys::rename(home("Real"), home("Moved"));
    // This entry under /proc/self/fd leads to wherever the held folder is at the moment of
    // resolution.
    const std::string through = "/proc/self/fd/" + std::to_string(held.get());
    int error = 0;
    EXPECT_EQ(sfs::canonicalPath(through + "/Inner/file.txt", sfs::Follow::Links, error),
              std::optional(real("Moved/Inner/file.txt")));
    EXPECT_EQ(sfs::canonicalPath(through + "/Inner", sfs::Follow::NotFinalLink, error),
              std::optional(real("Moved/Inner")));
    // A missing last part under the held folder is appended to the folder's new place.
    EXPECT_EQ(sfs::canonicalPath(through + "/not yet", sfs::Follow::Links, error),
              std::optional(real("Moved/not yet")));
}

TEST_F(CanonicalPathTest, AFolderSwappedForALinkIsFollowedToWhereTheLinkLeadsNow) {
    int error = 0;
    ASSERT_EQ(sfs::canonicalPath(home("Real/Inner/file.txt"), sfs::Follow::Links, error),
              std::optional(real("Real/Inner/file.txt")));
    makeFolder("Elsewhere/Inner");
    makeFile("Elsewhere/Inner/file.txt");
    fsys::rename(home("Real"), home("Old"));
    // The same text path now leads through the new link, so the earlier answer must not be reused:
    // it resolves into Elsewhere.
    fsys::create_directory_symlink("Elsewhere", home("Real"));
    EXPECT_EQ(sfs::canonicalPath(home("Real/Inner/file.txt"), sfs::Follow::Links, error),
              std::optional(real("Elsewhere/Inner/file.txt")));
}

}  // namespace
}  // namespace menuvia::testing
