#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "platform/sim/media/image_bmp_layout.h"
#include "platform/sim/media/image_codecs.h"

// BMP rows stored as they are, read a row at a time where each lies and turned into the rows
// stb_image gives for the whole picture.

namespace platform::sim::media {
namespace {

constexpr std::size_t kScanBytes = std::size_t{64} * 1024;

// Whether every 32-bit pixel's fourth byte is zero, which stb_image shows as opaque: the rows
// are scanned once before the first is handed out, up to the first pixel with alpha.
std::optional<bool> alphaAllZero(ImageByteSource& source, const BmpRowLayout& layout,
                                 std::string& error) {
    const std::uint64_t end = layout.pixelOffset + layout.stride * std::uint64_t(layout.height);
    std::vector<std::uint8_t> buffer(kScanBytes);
    for (std::uint64_t offset = layout.pixelOffset; offset < end;) {
        const std::size_t wanted = std::size_t(std::min<std::uint64_t>(kScanBytes, end - offset));
        const std::optional<std::size_t> got =
            source.readAt(offset, std::span(buffer).first(wanted), error);
        if (!got || *got < wanted) {
            error = got ? "the image data is truncated" : error;
            return std::nullopt;
        }
        // Pieces are a multiple of four bytes long, so a pixel's alpha is every fourth byte.
        for (std::size_t at = 3; at < wanted; at += 4) {
            if (buffer[at] != 0) {
                return false;
            }
        }
        offset += wanted;
    }
    return true;
}

class BmpRows final : public ImageRows {
  public:
    BmpRows(ImageByteSource& source, const BmpRowLayout& layout, bool opaque)
        : source_(source),
          layout_(layout),
          opaque_(opaque),
          stored_((std::size_t(layout.width) * layout.bitsPerPixel + 7) / 8) {}

    int width() const override { return layout_.width; }
    int height() const override { return layout_.height; }
    AlphaInfo alphaInfo() const override {
        return layout_.alpha ? AlphaInfo::Last : AlphaInfo::None;
    }

    int read(std::uint8_t** rows, int count, std::string& error) override {
        count = std::min(count, layout_.height - next_);
        for (int i = 0; i < count; ++i, ++next_) {
            const int stored = layout_.topDown ? next_ : layout_.height - 1 - next_;
            const std::optional<std::size_t> got = source_.readAt(
                layout_.pixelOffset + layout_.stride * std::uint64_t(stored), stored_, error);
            if (!got || *got < stored_.size()) {
                error = got ? "the image data is truncated" : error;
                return 0;
            }
            unpackBmpRow(layout_, stored_.data(), rows[i], opaque_);
        }
        return count;
    }

  private:
    ImageByteSource& source_;
    const BmpRowLayout layout_;
    const bool opaque_;
    std::vector<std::uint8_t> stored_;
    int next_ = 0;
};

}  // namespace

std::unique_ptr<ImageRows> bmpRows(ImageByteSource& source, std::string& error) {
    std::vector<std::uint8_t> head(std::min<std::uint64_t>(kBmpHeadersMaxSize, source.size()));
    const std::optional<std::size_t> got = source.readAt(0, head, error);
    if (!got) {
        return nullptr;
    }
    head.resize(*got);
    const std::optional<BmpHeader> header = checkedBmpHeader(head, source.size(), error);
    if (!header) {
        return nullptr;
    }
    const std::optional<BmpRowLayout> layout = bmpRowLayout(head, *header);
    if (!layout) {
        return nullptr;  // the whole-picture road reads the file and words any failure
    }
    if (!plausibleBmpData(*header, source.size(), error)) {
        return nullptr;
    }
    std::optional<bool> opaque = false;
    if (layout->zeroAlphaMeansOpaque) {
        opaque = alphaAllZero(source, *layout, error);
    }
    if (!opaque) {
        return nullptr;
    }
    return std::make_unique<BmpRows>(source, *layout, *opaque);
}

}  // namespace platform::sim::media
