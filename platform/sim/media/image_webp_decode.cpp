#include <sys/mman.h>
#include <unistd.h>
#include <webp/decode.h>

#include <algorithm>

#include <cstdint>
#include <cstring>
#include <memory>
#include <span>

#include <fmt/format.h>

#include "platform/sim/media/image_byte_io.h"
#include "platform/sim/media/image_codecs.h"

namespace platform::sim::media {
namespace {

std::string describe(VP8StatusCode status) {
    switch (status) {
        case VP8_STATUS_OUT_OF_MEMORY:
            return "out of memory";
        case VP8_STATUS_UNSUPPORTED_FEATURE:
            return "the file uses a feature that is not supported";
        case VP8_STATUS_NOT_ENOUGH_DATA:
            return "the image data is truncated";
        default:
            return "the image data is damaged";
    }
}

std::optional<WebPBitstreamFeatures> readFeatures(Bytes data, std::string& error) {
    WebPBitstreamFeatures features{};
    VP8StatusCode status = WebPGetFeatures(data.data(), data.size(), &features);
    if (status != VP8_STATUS_OK) {
        error = describe(status);
        return std::nullopt;
    }
    if (!checkImageSize(features.width, features.height, error)) {
        return std::nullopt;
    }
    if (features.has_animation) {
        error = "animated WebP images are not supported";
        return std::nullopt;
    }
    return features;
}

constexpr int kLosslessFormat = 2;

// Lossless data may refer back to any pixel decoded before, so its decoder holds the whole
// picture as 32-bit pixels whatever the caller asks for: a few bytes can claim a gigabyte. Such
// a picture is refused before decoding when that memory is more than a picture may take.
bool losslessFitsInMemory(const WebPBitstreamFeatures& features, std::string& error) {
    const std::int64_t needed = std::int64_t{features.width} * features.height * 4;
    if (features.format != kLosslessFormat || needed <= kMaxPictureMemory) {
        return true;
    }
    error = fmt::format(
        "the image is too large to read: {} x {} pixels stored losslessly need more than the {} "
        "MiB of memory a picture may take",
        features.width, features.height, kMaxPictureMemory / (std::int64_t{1024} * 1024));
    return false;
}

struct DecodedBufferFree {
    void operator()(WebPDecBuffer* buffer) const { WebPFreeDecBuffer(buffer); }
};

}  // namespace

std::optional<ImageProperties> probeWebp(Bytes data, std::string& error) {
    std::optional<WebPBitstreamFeatures> features = readFeatures(data, error);
    if (!features) {
        return std::nullopt;
    }
    return ImageProperties{ImageFormat::WebP, features->width, features->height,
                           features->has_alpha != 0};
}

std::optional<Bitmap> decodeWebp(Bytes data, std::string& error) {
    std::optional<WebPBitstreamFeatures> features = readFeatures(data, error);
    if (features && !losslessFitsInMemory(*features, error)) {
        return std::nullopt;
    }
    WebPDecoderConfig config;
    if (!features || !WebPInitDecoderConfig(&config)) {
        error = features ? "the WebP decoder cannot be set up" : error;
        return std::nullopt;
    }
    AlphaInfo alpha = features->has_alpha ? AlphaInfo::Last : AlphaInfo::None;
    config.output.colorspace = features->has_alpha ? MODE_RGBA : MODE_RGB;
    // The decoder takes the output memory itself; it touches only the rows it decodes, so
    // damaged data fails without filling a huge buffer.
    VP8StatusCode status = WebPDecode(data.data(), data.size(), &config);
    std::unique_ptr<WebPDecBuffer, DecodedBufferFree> output(&config.output);
    if (status != VP8_STATUS_OK) {
        error = describe(status);
        return std::nullopt;
    }
    const WebPRGBABuffer& rgba = config.output.u.RGBA;
    std::optional<Bitmap> bitmap = makeBitmap(config.output.width, config.output.height, alpha);
    if (!bitmap || std::size_t(rgba.stride) < bitmap->bytesPerRow) {
        error = "the decoded image has an unexpected layout";
        return std::nullopt;
    }
    for (int y = 0; y < bitmap->height; ++y) {
        std::memcpy(bitmap->row(y), rgba.rgba + std::size_t(y) * std::size_t(rgba.stride),
                    bitmap->bytesPerRow);
    }
    return bitmap;
}

namespace {

// The picture decoded a few rows at a time as the data is read. libwebp's incremental decoder
// writes into a buffer of the whole picture; that buffer is mapped untouched, and each row is
// given back to the system once handed out, so the memory in use follows the rows in flight.
// Lossy data is handed over a piece at a time and dropped once decoded. Lossless data is kept
// whole by the decoder (its bit reader starts at the picture's first byte), and libwebp's own
// buffer would copy all of it into a new one for every piece appended, holding it twice: it is
// read into a buffer of ours instead, reserved untouched for the whole file, and shown to the
// decoder where it lies as it grows.
class WebpRows final : public ImageRows {
  public:
    static constexpr std::size_t kBufferBytes = std::size_t{64} * 1024;

    explicit WebpRows(ImageByteSource& source) : source_(source), buffer_(kBufferBytes) {}

    ~WebpRows() override {
        if (decoder_ != nullptr) {
            WebPIDelete(decoder_);
        }
        if (pixels_ != nullptr) {
            ::munmap(pixels_, mapped_);
        }
    }

    WebpRows(const WebpRows&) = delete;
    WebpRows& operator=(const WebpRows&) = delete;

    bool open(std::string& error) {
        const std::optional<std::size_t> got = source_.readAt(0, buffer_, error);
        if (!got) {
            return false;
        }
        std::optional<WebPBitstreamFeatures> features =
            readFeatures(Bytes(buffer_.data(), *got), error);
        if (!features && *got == buffer_.size()) {
            // The headers reach beyond the first piece (a large colour profile before the
            // picture): the whole file is read instead.
            error.clear();
            return false;
        }
        if (!features || !losslessFitsInMemory(*features, error) || !mapPixels(*features)) {
            error = error.empty() ? "out of memory" : error;
            return false;
        }
        lossless_ = features->format == kLosslessFormat;
        if (lossless_) {
            data_.reserve(std::size_t(source_.size()));
        }
        if (!WebPInitDecoderConfig(&config_)) {
            error = "the WebP decoder cannot be set up";
            return false;
        }
        config_.output.colorspace = alpha_ ? MODE_RGBA : MODE_RGB;
        config_.output.is_external_memory = 1;
        config_.output.u.RGBA.rgba = pixels_;
        config_.output.u.RGBA.stride = int(rowBytes_);
        config_.output.u.RGBA.size = rowBytes_ * std::size_t(height_);
        decoder_ = WebPIDecode(nullptr, 0, &config_);
        if (decoder_ == nullptr) {
            error = "the WebP decoder cannot be set up";
            return false;
        }
        return true;
    }

    int width() const override { return width_; }
    int height() const override { return height_; }
    AlphaInfo alphaInfo() const override { return alpha_ ? AlphaInfo::Last : AlphaInfo::None; }

    int read(std::uint8_t** rows, int count, std::string& error) override {
        const int wanted = std::min(count, height_ - handedOut_);
        while (decoded_ < handedOut_ + wanted) {
            if (!decodeMore(error)) {
                return 0;
            }
        }
        for (int y = 0; y < wanted; ++y) {
            std::memcpy(rows[y], pixels_ + rowBytes_ * std::size_t(handedOut_ + y), rowBytes_);
        }
        handedOut_ += wanted;
        releaseRowsBefore(handedOut_);
        return wanted;
    }

  private:
    bool mapPixels(const WebPBitstreamFeatures& features) {
        width_ = features.width;
        height_ = features.height;
        alpha_ = features.has_alpha != 0;
        rowBytes_ = std::size_t(width_) * (alpha_ ? 4 : 3);
        mapped_ = rowBytes_ * std::size_t(height_);
        void* pixels = ::mmap(nullptr, mapped_, PROT_READ | PROT_WRITE,
                              MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (pixels == MAP_FAILED) {
            return false;
        }
        pixels_ = static_cast<std::uint8_t*>(pixels);
        return true;
    }

    // Hands the decoder the next piece of data; false with the reason when it fails or the data
    // ends before the picture does.
    bool decodeMore(std::string& error) {
        const std::optional<std::size_t> got = lossless_ ? readOnward(error) : readPiece(error);
        if (!got) {
            return false;
        }
        if (*got == 0) {
            error = describe(VP8_STATUS_NOT_ENOUGH_DATA);
            return false;
        }
        offset_ += *got;
        const VP8StatusCode status = lossless_ ? WebPIUpdate(decoder_, data_.data(), data_.size())
                                               : WebPIAppend(decoder_, buffer_.data(), *got);
        if (status != VP8_STATUS_OK && status != VP8_STATUS_SUSPENDED) {
            error = describe(status);
            return false;
        }
        int lastRow = 0;
        if (WebPIDecGetRGB(decoder_, &lastRow, nullptr, nullptr, nullptr) != nullptr) {
            decoded_ = std::max(decoded_, lastRow);
        }
        return true;
    }

    std::optional<std::size_t> readPiece(std::string& error) {
        return source_.readAt(offset_, buffer_, error);
    }

    // The next piece, at the end of the data read so far; the room reserved for the whole file
    // keeps the data where the decoder last saw it.
    std::optional<std::size_t> readOnward(std::string& error) {
        const std::size_t wanted =
            std::min<std::size_t>(kBufferBytes, data_.capacity() - data_.size());
        const std::size_t had = data_.size();
        data_.resize(had + wanted);
        const std::optional<std::size_t> got =
            source_.readAt(offset_, std::span(data_).subspan(had), error);
        data_.resize(had + got.value_or(0));
        return got;
    }

    // The decoder never reads its output back, so rows handed out may lose their memory.
    void releaseRowsBefore(int row) {
        const auto page = std::size_t(::sysconf(_SC_PAGESIZE));
        const std::size_t end = rowBytes_ * std::size_t(row) / page * page;
        if (end > released_) {
            ::madvise(pixels_ + released_, end - released_, MADV_DONTNEED);
            released_ = end;
        }
    }

    ImageByteSource& source_;
    std::vector<std::uint8_t> buffer_;
    std::vector<std::uint8_t> data_;  // lossless: the data read so far
    bool lossless_ = false;
    WebPDecoderConfig config_{};
    WebPIDecoder* decoder_ = nullptr;
    std::uint8_t* pixels_ = nullptr;
    std::size_t mapped_ = 0;
    std::size_t released_ = 0;
    std::size_t rowBytes_ = 0;
    std::uint64_t offset_ = 0;
    int width_ = 0;
    int height_ = 0;
    bool alpha_ = false;
    int decoded_ = 0;
    int handedOut_ = 0;
};

}  // namespace

std::unique_ptr<ImageRows> webpRows(ImageByteSource& source, std::string& error) {
    auto rows = std::make_unique<WebpRows>(source);
    if (!rows->open(error)) {
        return nullptr;
    }
    return rows;
}

}  // namespace platform::sim::media
