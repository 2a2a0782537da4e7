/*
 * Checks the platform digest API against known answers for MD5, SHA1, SHA256 and SHA512, with one
 * parameterised suite run for each kKnownAnswers entry. It covers name and length lookup, the
 * digest of empty input and of "abc" in both hex letter cases, streaming in chunks, reuse after
 * finish, moving a Digest, and hexString.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>

#include "platform/digest.h"

namespace {

using platform::Digest;
using platform::DigestAlgorithm;

// One row per algorithm: the exact name digestAlgorithmNamed accepts, the digest length in bytes,
// and the lowercase hex expected for empty input and for "abc".
struct KnownAnswer {
    DigestAlgorithm algorithm;
    const char* name;
    std::size_t length;
    const char* ofEmpty;  // published test vectors
    const char* ofAbc;
};

const KnownAnswer kKnownAnswers[] = {
    {DigestAlgorithm::MD5, "MD5", 16, "d41d8cd98f00b204e9800998ecf8427e",
     "900150983cd24fb0d6963f7d28e17f72"},
    {DigestAlgorithm::SHA1, "SHA1", 20, "da39a3ee5e6b4b0d3255bfef95601890afd80709",
     "a9993e364706816aba3e25717850c26c9cd0d89d"},
    {DigestAlgorithm::SHA256, "SHA256", 32,
     "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855",
     "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    {DigestAlgorithm::SHA512, "SHA512", 64,
     "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce47d0d13c5d85f2b0ff8318d28"
     "77eec2f63b931bd47417a81a538327af927da3e",
     "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a"
     "3feebbd454d4423643ce80e2a9ac94fa54ca49f"},
};

// Lets gtest print a parameter as its algorithm name in failure messages instead of as raw bytes.
void PrintTo(const KnownAnswer& answer, std::ostream* out) {
    *out << answer.name;
}

class DigestAlgorithmTest : public ::testing::TestWithParam<KnownAnswer> {};

TEST_P(DigestAlgorithmTest, NamesAndLengthsMatchTheAlgorithm) {
    const auto& expected = GetParam();
    EXPECT_EQ(platform::digestAlgorithmNamed(expected.name), expected.algorithm);
    EXPECT_EQ(platform::digestAlgorithmName(expected.algorithm), expected.name);
    EXPECT_EQ(platform::digestLength(expected.algorithm), expected.length);
}

TEST_P(DigestAlgorithmTest, EmptyInputGivesTheDigestOfNothingNotAnEmptyText) {
    const auto& expected = GetParam();
    // A Digest finished without any update still gives the full-length digest of empty input, not
    // an empty string.
    Digest digest(expected.algorithm);
    EXPECT_EQ(digest.finishHex(), expected.ofEmpty);
}

TEST_P(DigestAlgorithmTest, MatchesPublishedVectorInBothLetterCases) {
    const auto& expected = GetParam();
    auto bytes = platform::digestOf(expected.algorithm, "abc");
    EXPECT_EQ(bytes.size(), expected.length);
    EXPECT_EQ(platform::hexString(bytes), expected.ofAbc);

    std::string upper = expected.ofAbc;
    for (char& c : upper) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    // HexCase::Upper changes only the letters a to f. The digits are unchanged.
    EXPECT_EQ(platform::hexString(bytes, platform::HexCase::Upper), upper);
}

TEST_P(DigestAlgorithmTest, ChunkedInputGivesTheSameDigestAsWholeInput) {
    const auto algorithm = GetParam().algorithm;
    std::string data;
    for (int i = 0; i < 5000; ++i) {
        // Byte i is (i * 131) mod 256: for example, i = 2 gives 262 & 0xFF = 6. Over 5000 bytes,
        // this fills many blocks of every algorithm with varied data.
        data.push_back(static_cast<char>((i * 131) & 0xFF));
    }
    const auto whole = platform::digestOf(algorithm, data);
    // Chunk sizes that straddle every block size of the four algorithms (64 and 128 bytes).
    for (std::size_t chunk : {std::size_t{1}, std::size_t{63}, std::size_t{64}, std::size_t{127},
                              std::size_t{129}, std::size_t{4999}}) {
        Digest digest(algorithm);
        for (std::size_t at = 0; at < data.size(); at += chunk) {
            // substr clamps the final piece. With a chunk of 63, 79 full pieces cover 4977 bytes
            // and a last piece of 23 follows.
            digest.update(std::string_view(data).substr(at, chunk));
        }
        EXPECT_EQ(digest.finish(), whole) << "chunk size " << chunk;
    }
}

TEST_P(DigestAlgorithmTest, FinishStartsAFreshDigest) {
    Digest digest(GetParam().algorithm);
    digest.update("first message");
    // finish resets the Digest, so "abc" alone is digested next, and a second finishHex with no
    // update gives the digest of empty input.
    digest.finish();
    digest.update("abc");
    EXPECT_EQ(digest.finishHex(), GetParam().ofAbc);
    EXPECT_EQ(digest.finishHex(), GetParam().ofEmpty);
}

INSTANTIATE_TEST_SUITE_P(AllAlgorithms, DigestAlgorithmTest, ::testing::ValuesIn(kKnownAnswers),
                         [](const auto& testParam) { return std::string(testParam.param.name); });

TEST(DigestAlgorithmNames, OnlyTheExactUppercaseNamesAreRecognised) {
    // Lookup is exact: lower or mixed case, a hyphen, an algorithm not in the table, the empty
    // name and surrounding spaces all give nullopt.
    for (const char* name : {"sha256", "Sha1", "md5", "SHA-256", "SHA384", "", " MD5", "MD5 "}) {
        EXPECT_EQ(platform::digestAlgorithmNamed(name), std::nullopt) << '"' << name << '"';
    }
}

TEST(DigestObject, MovedDigestKeepsItsStateAndTheSourceIsHarmless) {
    Digest source(DigestAlgorithm::SHA256);
    source.update("ab");
    Digest moved(std::move(source));
    moved.update("c");
    // kKnownAnswers[2] is the SHA256 row. "ab" before the move plus "c" after it gives the digest
    // of "abc", so the state moved along with the object.
    EXPECT_EQ(moved.finishHex(), kKnownAnswers[2].ofAbc);
    // NOLINTNEXTLINE(bugprone-use-after-move,clang-analyzer-cplusplus.Move): must not crash
    source.update("ignored");
    // The moved-from Digest accepts update without effect, and its finish returns no bytes.
    EXPECT_TRUE(source.finish().empty());
}

TEST(HexString, WritesEveryByteAsTwoDigitsInOrder) {
    const std::uint8_t bytes[] = {0x00, 0x0F, 0xA0, 0xFF};
    // Each byte gives exactly two digits, including a leading zero, so 0x00 0x0F 0xA0 0xFF gives
    // "000fa0ff". An empty input gives an empty string.
    EXPECT_EQ(platform::hexString(bytes), "000fa0ff");
    EXPECT_EQ(platform::hexString(bytes, platform::HexCase::Upper), "000FA0FF");
    EXPECT_EQ(platform::hexString({}), "");
}

}  // namespace
