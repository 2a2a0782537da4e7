#include <fmt/format.h>
#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "platform/sim/media/image_codecs.h"
#include "platform/sim/media/image_rows.h"

// The first frame only, drawn where it lies on the logical screen; what the frame leaves
// uncovered is transparent.

namespace platform::sim::media {
namespace {

struct GifSource {
    Bytes data;
    std::size_t offset = 0;
};

int readFromMemory(GifFileType* gif, GifByteType* target, int length) {
    auto* source = static_cast<GifSource*>(gif->UserData);
    std::size_t count =
        std::min(std::size_t(std::max(length, 0)), source->data.size() - source->offset);
    std::memcpy(target, source->data.data() + source->offset, count);
    source->offset += count;
    return int(count);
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
    GifHandle gif(DGifOpen(&source, readFromMemory, &code));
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

void paint(const Frame& frame, Bitmap& canvas) {
    std::vector<int> order = rowOrder(frame.placement.Height, frame.placement.Interlace);
    int bytes = canvas.bytesPerPixel();
    for (std::size_t read = 0; read < order.size(); ++read) {
        int y = frame.placement.Top + order[read];
        if (y >= canvas.height) {
            continue;
        }
        const std::uint8_t* indices =
            frame.indices.data() + read * std::size_t(frame.placement.Width);
        for (int x = 0; x < frame.placement.Width && frame.placement.Left + x < canvas.width; ++x) {
            int index = indices[x];
            if (index == frame.transparentIndex) {
                continue;
            }
            std::uint8_t* pixel = canvas.row(y) + std::size_t(frame.placement.Left + x) * bytes;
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

}  // namespace

std::optional<ImageProperties> probeGif(Bytes data, std::string& error) {
    GifSource source{data};
    GifHandle gif = openGif(source, error);
    if (!gif || !checkImageSize(gif->SWidth, gif->SHeight, error) ||
        !checkScreenAgainstData(*gif, data.size(), error)) {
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
    GifSource source{data};
    GifHandle gif = openGif(source, error);
    if (!gif || !checkImageSize(gif->SWidth, gif->SHeight, error) ||
        !checkScreenAgainstData(*gif, data.size(), error)) {
        return std::nullopt;
    }
    Frame frame;
    if (!findFirstFrame(gif.get(), frame.transparentIndex, error)) {
        return std::nullopt;
    }
    frame.placement = gif->Image;
    frame.colours = frame.placement.ColorMap != nullptr ? frame.placement.ColorMap : gif->SColorMap;
    if (frame.colours == nullptr) {
        error = "the image has no colour table";
        return std::nullopt;
    }
    if (!checkImageSize(frame.placement.Width, frame.placement.Height, error) ||
        frame.placement.Left < 0 || frame.placement.Top < 0 ||
        !readIndices(gif.get(), frame, error)) {
        return std::nullopt;
    }
    bool alpha =
        frame.transparentIndex != NO_TRANSPARENT_COLOR || !coversScreen(frame.placement, *gif);
    std::optional<Bitmap> canvas =
        makeBitmap(gif->SWidth, gif->SHeight, alpha ? AlphaInfo::Last : AlphaInfo::None);
    paint(frame, *canvas);
    return canvas;
}

}  // namespace platform::sim::media
