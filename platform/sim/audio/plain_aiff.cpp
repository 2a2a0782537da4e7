/*
 * Recognizes a plain AIFF by reading its fixed-size header in one read and checking every tag and
 * size against the file's length. It then reads the big-endian 16-bit samples that follow into a
 * host-order PcmSound. plainAiffLayout decides and reports where the samples start and how many
 * there are. readPlainAiff takes that layout but checks the file length again, since the file may
 * change between the two calls. OpenFile owns a read-only descriptor that its destructor closes,
 * and the big-endian helpers decode the header fields.
 */
#include "platform/sim/audio/plain_aiff.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <limits>
#include <span>

namespace platform::sim {
namespace {

// FORM header (12), COMM chunk (8 + 18), SSND chunk header with its offset and block size (16).
constexpr std::size_t kFormHeader = 12;
// The COMM body's 18 bytes hold channels (2), frames (4), bits per sample (2) and the 10-byte
// sample rate, read below at offsets 8, 10, 14 and 16 of the chunk.
constexpr std::size_t kCommonChunk = 8 + 18;
constexpr std::size_t kSamplesHeader = 16;
// 54 bytes in all. A stereo sound of 1000 frames has 4000 sample bytes after them, so its file is
// exactly 4054 bytes long.
constexpr std::size_t kHeaderBytes = kFormHeader + kCommonChunk + kSamplesHeader;
// Bounds the channel count a header may claim, and with it the buffer readPlainAiff allocates.
constexpr int kMaxChannels = 256;

class OpenFile {
  public:
    // When open fails fd_ is -1; regularFileSize then gives nullopt, so a caller that checks the
    // size first never reads through it.
    explicit OpenFile(const std::filesystem::path& path)
        : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY)) {}
    ~OpenFile() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    // The file's length when it is a regular file.
    std::optional<std::uint64_t> regularFileSize() const {
        struct stat status {};
        if (fd_ < 0 || ::fstat(fd_, &status) != 0 || !S_ISREG(status.st_mode)) {
            return std::nullopt;
        }
        return static_cast<std::uint64_t>(status.st_size);
    }

    // Loops because pread may return fewer bytes than asked. Zero (end of file before the span is
    // full) or an error ends it with false. Reading by offset leaves the descriptor's position
    // unused.
    bool readExactly(std::uint64_t offset, std::span<std::uint8_t> bytes) const {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t got = ::pread(fd_, bytes.data() + done, bytes.size() - done,
                                        static_cast<off_t>(offset + done));
            if (got <= 0) {
                return false;
            }
            done += static_cast<std::size_t>(got);
        }
        return true;
    }

  private:
    int fd_;
};

std::uint32_t bigEndian32(const std::uint8_t* bytes) {
    return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
           (std::uint32_t{bytes[2]} << 8) | std::uint32_t{bytes[3]};
}

std::uint16_t bigEndian16(const std::uint8_t* bytes) {
    return static_cast<std::uint16_t>((bytes[0] << 8) | bytes[1]);
}

bool hasTag(const std::uint8_t* bytes, const char* tag) {
    return std::memcmp(bytes, tag, 4) == 0;
}

// The sample rate, an 80-bit extended-precision number, when it is a whole positive number of
// frames a second that fits an int: every rate a sound is recorded at.
std::optional<int> wholeSampleRate(const std::uint8_t* bytes) {
    // The first two bytes hold the sign bit and a 15-bit exponent biased by 16383. The mantissa
    // carries an explicit integer bit at the top. Example: 44100 has exponent 15 (bytes 0x400E)
    // and mantissa 44100 shifted left by 48. Its fraction is the low 48 bits, all zero, and
    // shifting back gives 44100.
    const int signAndExponent = bigEndian16(bytes);
    const std::uint64_t mantissa =
        (std::uint64_t{bigEndian32(bytes + 2)} << 32) | bigEndian32(bytes + 6);
    const int exponent = signAndExponent - 16383;
    // Refuses negative values, values below 1, unnormalized mantissas and exponents above 30, so
    // the result stays below 2^31 and fits an int.
    if ((signAndExponent & 0x8000) != 0 || exponent < 0 || exponent > 30 || (mantissa >> 63) == 0) {
        return std::nullopt;
    }
    const int fractionBits = 63 - exponent;
    // Any set bit below the binary point means a fractional rate, which is refused.
    if ((mantissa & ((std::uint64_t{1} << fractionBits) - 1)) != 0) {
        return std::nullopt;
    }
    return static_cast<int>(mantissa >> fractionBits);
}

}  // namespace

std::optional<PlainAiff> plainAiffLayout(const std::filesystem::path& path) {
    const OpenFile file(path);
    const auto size = file.regularFileSize();
    std::array<std::uint8_t, kHeaderBytes> header{};
    // Refused when the file is not a regular file, is too short to hold the header, or cannot be
    // read.
    if (!size || *size < kHeaderBytes || !file.readExactly(0, header)) {
        return std::nullopt;
    }
    const std::uint8_t* form = header.data();
    const std::uint8_t* common = form + kFormHeader;
    const std::uint8_t* samples = common + kCommonChunk;
    // The FORM size counts everything after its own 8-byte header, so it must equal the file
    // length minus 8. SSND must have zero offset and block size, so the samples begin right after
    // its 16-byte header.
    if (!hasTag(form, "FORM") || std::uint64_t{bigEndian32(form + 4)} + 8 != *size ||
        !hasTag(form + 8, "AIFF") || !hasTag(common, "COMM") || bigEndian32(common + 4) != 18 ||
        !hasTag(samples, "SSND") || bigEndian32(samples + 8) != 0 ||
        bigEndian32(samples + 12) != 0) {
        return std::nullopt;
    }
    PlainAiff layout;
    layout.channels = bigEndian16(common + 8);
    layout.frames = bigEndian32(common + 10);
    const int bitsPerSample = bigEndian16(common + 14);
    const auto rate = wholeSampleRate(common + 16);
    // Only 16-bit samples are accepted; zero frames or a zero rate are refused as well.
    if (layout.channels < 1 || layout.channels > kMaxChannels || layout.frames == 0 ||
        bitsPerSample != 16 || !rate || *rate == 0) {
        return std::nullopt;
    }
    layout.sampleRate = *rate;
    layout.samplesOffset = kHeaderBytes;
    // Computed in 64 bits: at most 2^32-1 frames times 256 channels times 2 bytes cannot overflow.
    const std::uint64_t sampleBytes =
        std::uint64_t{layout.frames} * static_cast<std::uint64_t>(layout.channels) * 2;
    // The sample data is the last chunk and fills the file to its end.
    if (std::uint64_t{bigEndian32(samples + 4)} != 8 + sampleBytes ||
        kHeaderBytes + sampleBytes != *size) {
        return std::nullopt;
    }
    return layout;
}

std::optional<PcmSound> readPlainAiff(const std::filesystem::path& path, const PlainAiff& layout) {
    const OpenFile file(path);
    const std::uint64_t count =
        std::uint64_t{layout.frames} * static_cast<std::uint64_t>(layout.channels);
    const auto size = file.regularFileSize();
    // The file must still be exactly as long as the layout says. The second test keeps count * 2
    // within size_t where size_t is narrower than 64 bits.
    if (!size || *size != layout.samplesOffset + count * 2 ||
        count > std::numeric_limits<std::size_t>::max() / 2) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(count) * 2);
    if (!file.readExactly(layout.samplesOffset, bytes)) {
        return std::nullopt;
    }
    PcmSound sound;
    sound.channels = layout.channels;
    sound.sampleRate = layout.sampleRate;
    sound.samples.resize(static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < sound.samples.size(); ++i) {
        // Each pair of bytes is big-endian. The unsigned value is taken as a signed sample, so
        // 0xFFFF becomes -1.
        sound.samples[i] = static_cast<std::int16_t>(bigEndian16(&bytes[2 * i]));
    }
    return sound;
}

}  // namespace platform::sim
