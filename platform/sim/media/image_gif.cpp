#include <fmt/format.h>
#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "platform/sim/media/image_byte_io.h"
#include "platform/sim/media/image_codecs.h"
#include "platform/sim/media/image_rows.h"

// The first frame only, drawn where it lies on the logical screen; what the frame leaves
// uncovered is transparent.

namespace platform::sim::media {
namespace {

// The data giflib reads in small pieces, taken from the source a buffer at a time. giflib
// knows no reason for a failed read, so a read that fails reads nothing, as the end of the data
// does.
struct GifSource {
    static constexpr std::size_t kBufferBytes = std::size_t{64} * 1024;

    explicit GifSource(ImageByteSource& from) : source(from) {}

    ImageByteSource& source;
    std::uint64_t sourceOffset = 0;
    std::vector<std::uint8_t> buffer;
    std::size_t offset = 0;  // in the buffer
};

int readFromSource(GifFileType* gif, GifByteType* target, int length) {
    auto& from = *static_cast<GifSource*>(gif->UserData);
    int done = 0;
    while (done < length) {
        if (from.offset == from.buffer.size()) {
            from.buffer.resize(GifSource::kBufferBytes);
            std::string ignored;
            const std::optional<std::size_t> got =
                from.source.readAt(from.sourceOffset, from.buffer, ignored);
            from.buffer.resize(got.value_or(0));
            from.sourceOffset += from.buffer.size();
            from.offset = 0;
            if (from.buffer.empty()) {
                break;
            }
        }
        const std::size_t count =
            std::min(std::size_t(length - done), from.buffer.size() - from.offset);
        std::memcpy(target + done, from.buffer.data() + from.offset, count);
        from.offset += count;
        done += int(count);
    }
    return done;
}

struct GifCloser {
    void operator()(GifFileType* gif) const {
        int ignored = 0;
        DGifCloseFile(gif, &ignored);
    }
};
using GifHandle = std::unique_ptr<GifFileType, GifCloser>;

std::string describe(int code) {
    const char* text = GifErrorString(code);
    return text != nullptr ? text : "the GIF data cannot be read";
}

GifHandle openGif(GifSource& source, std::string& error) {
    int code = 0;
    GifHandle gif(DGifOpen(&source, readFromSource, &code));
    if (!gif) {
        error = describe(code);
    }
    return gif;
}

// Reads records up to the first image descriptor, noting its transparent colour.
bool findFirstFrame(GifFileType* gif, int& transparentIndex, std::string& error) {
    transparentIndex = NO_TRANSPARENT_COLOR;
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    while (DGifGetRecordType(gif, &type) == GIF_OK) {
        if (type == IMAGE_DESC_RECORD_TYPE) {
            if (DGifGetImageDesc(gif) == GIF_OK) {
                return true;
            }
            break;
        }
        if (type == TERMINATE_RECORD_TYPE) {
            error = "the file holds no image";
            return false;
        }
        if (type != EXTENSION_RECORD_TYPE) {
            continue;
        }
        int code = 0;
        GifByteType* block = nullptr;
        if (DGifGetExtension(gif, &code, &block) != GIF_OK) {
            break;
        }
        if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr) {
            GraphicsControlBlock control{};
            if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK) {
                transparentIndex = control.TransparentColor;
            }
        }
        while (block != nullptr) {
            if (DGifGetExtensionNext(gif, &block) != GIF_OK) {
                error = describe(gif->Error);
                return false;
            }
        }
    }
    error = describe(gif->Error);
    return false;
}

// Index rows as they come; interlaced frames arrive in four passes.
std::vector<int> rowOrder(int height, bool interlaced) {
    std::vector<int> order;
    order.reserve(std::size_t(height));
    if (!interlaced) {
        for (int y = 0; y < height; ++y) {
            order.push_back(y);
        }
        return order;
    }
    static constexpr std::array<std::pair<int, int>, 4> passes = {{{0, 8}, {4, 8}, {2, 4}, {1, 2}}};
    for (auto [start, step] : passes) {
        for (int y = start; y < height; y += step) {
            order.push_back(y);
        }
    }
    return order;
}

struct Frame {
    GifImageDesc placement{};
    const ColorMapObject* colours = nullptr;
    int transparentIndex = NO_TRANSPARENT_COLOR;
    std::vector<std::uint8_t> indices;  // rows in the order they were read
};

bool readIndices(GifFileType* gif, Frame& frame, std::string& error) {
    GrowingRows rows(std::size_t(frame.placement.Width));
    for (int y = 0; y < frame.placement.Height; ++y) {
        if (DGifGetLine(gif, rows.nextRow(), frame.placement.Width) != GIF_OK) {
            error = describe(gif->Error);
            return false;
        }
    }
    frame.indices = rows.take();
    return true;
}

// Paints one row of the frame's colour indices onto its row of the canvas.
void paintRow(const Frame& frame, const std::uint8_t* indices, std::uint8_t* canvasRow,
              int canvasWidth, int bytes) {
    for (int x = 0; x < frame.placement.Width && frame.placement.Left + x < canvasWidth; ++x) {
        int index = indices[x];
        if (index == frame.transparentIndex) {
            continue;
        }
        std::uint8_t* pixel = canvasRow + std::size_t(frame.placement.Left + x) * bytes;
        GifColorType colour{0, 0, 0};
        if (index < frame.colours->ColorCount) {
            colour = frame.colours->Colors[index];
        }
        pixel[0] = colour.Red;
        pixel[1] = colour.Green;
        pixel[2] = colour.Blue;
        if (bytes == 4) {
            pixel[3] = 255;
        }
    }
}

void paint(const Frame& frame, Bitmap& canvas) {
    std::vector<int> order = rowOrder(frame.placement.Height, frame.placement.Interlace);
    for (std::size_t read = 0; read < order.size(); ++read) {
        int y = frame.placement.Top + order[read];
        if (y >= canvas.height) {
            continue;
        }
        paintRow(frame, frame.indices.data() + read * std::size_t(frame.placement.Width),
                 canvas.row(y), canvas.width, canvas.bytesPerPixel());
    }
}

// Every pixel of a GIF comes from LZW codes of at least three bits, each standing for at most
// 4096 pixels. A logical screen far beyond what the file's data could ever paint is a few bytes
// asking for a gigabyte of transparent canvas; it is refused before anything is allocated.
// Screens up to 16 megapixels are always accepted, so small pictures on a margin stay readable.
constexpr std::int64_t kAlwaysAcceptedScreenPixels = std::int64_t{1} << 24;
constexpr std::int64_t kMostPixelsPerDataByte = 8 * 4096 / 3;

bool checkScreenAgainstData(const GifFileType& gif, std::size_t dataSize, std::string& error) {
    const std::int64_t pixels = std::int64_t{gif.SWidth} * gif.SHeight;
    if (pixels <= kAlwaysAcceptedScreenPixels ||
        pixels <= static_cast<std::int64_t>(dataSize) * kMostPixelsPerDataByte) {
        return true;
    }
    error = fmt::format(
        "the logical screen ({} x {} pixels) is far larger than {} bytes of data "
        "could paint",
        gif.SWidth, gif.SHeight, dataSize);
    return false;
}

bool coversScreen(const GifImageDesc& placement, const GifFileType& gif) {
    return placement.Left == 0 && placement.Top == 0 && placement.Width >= gif.SWidth &&
           placement.Height >= gif.SHeight;
}

// A GIF open at its first frame, checked as decodeGif checks it; the frame's indices are not
// read yet.
struct OpenGif {
    explicit OpenGif(ImageByteSource& from) : source(from) {}

    GifSource source;
    GifHandle gif;
    Frame frame;
    AlphaInfo alpha = AlphaInfo::None;
};

std::unique_ptr<OpenGif> openFirstFrame(ImageByteSource& source, std::string& error) {
    auto open = std::make_unique<OpenGif>(source);
    open->gif = openGif(open->source, error);
    GifFileType* gif = open->gif.get();
    if (!gif || !checkImageSize(gif->SWidth, gif->SHeight, error) ||
        !checkScreenAgainstData(*gif, source.size(), error)) {
        return nullptr;
    }
    Frame& frame = open->frame;
    if (!findFirstFrame(gif, frame.transparentIndex, error)) {
        return nullptr;
    }
    frame.placement = gif->Image;
    frame.colours = frame.placement.ColorMap != nullptr ? frame.placement.ColorMap : gif->SColorMap;
    if (frame.colours == nullptr) {
        error = "the image has no colour table";
        return nullptr;
    }
    if (!checkImageSize(frame.placement.Width, frame.placement.Height, error) ||
        frame.placement.Left < 0 || frame.placement.Top < 0) {
        return nullptr;
    }
    const bool alpha =
        frame.transparentIndex != NO_TRANSPARENT_COLOR || !coversScreen(frame.placement, *gif);
    open->alpha = alpha ? AlphaInfo::Last : AlphaInfo::None;
    return open;
}

// The canvas a row at a time. A frame stored row by row is read as its rows are needed. An
// interlaced one brings its even rows in its first three passes and its odd rows, in order, in
// the last: the even rows are kept (one byte a pixel, half the frame) and the odd ones read as
// they are needed.
class GifRows final : public ImageRows {
  public:
    explicit GifRows(std::unique_ptr<OpenGif> open)
        : open_(std::move(open)), line_(std::size_t(open_->frame.placement.Width)) {}

    bool start(std::string& error) {
        const Frame& frame = open_->frame;
        if (!frame.placement.Interlace) {
            return true;
        }
        // Kept as they are read, in room reserved untouched, so memory follows the data that
        // arrives and no row is moved.
        const std::vector<int> order = rowOrder(frame.placement.Height, true);
        const std::size_t evenRows = (order.size() + 1) / 2;
        GrowingRows kept(line_.size());
        kept.reserveRows(evenRows);
        positionOf_.resize(order.size());
        for (std::size_t read = 0; read < evenRows; ++read) {
            if (!readLine(error)) {
                return false;
            }
            std::copy(line_.begin(), line_.end(), kept.nextRow());
            positionOf_[std::size_t(order[read])] = read;
        }
        evenRows_ = kept.take();
        return true;
    }

    int width() const override { return open_->gif->SWidth; }
    int height() const override { return open_->gif->SHeight; }
    AlphaInfo alphaInfo() const override { return open_->alpha; }

    int read(std::uint8_t** rows, int count, std::string& error) override {
        int got = 0;
        for (; got < count && next_ < height(); ++got, ++next_) {
            std::memset(rows[got], 0, std::size_t(width()) * bytesPerPixel());
            const std::uint8_t* indices = nullptr;
            if (!indicesOfRow(next_ - open_->frame.placement.Top, indices, error)) {
                return 0;
            }
            if (indices != nullptr) {
                paintRow(open_->frame, indices, rows[got], width(), bytesPerPixel());
            }
        }
        // The frame's rows below the canvas are read as decodeGif reads them, so damage there
        // fails here too.
        while (next_ == height() && linesRead_ < open_->frame.placement.Height) {
            if (!readLine(error)) {
                return 0;
            }
        }
        return got;
    }

  private:
    int bytesPerPixel() const { return open_->alpha == AlphaInfo::None ? 3 : 4; }

    bool readLine(std::string& error) {
        GifFileType* gif = open_->gif.get();
        if (DGifGetLine(gif, line_.data(), open_->frame.placement.Width) != GIF_OK) {
            error = describe(gif->Error);
            return false;
        }
        ++linesRead_;
        return true;
    }

    // The indices of the frame's row, or nullptr where the frame does not reach. Rows are asked
    // for in order, so a row not kept is the next one the data holds.
    bool indicesOfRow(int frameRow, const std::uint8_t*& indices, std::string& error) {
        const Frame& frame = open_->frame;
        if (frameRow < 0 || frameRow >= frame.placement.Height) {
            return true;
        }
        if (frame.placement.Interlace && frameRow % 2 == 0) {
            indices = evenRows_.data() + positionOf_[std::size_t(frameRow)] * line_.size();
            return true;
        }
        if (!readLine(error)) {
            return false;
        }
        indices = line_.data();
        return true;
    }

    std::unique_ptr<OpenGif> open_;
    int next_ = 0;
    int linesRead_ = 0;
    std::vector<std::uint8_t> line_;
    std::vector<std::uint8_t> evenRows_;   // interlaced: the frame's even rows, as read
    std::vector<std::size_t> positionOf_;  // interlaced: where each even row was read
};

}  // namespace

std::unique_ptr<ImageRows> gifRows(ImageByteSource& source, std::string& error) {
    std::unique_ptr<OpenGif> open = openFirstFrame(source, error);
    if (!open) {
        return nullptr;
    }
    auto rows = std::make_unique<GifRows>(std::move(open));
    if (!rows->start(error)) {
        return nullptr;
    }
    return rows;
}

std::optional<ImageProperties> probeGif(Bytes data, std::string& error) {
    SpanSource source(data);
    return probeGif(source, error);
}

std::optional<ImageProperties> probeGif(ImageByteSource& from, std::string& error) {
    GifSource source(from);
    GifHandle gif = openGif(source, error);
    if (!gif || !checkImageSize(gif->SWidth, gif->SHeight, error) ||
        !checkScreenAgainstData(*gif, from.size(), error)) {
        return std::nullopt;
    }
    int transparentIndex = NO_TRANSPARENT_COLOR;
    if (!findFirstFrame(gif.get(), transparentIndex, error)) {
        return std::nullopt;
    }
    bool alpha = transparentIndex != NO_TRANSPARENT_COLOR || !coversScreen(gif->Image, *gif);
    return ImageProperties{ImageFormat::GIF, gif->SWidth, gif->SHeight, alpha};
}

std::optional<Bitmap> decodeGif(Bytes data, std::string& error) {
    SpanSource source(data);
    std::unique_ptr<OpenGif> open = openFirstFrame(source, error);
    if (!open || !readIndices(open->gif.get(), open->frame, error)) {
        return std::nullopt;
    }
    std::optional<Bitmap> canvas = makeBitmap(open->gif->SWidth, open->gif->SHeight, open->alpha);
    paint(open->frame, *canvas);
    return canvas;
}

}  // namespace platform::sim::media
