#include <stb/stb_image.h>

#include <algorithm>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "platform/sim/media/image_byte_io.h"
#include "platform/sim/media/image_codecs.h"

namespace platform::sim::media {
namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::uint32_t kCoreHeaderSize = 12;
// Compression kinds whose pixel rows are stored as they are.
constexpr std::uint32_t kUncompressed = 0;
constexpr std::uint32_t kBitFields = 3;
constexpr std::uint32_t kAlphaBitFields = 6;

std::uint32_t littleEndian(Bytes data, std::size_t offset, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) {
        value = value << 8 | data[offset + std::size_t(i)];
    }
    return value;
}

struct BmpHeader {
    std::uint32_t infoSize = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;  // negative for rows stored top down
    std::uint32_t planes = 1;
    std::uint32_t bitsPerPixel = 0;
    std::uint32_t compression = kUncompressed;
    std::uint32_t pixelOffset = 0;
};

std::optional<BmpHeader> readHeader(Bytes data, std::string& error) {
    if (data.size() < kFileHeaderSize + 4) {
        error = "the image header is truncated";
        return std::nullopt;
    }
    std::uint32_t infoSize = littleEndian(data, kFileHeaderSize, 4);
    std::size_t needed = kFileHeaderSize + (infoSize == kCoreHeaderSize ? 12 : 20);
    if (data.size() < needed) {
        error = "the image header is truncated";
        return std::nullopt;
    }
    BmpHeader header;
    header.infoSize = infoSize;
    header.pixelOffset = littleEndian(data, 10, 4);
    if (infoSize == kCoreHeaderSize) {
        header.width = littleEndian(data, 18, 2);
        header.height = littleEndian(data, 20, 2);
        header.planes = littleEndian(data, 22, 2);
        header.bitsPerPixel = littleEndian(data, 24, 2);
    } else {
        header.width = std::int32_t(littleEndian(data, 18, 4));
        header.height = std::int32_t(littleEndian(data, 22, 4));
        header.planes = littleEndian(data, 26, 2);
        header.bitsPerPixel = littleEndian(data, 28, 2);
        header.compression = littleEndian(data, 30, 4);
    }
    return header;
}

// Uncompressed rows have a known size, so a file too short to hold them is refused before the
// decoder takes memory for every row and fills the missing ones with zeros.
bool plausibleAmountOfData(const BmpHeader& header, std::size_t size, std::string& error) {
    bool rawRows = header.compression == kUncompressed || header.compression == kBitFields ||
                   header.compression == kAlphaBitFields;
    if (!rawRows) {
        return true;
    }
    std::uint64_t rowBytes = (std::uint64_t(header.width) * header.bitsPerPixel + 31) / 32 * 4;
    std::uint64_t rowCount = std::uint64_t(header.height < 0 ? -header.height : header.height);
    if (std::uint64_t(header.pixelOffset) + rowBytes * rowCount > size) {
        error = "the image data is truncated";
        return false;
    }
    return true;
}

// The header of the data's first bytes, checked against the size of the whole file.
std::optional<BmpHeader> checkedHeader(Bytes head, std::uint64_t fileSize, std::string& error) {
    std::optional<BmpHeader> header = readHeader(head, error);
    std::int64_t rows = header && header->height < 0 ? -header->height
                        : header                     ? header->height
                                                     : 0;
    if (!header || !checkImageSize(header->width, rows, error)) {
        return std::nullopt;
    }
    if (fileSize > std::uint64_t(std::numeric_limits<int>::max())) {
        error = "the file is too large";
        return std::nullopt;
    }
    return header;
}

std::string decoderFailure() {
    const char* reason = stbi_failure_reason();
    return reason != nullptr ? reason : "the image data cannot be read";
}

struct StbFree {
    void operator()(stbi_uc* pixels) const { stbi_image_free(pixels); }
};

// The layout read a row at a time: 24-bit rows stored as they are (blue, green, red, padded to
// four bytes), which the whole-picture decoder turns into the same RGB rows. Other layouts
// (palettes, bit fields, alpha, run lengths) go through the whole picture.
bool hasPlainRows(const BmpHeader& header) {
    constexpr std::uint32_t kInfoSizes[] = {40, 108, 124};
    return std::find(std::begin(kInfoSizes), std::end(kInfoSizes), header.infoSize) !=
               std::end(kInfoSizes) &&
           header.planes == 1 && header.bitsPerPixel == 24 && header.compression == kUncompressed &&
           header.pixelOffset >= kFileHeaderSize + header.infoSize;
}

class BmpRows final : public ImageRows {
  public:
    BmpRows(ImageByteSource& source, const BmpHeader& header)
        : source_(source),
          header_(header),
          width_(int(header.width)),
          height_(int(header.height < 0 ? -header.height : header.height)),
          stride_((std::uint64_t(header.width) * 3 + 3) / 4 * 4),
          stored_(std::size_t(width_) * 3) {}

    int width() const override { return width_; }
    int height() const override { return height_; }
    AlphaInfo alphaInfo() const override { return AlphaInfo::None; }

    int read(std::uint8_t** rows, int count, std::string& error) override {
        count = std::min(count, height_ - next_);
        for (int i = 0; i < count; ++i, ++next_) {
            // Rows are stored bottom up unless the height is negative.
            const int stored = header_.height < 0 ? next_ : height_ - 1 - next_;
            const std::optional<std::size_t> got = source_.readAt(
                header_.pixelOffset + stride_ * std::uint64_t(stored), stored_, error);
            if (!got || *got < stored_.size()) {
                error = got ? "the image data is truncated" : error;
                return 0;
            }
            for (std::size_t x = 0; x < stored_.size(); x += 3) {
                rows[i][x] = stored_[x + 2];
                rows[i][x + 1] = stored_[x + 1];
                rows[i][x + 2] = stored_[x];
            }
        }
        return count;
    }

  private:
    ImageByteSource& source_;
    BmpHeader header_;
    int width_;
    int height_;
    std::uint64_t stride_;
    std::vector<std::uint8_t> stored_;
    int next_ = 0;
};

}  // namespace

std::unique_ptr<ImageRows> bmpRows(ImageByteSource& source, std::string& error) {
    const std::optional<std::vector<std::uint8_t>> head = readHead(source, error);
    if (!head) {
        return nullptr;
    }
    std::string failure;
    const std::optional<BmpHeader> header = readHeader(*head, failure);
    if (!header || !hasPlainRows(*header)) {
        return nullptr;  // the whole-picture road reads the file and words any failure
    }
    if (!checkedHeader(*head, source.size(), error) ||
        !plausibleAmountOfData(*header, source.size(), error)) {
        return nullptr;
    }
    return std::make_unique<BmpRows>(source, *header);
}

namespace {

// The headers alone, which the size of the whole file is checked against: stb_image's header
// reader never looks past them.
std::optional<ImageProperties> probeHeaders(Bytes data, std::uint64_t fileSize,
                                            std::string& error) {
    if (!checkedHeader(data, fileSize, error)) {
        return std::nullopt;
    }
    int width = 0;
    int height = 0;
    int components = 0;
    if (!stbi_info_from_memory(data.data(), int(data.size()), &width, &height, &components)) {
        error = decoderFailure();
        return std::nullopt;
    }
    return ImageProperties{ImageFormat::BMP, width, height, components == 4};
}

}  // namespace

std::optional<ImageProperties> probeBmp(Bytes data, std::string& error) {
    return probeHeaders(data, data.size(), error);
}

std::optional<ImageProperties> probeBmp(ImageByteSource& source, std::string& error) {
    // The file header and the largest information header with its colour masks fit easily.
    constexpr std::uint64_t kHeaderBytes = 1024;
    std::vector<std::uint8_t> head(std::min(kHeaderBytes, source.size()));
    const std::optional<std::size_t> got = source.readAt(0, head, error);
    if (!got) {
        return std::nullopt;
    }
    head.resize(*got);
    return probeHeaders(head, source.size(), error);
}

std::optional<Bitmap> decodeBmp(Bytes data, std::string& error) {
    std::optional<BmpHeader> header = checkedHeader(data, data.size(), error);
    if (!header || !plausibleAmountOfData(*header, data.size(), error)) {
        return std::nullopt;
    }
    int width = 0;
    int height = 0;
    int components = 0;
    std::unique_ptr<stbi_uc, StbFree> pixels(
        stbi_load_from_memory(data.data(), int(data.size()), &width, &height, &components, 0));
    if (!pixels || (components != 3 && components != 4)) {
        error = pixels ? "the image layout is not supported" : decoderFailure();
        return std::nullopt;
    }
    std::optional<Bitmap> bitmap =
        makeBitmap(width, height, components == 4 ? AlphaInfo::Last : AlphaInfo::None);
    if (!bitmap) {
        error = "the image is too large";
        return std::nullopt;
    }
    std::copy(pixels.get(), pixels.get() + bitmap->pixels.size(), bitmap->pixels.begin());
    return bitmap;
}

}  // namespace platform::sim::media
