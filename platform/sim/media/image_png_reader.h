#pragma once

// libpng set up to read a PNG from bytes in memory or from a source, as 8-bit RGB or RGBA rows
// whatever the file stores.
//
// libpng reports errors by longjmp. Every function here that calls into libpng sets its jump
// point itself and keeps no object with a destructor in its own frame, so a jump never skips a
// destructor; the objects it fills live in the caller and are reached through pointers. Each
// returns false after an error, whose words are then in the reader's state.message.

#include <png.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/sim/media/image_codecs.h"

namespace platform::sim::media {

struct ReadState {
    Bytes data;
    std::size_t offset = 0;
    char message[256] = {};
    // Where the data is read from a source instead: a buffer of it, and where the next one starts.
    ImageByteSource* source = nullptr;
    std::uint64_t sourceOffset = 0;
    std::vector<std::uint8_t> buffer;
    std::string readError;
};

class PngReader {
  public:
    explicit PngReader(Bytes data) {
        state.data = data;
        create();
    }
    explicit PngReader(ImageByteSource& source) {
        state.source = &source;
        create();
    }
    ~PngReader();
    PngReader(const PngReader&) = delete;
    PngReader& operator=(const PngReader&) = delete;

    ReadState state;
    png_structp png = nullptr;
    png_infop info = nullptr;

  private:
    void create();
};

// Reads the file's header and asks for 8-bit RGB or RGBA rows, interlaced ones put together.
bool readPngHeader(PngReader* reader);

// The rows the reader gives: RGB, or straight RGBA.
struct PngRowLayout {
    int width = 0;
    int height = 0;
    bool alpha = false;
    bool interlaced = false;
    std::size_t rowBytes() const { return std::size_t(width) * (alpha ? 4 : 3); }
};

// readPngHeader, and the layout of the rows that follow; nothing with the reason when the header
// cannot be read or the rows are not of that layout.
std::optional<PngRowLayout> openPngRows(PngReader* reader, std::string& error);
// Every row of the picture, then the end of the file.
bool readPngImage(PngReader* reader, png_bytepp rows);
// png_read_rows for count rows; a null row pointer reads the row without keeping it.
bool readPngRows(PngReader* reader, png_bytepp rows, png_uint_32 count);
// The chunks after the image data.
bool finishPngReading(PngReader* reader);

// The rows of an interlaced PNG of the layout, a band of at most bandBytes at a time (a single
// row when one is larger).
std::unique_ptr<ImageRows> interlacedPngRows(ImageByteSource& source, const PngRowLayout& layout,
                                             std::size_t bandBytes);

}  // namespace platform::sim::media
