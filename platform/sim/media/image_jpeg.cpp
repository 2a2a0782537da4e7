#include <cstdio>
// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include <csetjmp>
#include <cstdlib>
#include <cstring>

#include "platform/sim/media/image_codecs.h"
#include "platform/sim/media/image_rows.h"

// libjpeg reports errors through a callback that must not return; ours jumps back to the
// function that called into the library. Those functions keep no object with a destructor in
// their own frame, so no destructor is skipped.

namespace platform::sim::media {
namespace {

// Progressive files keep every coefficient of the image in memory while decoding; beyond this
// the decoder stops with an error instead of taking more.
constexpr long kMaxDecoderMemory = 512L * 1024 * 1024;

struct ErrorManager {
    jpeg_error_mgr library;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void stop(j_common_ptr info) {
    auto* manager = reinterpret_cast<ErrorManager*>(info->err);
    manager->library.format_message(info, manager->message);
    std::longjmp(manager->jump, 1);
}

// Compressed data that ends early (at the end of the file or at the next marker) makes libjpeg
// warn and pad the rest of the image with grey. That is a damaged file, and padding a huge
// announced image would take all its memory, so decoding stops there.
void noteMessage(j_common_ptr info, int level) {
    auto* manager = reinterpret_cast<ErrorManager*>(info->err);
    int code = manager->library.msg_code;
    if (level < 0 && (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER)) {
        std::strcpy(manager->message, "the image data is truncated");
        std::longjmp(manager->jump, 1);
    }
}

void keepQuiet(j_common_ptr) {}

void installErrorManager(ErrorManager& manager, jpeg_error_mgr*& slot) {
    slot = jpeg_std_error(&manager.library);
    manager.library.error_exit = stop;
    manager.library.emit_message = noteMessage;
    manager.library.output_message = keepQuiet;
    manager.message[0] = '\0';
}

class JpegReader {
  public:
    explicit JpegReader(Bytes data) : data_(data) {
        installErrorManager(errors, info.err);
        jpeg_create_decompress(&info);
    }
    ~JpegReader() { jpeg_destroy_decompress(&info); }
    JpegReader(const JpegReader&) = delete;
    JpegReader& operator=(const JpegReader&) = delete;

    bool readHeader() {
        if (setjmp(errors.jump)) {
            return false;
        }
        jpeg_mem_src(&info, data_.data(), static_cast<unsigned long>(data_.size()));
        jpeg_read_header(&info, TRUE);
        return true;
    }

    bool start() {
        if (setjmp(errors.jump)) {
            return false;
        }
        bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
        info.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
        info.mem->max_memory_to_use = kMaxDecoderMemory;
        jpeg_start_decompress(&info);
        return true;
    }

    bool readRows(GrowingRows* rows, std::uint8_t* scanline) {
        if (setjmp(errors.jump)) {
            return false;
        }
        while (info.output_scanline < info.output_height) {
            JSAMPROW target = scanline;
            jpeg_read_scanlines(&info, &target, 1);
            convertRow(scanline, rows->nextRow());
        }
        jpeg_finish_decompress(&info);
        return true;
    }

    jpeg_decompress_struct info{};
    ErrorManager errors{};

  private:
    // Adobe writes CMYK inverted; other writers store ink amounts as they are.
    void convertRow(const std::uint8_t* source, std::uint8_t* rgb) const {
        if (info.out_color_space != JCS_CMYK) {
            std::memcpy(rgb, source, std::size_t(info.output_width) * 3);
            return;
        }
        for (JDIMENSION x = 0; x < info.output_width; ++x, source += 4, rgb += 3) {
            int black = info.saw_Adobe_marker ? source[3] : 255 - source[3];
            for (int c = 0; c < 3; ++c) {
                int ink = info.saw_Adobe_marker ? source[c] : 255 - source[c];
                rgb[c] = static_cast<std::uint8_t>((ink * black + 127) / 255);
            }
        }
    }

    Bytes data_;
};

class JpegWriter {
  public:
    JpegWriter() {
        installErrorManager(errors, info.err);
        jpeg_create_compress(&info);
    }
    ~JpegWriter() {
        jpeg_destroy_compress(&info);
        std::free(buffer);
    }
    JpegWriter(const JpegWriter&) = delete;
    JpegWriter& operator=(const JpegWriter&) = delete;

    bool write(const Bitmap* rgb, int quality, std::uint8_t* scanline) {
        if (setjmp(errors.jump)) {
            return false;
        }
        jpeg_mem_dest(&info, &buffer, &size);
        info.image_width = JDIMENSION(rgb->width);
        info.image_height = JDIMENSION(rgb->height);
        info.input_components = 3;
        info.in_color_space = JCS_RGB;
        jpeg_set_defaults(&info);
        jpeg_set_quality(&info, quality, TRUE);
        jpeg_start_compress(&info, TRUE);
        while (info.next_scanline < info.image_height) {
            std::memcpy(scanline, rgb->row(int(info.next_scanline)), std::size_t(rgb->width) * 3);
            JSAMPROW row = scanline;
            jpeg_write_scanlines(&info, &row, 1);
        }
        jpeg_finish_compress(&info);
        return true;
    }

    jpeg_compress_struct info{};
    ErrorManager errors{};
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
};

bool readCheckedHeader(JpegReader& reader, std::string& error) {
    if (!reader.readHeader()) {
        error = reader.errors.message;
        return false;
    }
    return checkImageSize(reader.info.image_width, reader.info.image_height, error);
}

}  // namespace

std::optional<ImageProperties> probeJpeg(Bytes data, std::string& error) {
    JpegReader reader(data);
    if (!readCheckedHeader(reader, error)) {
        return std::nullopt;
    }
    return ImageProperties{ImageFormat::JPEG, int(reader.info.image_width),
                           int(reader.info.image_height), false};
}

std::optional<Bitmap> decodeJpeg(Bytes data, std::string& error) {
    JpegReader reader(data);
    if (!readCheckedHeader(reader, error)) {
        return std::nullopt;
    }
    if (!reader.start()) {
        error = reader.errors.message;
        return std::nullopt;
    }
    Bitmap bitmap;
    bitmap.width = int(reader.info.output_width);
    bitmap.height = int(reader.info.output_height);
    bitmap.alphaInfo = AlphaInfo::None;
    bitmap.bytesPerRow = std::size_t(bitmap.width) * 3;
    GrowingRows rows(bitmap.bytesPerRow);
    std::vector<std::uint8_t> scanline(std::size_t(bitmap.width) * 4);
    if (!reader.readRows(&rows, scanline.data())) {
        error = reader.errors.message;
        return std::nullopt;
    }
    bitmap.pixels = rows.take();
    return bitmap;
}

std::optional<Encoded> encodeJpeg(const Bitmap& bitmap, int quality, std::string& error) {
    Bitmap rgb = convertBitmap(bitmap, AlphaInfo::None);
    JpegWriter writer;
    std::vector<std::uint8_t> scanline(std::size_t(rgb.width) * 3);
    if (!writer.write(&rgb, quality, scanline.data())) {
        error = writer.errors.message;
        return std::nullopt;
    }
    return Encoded(writer.buffer, writer.buffer + writer.size);
}

}  // namespace platform::sim::media
