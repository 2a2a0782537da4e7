/*
 * Implements the in-memory source, the growing vector sink, the buffered sink and two helpers that
 * read a source's first bytes or all of it. Because readAt may return fewer bytes than asked, both
 * helpers shrink their vector to the count actually read. BufferedSink collects appends in one
 * buffer and passes it to the wrapped sink when it fills or on flush; after one refused write it
 * forwards nothing more.
 */
#include "platform/sim/media/image_byte_io.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace platform::sim::media {
namespace {

constexpr std::size_t kHeadBytes = 64;

}  // namespace

std::optional<std::size_t> SpanSource::readAt(std::uint64_t offset, std::span<std::uint8_t> buffer,
                                              std::string&) {
    // An offset at or past the end reads zero bytes rather than failing, so callers see a short
    // count.
    if (offset >= data_.size()) {
        return 0;
    }
    // For example, 10 bytes of data, offset 8 and a 64-byte buffer copy 2 bytes.
    const std::size_t count = std::min<std::uint64_t>(buffer.size(), data_.size() - offset);
    std::memcpy(buffer.data(), data_.data() + offset, count);
    return count;
}

bool VectorSink::write(std::span<const std::uint8_t> bytes) {
    // Growth that cannot be allocated is reported as a refused write instead of escaping as an
    // exception.
    try {
        bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool BufferedSink::append(const std::uint8_t* bytes, std::size_t count) {
    while (count > 0 && !failed_) {
        // Takes only what fits: with 200 KiB buffered, a 100 KiB append puts 56 KiB in, flushes
        // the full buffer, then starts the next one with the remaining 44 KiB.
        const std::size_t taken = std::min(count, kCapacity - buffer_.size());
        buffer_.insert(buffer_.end(), bytes, bytes + taken);
        bytes += taken;
        count -= taken;
        if (buffer_.size() == kCapacity) {
            flush();
        }
    }
    return !failed_;
}

bool BufferedSink::flush() {
    if (!failed_ && !buffer_.empty()) {
        failed_ = !sink_.write(buffer_);
        buffer_.clear();
    }
    return !failed_;
}

std::optional<std::vector<std::uint8_t>> readHead(ImageByteSource& source, std::string& error) {
    std::vector<std::uint8_t> head(std::min<std::uint64_t>(kHeadBytes, source.size()));
    const std::optional<std::size_t> got = source.readAt(0, head, error);
    if (!got) {
        return std::nullopt;
    }
    head.resize(*got);
    return head;
}

std::optional<std::vector<std::uint8_t>> readWhole(ImageByteSource& source, std::string& error) {
    std::vector<std::uint8_t> bytes;
    try {
        // Sized before reading, so a size that cannot be allocated fails with a message instead of
        // an exception.
        bytes.resize(source.size());
    } catch (const std::bad_alloc&) {
        error = "out of memory";
        return std::nullopt;
    }
    const std::optional<std::size_t> got = source.readAt(0, bytes, error);
    if (!got) {
        return std::nullopt;
    }
    bytes.resize(*got);
    return bytes;
}

}  // namespace platform::sim::media
