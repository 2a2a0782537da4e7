#include <cstdio>
// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/sim/media/image_codecs.h"
#include "platform/sim/media/image_rows.h"

// libjpeg reports errors through a callback that must not return; ours jumps back to the
// function that called into the library. Those functions keep no object with a destructor in
// their own frame, so no destructor is skipped.

namespace platform::sim::media {
namespace {

// Progressive files keep every coefficient of the image in memory while decoding; beyond this
// the decoder stops with an error instead of taking more.
constexpr long kMaxDecoderMemory = long{kMaxPictureMemory};

struct ErrorManager {
    jpeg_error_mgr library;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// libjpeg asks for a temporary file when a progressive image needs more memory than it may
// take, and its message then speaks of a backing store; the person reading the error is told
// what it means.
void describeMemoryLimit(j_common_ptr info, char* message) {
    const auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
    std::snprintf(message, JMSG_LENGTH_MAX,
                  "the image is too large to read: %u x %u pixels stored progressively need more "
                  "than the %ld MiB of memory a picture may take",
                  decompress->image_width, decompress->image_height,
                  kMaxDecoderMemory / (1024L * 1024));
}

[[noreturn]] void stop(j_common_ptr info) {
    auto* manager = reinterpret_cast<ErrorManager*>(info->err);
    if (info->is_decompressor && manager->library.msg_code == JERR_NO_BACKING_STORE) {
        describeMemoryLimit(info, manager->message);
    } else {
        manager->library.format_message(info, manager->message);
    }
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

// Compressed data read from a source a buffer at a time. At the end of the data it does what
// libjpeg's memory source does (a warning, which stops decoding as truncated, and an end marker);
// a failed read stops decoding with its reason.
class SourceManager {
  public:
    static constexpr std::size_t kBufferBytes = std::size_t{64} * 1024;

    explicit SourceManager(ImageByteSource& source) : source_(source), buffer_(kBufferBytes) {
        library_.init_source = [](j_decompress_ptr) {};
        library_.fill_input_buffer = fill;
        library_.skip_input_data = skip;
        library_.resync_to_restart = jpeg_resync_to_restart;
        library_.term_source = [](j_decompress_ptr) {};
    }

    void attach(j_decompress_ptr info) {
        info->src = &library_;
        info->client_data = this;
    }

  private:
    static SourceManager* owner(j_decompress_ptr info) {
        return static_cast<SourceManager*>(info->client_data);
    }

    static boolean fill(j_decompress_ptr info) {
        SourceManager* self = owner(info);
        const std::optional<std::size_t> got =
            self->source_.readAt(self->offset_, self->buffer_, self->readError_);
        if (!got) {
            auto* manager = reinterpret_cast<ErrorManager*>(info->err);
            std::snprintf(manager->message, JMSG_LENGTH_MAX, "%s", self->readError_.c_str());
            std::longjmp(manager->jump, 1);
        }
        if (*got == 0) {
            WARNMS(info, JWRN_JPEG_EOF);
            self->buffer_[0] = 0xFF;
            self->buffer_[1] = JPEG_EOI;
            self->library_.next_input_byte = self->buffer_.data();
            self->library_.bytes_in_buffer = 2;
            return TRUE;
        }
        self->offset_ += *got;
        self->library_.next_input_byte = self->buffer_.data();
        self->library_.bytes_in_buffer = *got;
        return TRUE;
    }

    static void skip(j_decompress_ptr info, long count) {
        SourceManager* self = owner(info);
        if (count <= 0) {
            return;
        }
        const auto skipped = std::size_t(count);
        if (skipped <= self->library_.bytes_in_buffer) {
            self->library_.next_input_byte += skipped;
            self->library_.bytes_in_buffer -= skipped;
            return;
        }
        self->offset_ += skipped - self->library_.bytes_in_buffer;
        self->library_.bytes_in_buffer = 0;
    }

    jpeg_source_mgr library_{};
    ImageByteSource& source_;
    std::vector<std::uint8_t> buffer_;
    std::uint64_t offset_ = 0;
    std::string readError_;
};

class JpegReader {
  public:
    explicit JpegReader(Bytes data) : data_(data) {
        installErrorManager(errors, info.err);
        jpeg_create_decompress(&info);
    }
    explicit JpegReader(ImageByteSource& source) : sourceManager_(source) {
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
        if (sourceManager_) {
            sourceManager_->attach(&info);
        } else {
            jpeg_mem_src(&info, data_.data(), static_cast<unsigned long>(data_.size()));
        }
        jpeg_read_header(&info, TRUE);
        return true;
    }

    // scaleEighths: the decoded size in eighths of the stored one (1 to 8), which libjpeg reaches
    // by a smaller inverse DCT instead of decoding every pixel and throwing most away.
    bool start(unsigned scaleEighths) {
        if (setjmp(errors.jump)) {
            return false;
        }
        info.scale_num = scaleEighths;
        info.scale_denom = 8;
        bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
        info.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
        info.mem->max_memory_to_use = kMaxDecoderMemory;
        jpeg_start_decompress(&info);
        return true;
    }

    bool needsConversion() const { return info.out_color_space == JCS_CMYK; }

    // Up to `count` rows as RGB into rows (row pointers to width * 3 bytes each); CMYK rows pass
    // through `scanline`. The caller has set the jump. Returns how many came, 0 when the data
    // ended early.
    JDIMENSION readRgbRows(JSAMPROW* rows, JDIMENSION count, std::uint8_t* scanline) {
        JDIMENSION read = 0;
        while (read < count && info.output_scanline < info.output_height) {
            JSAMPROW target = needsConversion() ? scanline : rows[read];
            if (jpeg_read_scanlines(&info, &target, 1) != 1) {
                return 0;
            }
            if (needsConversion()) {
                convertCmyk(scanline, rows[read]);
            }
            ++read;
        }
        return read;
    }

    // RGB rows are decoded straight into place; CMYK rows pass through `scanline`.
    bool readRows(GrowingRows* rows, std::uint8_t* scanline) {
        if (setjmp(errors.jump)) {
            return false;
        }
        while (info.output_scanline < info.output_height) {
            std::uint8_t* row = rows->nextRow();
            JSAMPROW target = needsConversion() ? scanline : row;
            if (jpeg_read_scanlines(&info, &target, 1) != 1) {
                std::strcpy(errors.message, "the image data is truncated");
                return false;
            }
            if (needsConversion()) {
                convertCmyk(scanline, row);
            }
        }
        jpeg_finish_decompress(&info);
        return true;
    }

    jpeg_decompress_struct info{};
    ErrorManager errors{};

  private:
    // Adobe writes CMYK inverted; other writers store ink amounts as they are.
    void convertCmyk(const std::uint8_t* source, std::uint8_t* rgb) const {
        for (JDIMENSION x = 0; x < info.output_width; ++x, source += 4, rgb += 3) {
            int black = info.saw_Adobe_marker ? source[3] : 255 - source[3];
            for (int c = 0; c < 3; ++c) {
                int ink = info.saw_Adobe_marker ? source[c] : 255 - source[c];
                rgb[c] = static_cast<std::uint8_t>((ink * black + 127) / 255);
            }
        }
    }

    Bytes data_;
    std::optional<SourceManager> sourceManager_;
};

// The compressed data goes straight into the vector that is returned: no second copy of the
// result is ever made. Room for as much as the uncompressed rows is reserved but not touched, so
// the memory in use follows the data written, and the vector never moves (which would hold the
// old and the new copy at once) unless the data outgrows the rows.
class VectorDestination {
  public:
    static constexpr std::size_t kStep = std::size_t{64} * 1024;
    static constexpr std::size_t kLargestReservation = std::size_t{1} << 30;

    void attach(j_compress_ptr info, std::size_t expectedBytes) {
        try {
            bytes_.reserve(std::min(expectedBytes + kStep, kLargestReservation));
        } catch (const std::bad_alloc&) {
            // Growing as the data comes is slower, not wrong.
        }
        library_.init_destination = [](j_compress_ptr compress) { grow(compress); };
        library_.empty_output_buffer = [](j_compress_ptr compress) -> boolean {
            // libjpeg calls this with the whole step filled.
            grow(compress);
            return TRUE;
        };
        library_.term_destination = [](j_compress_ptr compress) {
            auto* self = owner(compress);
            self->bytes_.resize(self->bytes_.size() - compress->dest->free_in_buffer);
        };
        info->dest = &library_;
        info->client_data = this;
    }

    std::vector<std::uint8_t> take() { return std::move(bytes_); }

  private:
    static VectorDestination* owner(j_compress_ptr info) {
        return static_cast<VectorDestination*>(info->client_data);
    }

    // Called from inside libjpeg: a failure is reported through its error handler, which jumps
    // back to the caller, and nothing is thrown across the C library.
    static void grow(j_compress_ptr info) {
        auto* self = owner(info);
        bool grown = true;
        try {
            self->bytes_.resize(self->bytes_.size() + kStep);
        } catch (const std::bad_alloc&) {
            grown = false;
        }
        if (!grown) {
            ERREXIT1(info, JERR_OUT_OF_MEMORY, 0);
        }
        self->library_.next_output_byte = self->bytes_.data() + self->bytes_.size() - kStep;
        self->library_.free_in_buffer = kStep;
    }

    jpeg_destination_mgr library_{};
    std::vector<std::uint8_t> bytes_;
};

// The compressed data handed to a sink a buffer at a time; a write the sink refuses stops the
// encoder through its error handler.
class SinkDestination {
  public:
    static constexpr std::size_t kBufferBytes = std::size_t{256} * 1024;

    explicit SinkDestination(ImageByteSink& sink) : sink_(sink), buffer_(kBufferBytes) {}

    void attach(j_compress_ptr info) {
        library_.init_destination = [](j_compress_ptr compress) { owner(compress)->restart(); };
        library_.empty_output_buffer = [](j_compress_ptr compress) -> boolean {
            // libjpeg calls this with the whole buffer filled.
            SinkDestination* self = owner(compress);
            self->hand(compress, self->buffer_.size());
            self->restart();
            return TRUE;
        };
        library_.term_destination = [](j_compress_ptr compress) {
            SinkDestination* self = owner(compress);
            self->hand(compress, self->buffer_.size() - self->library_.free_in_buffer);
        };
        info->dest = &library_;
        info->client_data = this;
    }

  private:
    static SinkDestination* owner(j_compress_ptr info) {
        return static_cast<SinkDestination*>(info->client_data);
    }

    void restart() {
        library_.next_output_byte = buffer_.data();
        library_.free_in_buffer = buffer_.size();
    }

    void hand(j_compress_ptr info, std::size_t count) {
        if (!sink_.write(std::span<const std::uint8_t>(buffer_.data(), count))) {
            ERREXIT(info, JERR_FILE_WRITE);
        }
    }

    jpeg_destination_mgr library_{};
    ImageByteSink& sink_;
    std::vector<std::uint8_t> buffer_;
};

class JpegWriter {
  public:
    JpegWriter() {
        installErrorManager(errors, info.err);
        jpeg_create_compress(&info);
    }
    ~JpegWriter() { jpeg_destroy_compress(&info); }
    JpegWriter(const JpegWriter&) = delete;
    JpegWriter& operator=(const JpegWriter&) = delete;

    bool write(const Bitmap* rgb, int quality) {
        if (setjmp(errors.jump)) {
            return false;
        }
        begin(JDIMENSION(rgb->width), JDIMENSION(rgb->height), quality);
        while (info.next_scanline < info.image_height) {
            // libjpeg takes writable row pointers but only reads the rows.
            JSAMPROW row = const_cast<JSAMPROW>(rgb->row(int(info.next_scanline)));
            jpeg_write_scanlines(&info, &row, 1);
        }
        jpeg_finish_compress(&info);
        return true;
    }

    // The steps of write() for rows that arrive a few at a time, into the sink when there is
    // one; the caller has set the jump.
    void begin(JDIMENSION width, JDIMENSION height, int quality) {
        if (sinkDestination) {
            sinkDestination->attach(&info);
        } else {
            destination.attach(&info, std::size_t(width) * height * 3);
        }
        info.image_width = width;
        info.image_height = height;
        info.input_components = 3;
        info.in_color_space = JCS_RGB;
        jpeg_set_defaults(&info);
        jpeg_set_quality(&info, quality, TRUE);
        jpeg_start_compress(&info, TRUE);
    }

    jpeg_compress_struct info{};
    ErrorManager errors{};
    VectorDestination destination;
    std::optional<SinkDestination> sinkDestination;
};

// Sequential Huffman-coded data spends at least two bits on every 8 x 8 block (a DC code and an
// AC code), so data shorter than that cannot hold the image its header announces. Progressive
// and arithmetic-coded data have no such floor.
bool dataCanHoldImage(const jpeg_decompress_struct& info, std::size_t dataBytes) {
    if (info.progressive_mode || info.arith_code) {
        return false;
    }
    std::uint64_t blocks = 0;
    for (int c = 0; c < info.num_components; ++c) {
        const jpeg_component_info& component = info.comp_info[c];
        blocks += std::uint64_t(component.width_in_blocks) * component.height_in_blocks;
    }
    return std::uint64_t(dataBytes) * 8 >= blocks * 2;
}

bool readCheckedHeader(JpegReader& reader, std::string& error) {
    if (!reader.readHeader()) {
        error = reader.errors.message;
        return false;
    }
    return checkImageSize(reader.info.image_width, reader.info.image_height, error);
}

// The fewest eighths whose decoded size still holds minWidth x minHeight (libjpeg rounds the
// scaled size up); the full size when even half is too small. Only the halving scales are used:
// they average whole blocks, where the others interpolate and stray further from a decode at
// full size followed by resampling.
unsigned scaleForAtLeast(const jpeg_decompress_struct& info, int minWidth, int minHeight) {
    auto holds = [](JDIMENSION stored, unsigned eighths, int wanted) {
        return (std::uint64_t(stored) * eighths + 7) / 8 >= std::uint64_t(std::max(wanted, 0));
    };
    for (unsigned eighths : {1U, 2U, 4U}) {
        if (holds(info.image_width, eighths, minWidth) &&
            holds(info.image_height, eighths, minHeight)) {
            return eighths;
        }
    }
    return 8;
}

constexpr int kStripRows = 16;

class JpegRows final : public ImageRows {
  public:
    explicit JpegRows(ImageByteSource& source) : reader_(source) {}

    bool open(std::string& error) {
        if (!readCheckedHeader(reader_, error)) {
            return false;
        }
        if (!reader_.start(8)) {
            error = reader_.errors.message;
            return false;
        }
        scanline_.resize(reader_.needsConversion() ? std::size_t(width()) * 4 : 0);
        return true;
    }

    int width() const override { return int(reader_.info.output_width); }
    int height() const override { return int(reader_.info.output_height); }
    AlphaInfo alphaInfo() const override { return AlphaInfo::None; }

    int read(std::uint8_t** rows, int count, std::string& error) override {
        const int got = readRows(rows, count);
        if (got == 0) {
            error = reader_.errors.message[0] != '\0' ? reader_.errors.message
                                                      : "the image data is truncated";
        }
        return got;
    }

  private:
    // libjpeg jumps back here on an error; this frame keeps no object with a destructor.
    int readRows(std::uint8_t** rows, int count) {
        if (setjmp(reader_.errors.jump)) {
            return 0;
        }
        const int got = int(reader_.readRgbRows(rows, JDIMENSION(count), scanline_.data()));
        if (got > 0 && reader_.info.output_scanline == reader_.info.output_height) {
            jpeg_finish_decompress(&reader_.info);
        }
        return got;
    }

    JpegReader reader_;
    std::vector<std::uint8_t> scanline_;
};

// Both the encoder and, through the strips, the decoder may jump; the encoder's jump lands here,
// in a frame that keeps no object with a destructor.
bool encodeStrips(int width, int height, StripsInLayout* strips, JpegWriter* writer, int quality,
                  std::string* error) {
    if (setjmp(writer->errors.jump)) {
        *error = std::string("the image could not be encoded: ") + writer->errors.message;
        return false;
    }
    writer->begin(JDIMENSION(width), JDIMENSION(height), quality);
    while (writer->info.next_scanline < writer->info.image_height) {
        const std::span<std::uint8_t* const> strip = strips->next(*error);
        if (strip.empty()) {
            return false;
        }
        jpeg_write_scanlines(&writer->info, const_cast<JSAMPARRAY>(strip.data()),
                             JDIMENSION(strip.size()));
    }
    jpeg_finish_compress(&writer->info);
    return true;
}

}  // namespace

std::unique_ptr<ImageRows> jpegRows(ImageByteSource& source, std::string& error) {
    auto rows = std::make_unique<JpegRows>(source);
    if (!rows->open(error)) {
        return nullptr;
    }
    return rows;
}

bool encodeJpegRows(ImageRows& rows, int quality, ImageByteSink& sink, std::string& error) {
    StripsInLayout strips(rows, AlphaInfo::None, kStripRows);
    JpegWriter writer;
    writer.sinkDestination.emplace(sink);
    return encodeStrips(rows.width(), rows.height(), &strips, &writer, quality, &error);
}

namespace {

std::optional<ImageProperties> probeWith(JpegReader& reader, std::string& error) {
    if (!readCheckedHeader(reader, error)) {
        return std::nullopt;
    }
    return ImageProperties{ImageFormat::JPEG, int(reader.info.image_width),
                           int(reader.info.image_height), false};
}

}  // namespace

std::optional<ImageProperties> probeJpeg(Bytes data, std::string& error) {
    JpegReader reader(data);
    return probeWith(reader, error);
}

std::optional<ImageProperties> probeJpeg(ImageByteSource& source, std::string& error) {
    JpegReader reader(source);
    return probeWith(reader, error);
}

std::optional<Bitmap> decodeJpeg(Bytes data, std::string& error) {
    // No reduced scale holds the largest image there can be: every pixel is decoded.
    return decodeJpegAtLeast(data, kMaxImageSide, kMaxImageSide, error);
}

std::optional<Bitmap> decodeJpegAtLeast(Bytes data, int minWidth, int minHeight,
                                        std::string& error) {
    JpegReader reader(data);
    if (!readCheckedHeader(reader, error)) {
        return std::nullopt;
    }
    if (!reader.start(scaleForAtLeast(reader.info, minWidth, minHeight))) {
        error = reader.errors.message;
        return std::nullopt;
    }
    Bitmap bitmap;
    bitmap.width = int(reader.info.output_width);
    bitmap.height = int(reader.info.output_height);
    bitmap.alphaInfo = AlphaInfo::None;
    bitmap.bytesPerRow = std::size_t(bitmap.width) * 3;
    GrowingRows rows(bitmap.bytesPerRow);
    if (dataCanHoldImage(reader.info, data.size())) {
        rows.reserveRows(std::size_t(bitmap.height));
    }
    std::vector<std::uint8_t> scanline(reader.needsConversion() ? std::size_t(bitmap.width) * 4
                                                                : 0);
    if (!reader.readRows(&rows, scanline.data())) {
        error = reader.errors.message;
        return std::nullopt;
    }
    bitmap.pixels = rows.take();
    return bitmap;
}

std::optional<Encoded> encodeJpeg(const Bitmap& bitmap, int quality, std::string& error) {
    Bitmap converted;
    const Bitmap& rgb = inLayout(bitmap, AlphaInfo::None, converted);
    JpegWriter writer;
    if (!writer.write(&rgb, quality)) {
        error = writer.errors.message;
        return std::nullopt;
    }
    return writer.destination.take();
}

}  // namespace platform::sim::media
