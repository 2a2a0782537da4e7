// A file read whole into memory of its own: every byte, whatever its size and whether or not the
// descriptor tells the size beforehand.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>

#include "platform/sim/value/file_bytes.h"
#include "platform/sim/value/unique_fd.h"

namespace {

using platform::sim::FileBytes;
using platform::sim::UniqueFd;

// Bytes that differ from one position to the next, so a part read twice or left out shows.
std::string patterned(std::size_t size) {
    std::string text(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        text[i] = static_cast<char>((i * 131 + i / 4093) & 0xff);
    }
    return text;
}

std::string asText(const FileBytes& bytes) {
    return bytes.empty() ? std::string()
                         : std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// An unlinked file holding the text, its offset at the start.
UniqueFd fileWith(const std::string& text) {
    char name[] = "/tmp/menuvia-file-bytes-XXXXXX";
    UniqueFd fd(::mkstemp(name));
    ::unlink(name);
    EXPECT_EQ(::write(fd.get(), text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::lseek(fd.get(), 0, SEEK_SET);
    return fd;
}

TEST(FileBytes, ReadsRegularFilesOfEverySizeWhole) {
    // Empty, smaller than a page, a page exactly, just past the first guess, a large page and a
    // byte, and a store-sized file.
    for (const std::size_t size :
         {std::size_t{0}, std::size_t{1}, std::size_t{4096}, std::size_t{65537},
          (std::size_t{2} << 20) + 1, std::size_t{9} << 20}) {
        SCOPED_TRACE(size);
        const std::string text = patterned(size);
        const UniqueFd fd = fileWith(text);
        std::string failure;
        const auto bytes = FileBytes::read(fd.get(), failure);
        ASSERT_TRUE(bytes.has_value()) << failure;
        EXPECT_EQ(bytes->size(), size);
        EXPECT_TRUE(asText(*bytes) == text);
    }
}

TEST(FileBytes, ReadsFromTheCurrentOffset) {
    const std::string text = patterned(10000);
    const UniqueFd fd = fileWith(text);
    ::lseek(fd.get(), 1000, SEEK_SET);
    std::string failure;
    const auto bytes = FileBytes::read(fd.get(), failure);
    ASSERT_TRUE(bytes.has_value()) << failure;
    EXPECT_TRUE(asText(*bytes) == text.substr(1000));
}

// A pipe tells no size: the buffer grows as the bytes come, several times over.
TEST(FileBytes, ReadsAStreamOfUnknownLengthWhole) {
    const std::string text = patterned((std::size_t{3} << 20) + 12345);
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    UniqueFd readEnd(ends[0]);
    std::thread writer([&text, writeEnd = ends[1]] {
        std::size_t written = 0;
        while (written < text.size()) {
            const ssize_t n = ::write(writeEnd, text.data() + written, text.size() - written);
            if (n <= 0) {
                break;
            }
            written += static_cast<std::size_t>(n);
        }
        ::close(writeEnd);
    });
    std::string failure;
    const auto bytes = FileBytes::read(readEnd.get(), failure);
    writer.join();
    ASSERT_TRUE(bytes.has_value()) << failure;
    EXPECT_EQ(bytes->size(), text.size());
    EXPECT_TRUE(asText(*bytes) == text);
}

TEST(FileBytes, AFolderGivesAFailureNamingTheCause) {
    const UniqueFd fd(::open("/tmp", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    std::string failure;
    EXPECT_FALSE(FileBytes::read(fd.get(), failure).has_value());
    EXPECT_NE(failure.find("cannot read"), std::string::npos) << failure;
}

TEST(FileBytes, MovingHandsTheBytesOver) {
    const std::string text = patterned(5000);
    const UniqueFd fd = fileWith(text);
    std::string failure;
    auto bytes = FileBytes::read(fd.get(), failure);
    ASSERT_TRUE(bytes.has_value()) << failure;
    FileBytes moved = std::move(*bytes);
    EXPECT_TRUE(asText(moved) == text);
    FileBytes assigned;
    assigned = std::move(moved);
    EXPECT_TRUE(asText(assigned) == text);
    EXPECT_TRUE(moved.empty());  // NOLINT(bugprone-use-after-move): what a moved-from one holds
}

}  // namespace
