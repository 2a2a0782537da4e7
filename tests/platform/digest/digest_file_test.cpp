/*
 * Checks platform::digestFile against the system checksum programs, through referenceDigest, for
 * each of the four algorithms. writeRandomFile makes reproducible files of chosen sizes.
 * expectMatchesEveryTool runs every program in kTools on the file and compares its hex output with
 * hexString of the platform digest. The sizes are chosen around platform::kFileChunkSize, and
 * separate tests cover paths with awkward characters, inputs that cannot be read, and an opt-in 1
 * GiB file.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/digest.h"
#include "tests/platform/digest/reference_tool.h"
#include "tests/support/temp_session.h"

namespace {

using platform::DigestAlgorithm;

// Pairs an algorithm with the checksum program name that referenceDigest runs from /usr/bin.
struct ReferenceTool {
    DigestAlgorithm algorithm;
    const char* program;
};

const ReferenceTool kTools[] = {
    {DigestAlgorithm::MD5, "md5sum"},
    {DigestAlgorithm::SHA1, "sha1sum"},
    {DigestAlgorithm::SHA256, "sha256sum"},
    {DigestAlgorithm::SHA512, "sha512sum"},
};

// Writes size pseudo-random bytes, a block at a time, so even a huge file needs little memory.
std::filesystem::path writeRandomFile(const std::filesystem::path& path, std::uint64_t size) {
    std::ofstream out(path, std::ios::binary);
    // Seeding with the size makes each file's content repeat from run to run, while different
    // sizes get different bytes.
    std::mt19937_64 random(size);
    // 2^17 words of 8 bytes each make a 1 MiB block, which is refilled for every write.
    std::vector<std::uint64_t> block(1 << 17);
    for (std::uint64_t written = 0; written < size;) {
        for (auto& word : block) {
            word = random();
        }
        // The last write is cut to the bytes still owed. For a size of 1, only 1 byte of the block
        // is written, and the loop ends.
        auto count = std::min<std::uint64_t>(size - written, block.size() * sizeof(block[0]));
        out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(count));
        written += count;
    }
    return path;
}

void expectMatchesEveryTool(const std::filesystem::path& file) {
    for (const auto& tool : kTools) {
        auto expected = menuvia::testing::referenceDigest(tool.program, file);
        // An ASSERT inside this helper returns only from the helper, so the calling test goes on
        // to its next size.
        ASSERT_TRUE(expected.has_value()) << tool.program << " could not be run";
        auto actual = platform::digestFile(tool.algorithm, file);
        ASSERT_TRUE(actual.has_value()) << file;
        EXPECT_EQ(platform::hexString(*actual), *expected) << tool.program << " on " << file;
    }
}

class DigestFileTest : public menuvia::testing::SessionTest {};

TEST_F(DigestFileTest, MatchesTheReferenceToolsForSmallAndChunkStraddlingSizes) {
    // Sizes sit at zero, one byte, and one below, at and above the chunk size, plus three full
    // chunks with a short tail of 7, so every split of the data into chunks is covered.
    const std::uint64_t sizes[] = {0,
                                   1,
                                   platform::kFileChunkSize - 1,
                                   platform::kFileChunkSize,
                                   platform::kFileChunkSize + 1,
                                   3 * platform::kFileChunkSize + 7};
    for (auto size : sizes) {
        SCOPED_TRACE("size " + std::to_string(size));
        expectMatchesEveryTool(
            writeRandomFile(session_.home() / ("data-" + std::to_string(size)), size));
    }
}

TEST_F(DigestFileTest, PathsWithSpacesQuotesAndNonAsciiAreDigested) {
    // The newline in the name makes the checksum program escape its output line, and the quotes
    // and pipe would break any shell quoting.
    auto file = session_.writeFile("a 'quoted' | \"name\"\nnewline ünïcode.txt", "content");
    expectMatchesEveryTool(file);
}

TEST_F(DigestFileTest, NothingToDigestGivesNoResult) {
    std::filesystem::create_directories(session_.home() / "folder");
    // Both a missing path and a folder give nullopt, not a digest of empty data.
    for (const auto& path : {session_.home() / "missing.txt", session_.home() / "folder"}) {
        EXPECT_EQ(platform::digestFile(DigestAlgorithm::SHA256, path), std::nullopt) << path;
    }
}

TEST_F(DigestFileTest, UnreadableFileGivesNoResult) {
    // Root ignores permission bits, so the file would still be readable and the test could not
    // show the failure.
    if (::geteuid() == 0) {
        GTEST_SKIP() << "permissions do not apply to root";
    }
    auto file = session_.writeFile("secret.txt", "secret");
    // With every permission bit cleared, opening the file fails for a normal user.
    std::filesystem::permissions(file, std::filesystem::perms::none);
    EXPECT_EQ(platform::digestFile(DigestAlgorithm::MD5, file), std::nullopt);
}

// A gibibyte takes a while to write and digest four times, so it runs only when asked for.
TEST_F(DigestFileTest, MatchesTheReferenceToolsForAGibibyteFile) {
    const char* enabled = std::getenv("MENUVIA_LARGE_TESTS");
    if (enabled == nullptr || std::string(enabled) != "1") {
        GTEST_SKIP() << "set MENUVIA_LARGE_TESTS=1 to digest a 1 GiB file";
    }
    // 1 << 30 bytes is 1024 blocks of 1 MiB, so memory use stays at one block.
    expectMatchesEveryTool(writeRandomFile(session_.root() / "large.bin", std::uint64_t{1} << 30));
}

}  // namespace
