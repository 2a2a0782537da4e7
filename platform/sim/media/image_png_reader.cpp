/*
 * Drives libpng through a PngReader whose ReadState serves as both error pointer and I/O pointer.
 * failRead copies libpng's message into state.message and jumps back to the setjmp of the calling
 * function, while one of two read callbacks feeds bytes from memory or, through a refilled buffer,
 * from the source. openPngRows runs readPngHeader and returns the row layout; then either
 * readPngImage takes the whole picture, or readPngRows is called once per pass and
 * finishPngReading reads the trailing chunks.
 */
#include "platform/sim/media/image_png_reader.h"

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <optional>

namespace platform::sim::media {
namespace {

// Longer messages are cut, and the last byte of the array is never written, so the zero-filled
// ReadState keeps the text terminated.
void failRead(png_structp png, png_const_charp message) {
    auto* state = static_cast<ReadState*>(png_get_error_ptr(png));
    std::strncpy(state->message, message, sizeof state->message - 1);
    png_longjmp(png, 1);
}

void ignoreWarning(png_structp, png_const_charp) {}

// Fails when fewer than length bytes remain, for instance 10 left and 16 wanted, instead of
// handing libpng a short read.
void readFromMemory(png_structp png, png_bytep target, png_size_t length) {
    auto* state = static_cast<ReadState*>(png_get_io_ptr(png));
    if (state->data.size() - state->offset < length) {
        png_error(png, "the image data is truncated");
    }
    std::memcpy(target, state->data.data() + state->offset, length);
    state->offset += length;
}

// Refills the buffer from the source when it is used up, so libpng's many small reads cost no
// system call each.
void readFromSource(png_structp png, png_bytep target, png_size_t length) {
    constexpr std::size_t kBufferBytes = std::size_t{64} * 1024;
    auto* state = static_cast<ReadState*>(png_get_io_ptr(png));
    while (length > 0) {
        // The buffer starts empty with offset 0 equal to size 0, so the first call fills it too; a
        // source that returns less than 64 KiB just leaves a smaller buffer.
        if (state->offset == state->buffer.size()) {
            state->buffer.resize(kBufferBytes);
            const std::optional<std::size_t> got =
                state->source->readAt(state->sourceOffset, state->buffer, state->readError);
            if (!got) {
                png_error(png, state->readError.c_str());
            }
            // Zero bytes while libpng still wants more means the file ends early.
            if (*got == 0) {
                png_error(png, "the image data is truncated");
            }
            state->buffer.resize(*got);
            state->sourceOffset += *got;
            state->offset = 0;
        }
        const std::size_t taken = std::min(length, state->buffer.size() - state->offset);
        std::memcpy(target, state->buffer.data() + state->offset, taken);
        state->offset += taken;
        target += taken;
        length -= taken;
    }
}

}  // namespace

PngReader::~PngReader() {
    png_destroy_read_struct(&png, info == nullptr ? nullptr : &info, nullptr);
}

void PngReader::create() {
    png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, failRead, ignoreWarning);
    // info stays null when either allocation fails, which openPngRows reports as out of memory.
    info = png == nullptr ? nullptr : png_create_info_struct(png);
}

bool readPngHeader(PngReader* reader) {
    if (setjmp(png_jmpbuf(reader->png))) {
        return false;
    }
    png_structp png = reader->png;
    png_set_read_fn(png, &reader->state,
                    reader->state.source != nullptr ? readFromSource : readFromMemory);
    // A header larger than kMaxImageSide on either side fails in png_read_info, before any row
    // memory is asked for.
    png_set_user_limits(png, kMaxImageSide, kMaxImageSide);
    // Every chunk's CRC is still checked, and it covers the compressed image data; the zlib
    // stream's own checksum over the expanded pixels would only catch a writer that compressed
    // the wrong pixels, and costs several percent of the decoding time.
    png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
    png_read_info(png, reader->info);
    // Palettes and grey below 8 bits become 8-bit samples, transparency chunks become alpha,
    // 16-bit samples are scaled to 8 and grey is copied into RGB, leaving 3 or 4 channels.
    png_set_expand(png);
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, reader->info);
    return true;
}

std::optional<PngRowLayout> openPngRows(PngReader* reader, std::string& error) {
    if (reader->info == nullptr) {
        error = "out of memory";
        return std::nullopt;
    }
    if (!readPngHeader(reader)) {
        error = reader->state.message;
        return std::nullopt;
    }
    PngRowLayout layout;
    layout.width = int(png_get_image_width(reader->png, reader->info));
    layout.height = int(png_get_image_height(reader->png, reader->info));
    layout.alpha = png_get_channels(reader->png, reader->info) == 4;
    layout.interlaced = png_get_interlace_type(reader->png, reader->info) != PNG_INTERLACE_NONE;
    // Callers size every row with rowBytes, so any other size is refused; a 100-pixel row with
    // alpha must be 400 bytes.
    if (png_get_rowbytes(reader->png, reader->info) != layout.rowBytes()) {
        error = "the image layout is not supported";
        return std::nullopt;
    }
    return layout;
}

bool readPngImage(PngReader* reader, png_bytepp rows) {
    if (setjmp(png_jmpbuf(reader->png))) {
        return false;
    }
    png_read_image(reader->png, rows);
    png_read_end(reader->png, nullptr);
    return true;
}

bool readPngRows(PngReader* reader, png_bytepp rows, png_uint_32 count) {
    if (setjmp(png_jmpbuf(reader->png))) {
        return false;
    }
    png_read_rows(reader->png, rows, nullptr, count);
    return true;
}

bool finishPngReading(PngReader* reader) {
    if (setjmp(png_jmpbuf(reader->png))) {
        return false;
    }
    png_read_end(reader->png, nullptr);
    return true;
}

}  // namespace platform::sim::media
