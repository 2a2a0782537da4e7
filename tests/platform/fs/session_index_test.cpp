/*
 * Tests the session file-reference index, which maps an ordered pair of numbers to a path and a
 * birth time. The index is kept in a log file below the session root. recordInSessionIndex adds a
 * sighting, and findInSessionIndex returns the latest one for a key. Damaged lines must be
 * skipped, and a grown log must shrink while keeping the latest sightings.
 */
#include "platform/sim/fs/session_index.h"

#include <filesystem>
#include <fstream>

#include "tests/platform/fs/fs_test_support.h"

namespace menuvia::testing {
namespace {

using platform::sim::fs::findInSessionIndex;
using platform::sim::fs::recordInSessionIndex;

class SessionIndexTest : public FsTest {
  protected:
    // The log's location below the session root; tests append to it directly to simulate damage.
    std::filesystem::path logFile() const {
        return session_.root() / "run/menuvia/file-references.log";
    }
};

// Key {7,8} is recorded twice, and the later record wins. Its path, with a newline, a pipe, a
// percent sign and a non-ASCII letter, must come back intact. {8,7} is not found, so the order
// within the pair matters.
TEST_F(SessionIndexTest, TheLatestSightingWinsAndUnusualPathsSurvive) {
    recordInSessionIndex({7, 8}, {"/a/first", 1});
    recordInSessionIndex({7, 9}, {"/a/other", 2});
    recordInSessionIndex({7, 8}, {"/a/new\nline | 100% é", 3});
    const auto found = findInSessionIndex({7, 8});
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->path, "/a/new\nline | 100% é");
    EXPECT_EQ(found->birthNs, 3);
    EXPECT_FALSE(findInSessionIndex({8, 7}).has_value());
}

// The appended text holds an unparseable line, a key with a non-numeric part and a final line with
// no newline. All three are ignored, so {1,2} still resolves to the whole record.
TEST_F(SessionIndexTest, ALineCutShortOrMangledIsIgnored) {
    recordInSessionIndex({1, 2}, {"/whole", 5});
    {
        std::ofstream log(logFile(), std::ios::app);
        log << "garbage line\n1.x 0 /bad\n1.2 0 /cut-short";
    }
    EXPECT_EQ(findInSessionIndex({1, 2})->path, "/whole");
}

// 2500 records of over 600 bytes each would exceed 1.5 MB without compaction, so staying under 1
// MiB (1048576 bytes) shows the log was compacted. The latest sighting of {1,1} and the last of
// the others survive.
TEST_F(SessionIndexTest, AGrownLogIsCompactedToTheLatestSightings) {
    const std::string padding(600, 'p');
    recordInSessionIndex({1, 1}, {"/old/place", 1});
    for (std::uint64_t i = 0; i < 2500; ++i) {
        recordInSessionIndex({2, i}, {"/" + padding + "/" + std::to_string(i), 1});
    }
    recordInSessionIndex({1, 1}, {"/new/place", 1});
    EXPECT_LT(std::filesystem::file_size(logFile()), std::uintmax_t{1} << 20);
    EXPECT_EQ(findInSessionIndex({1, 1})->path, "/new/place");
    EXPECT_EQ(findInSessionIndex({2, 2499})->path, "/" + padding + "/2499");
}

}  // namespace
}  // namespace menuvia::testing
