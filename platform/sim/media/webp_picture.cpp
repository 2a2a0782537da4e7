/*
 * Wraps libwebp's picture, memory writer and encoder behind types whose libwebp structs stay in
 * this file. A Picture is initialized, given its width and height, pointed at a MemoryWriter,
 * filled by one of the imports, then passed with a Config to encode. The encoded bytes collect in
 * the writer and are read through bytes(). After a failed step, errorCode tells why.
 */
#include "platform/sim/media/webp_native.h"

namespace platform::webp {

// Keeps the public size limit equal to the one libwebp enforces, so a size that passes our check
// also passes libwebp's.
static_assert(kMaxDimension == WEBP_MAX_DIMENSION);

// Value-initialized, so the writer starts zeroed until the constructor initializes it.
struct MemoryWriter::State {
    WebPMemoryWriter writer{};
};

struct Picture::State {
    WebPPicture picture{};
};

// Initializing here makes bytes() on a fresh writer an empty span.
MemoryWriter::MemoryWriter() : state_(std::make_unique<State>()) {
    WebPMemoryWriterInit(&state_->writer);
}

MemoryWriter::~MemoryWriter() {
    WebPMemoryWriterClear(&state_->writer);
}

void MemoryWriter::init() {
    WebPMemoryWriterInit(&state_->writer);
}

// Points into the writer's own buffer, so it is valid only until the next write, clear, init or
// destruction.
std::span<const std::uint8_t> MemoryWriter::bytes() const {
    return {state_->writer.mem, state_->writer.size};
}

void MemoryWriter::clear() {
    WebPMemoryWriterClear(&state_->writer);
}

Picture::Picture() : state_(std::make_unique<State>()) {}

Picture::~Picture() {
    WebPPictureFree(&state_->picture);
}

// Returns false when libwebp rejects the initialization; the picture must not be used then.
bool Picture::init() {
    return WebPPictureInit(&state_->picture) != 0;
}

void Picture::setWidth(int width) {
    state_->picture.width = width;
}
void Picture::setHeight(int height) {
    state_->picture.height = height;
}
int Picture::width() const {
    return state_->picture.width;
}
int Picture::height() const {
    return state_->picture.height;
}

void Picture::setColorspace(Colorspace colorspace) {
    // Any value other than YUV420A becomes plain YUV420.
    state_->picture.colorspace = colorspace == Colorspace::YUV420A ? WEBP_YUV420A : WEBP_YUV420;
}

Colorspace Picture::colorspace() const {
    return state_->picture.colorspace == WEBP_YUV420A ? Colorspace::YUV420A : Colorspace::YUV420;
}

// The writer must outlive every encode of this picture, since libwebp appends output through this
// pointer.
void Picture::setWriter(MemoryWriter& writer) {
    state_->picture.writer = WebPMemoryWrite;
    state_->picture.custom_ptr = &writer.state_->writer;
}

// Allocates buffers from the width and height, so both must be set first; bytesPerRow is the
// source stride.
bool Picture::importRGB(const std::uint8_t* pixels, int bytesPerRow) {
    return WebPPictureImportRGB(&state_->picture, pixels, bytesPerRow) != 0;
}

bool Picture::importRGBA(const std::uint8_t* pixels, int bytesPerRow) {
    return WebPPictureImportRGBA(&state_->picture, pixels, bytesPerRow) != 0;
}

bool Picture::importBGRA(const std::uint8_t* pixels, int bytesPerRow) {
    return WebPPictureImportBGRA(&state_->picture, pixels, bytesPerRow) != 0;
}

bool Picture::argbToYUVA(Colorspace colorspace) {
    WebPEncCSP native = colorspace == Colorspace::YUV420A ? WEBP_YUV420A : WEBP_YUV420;
    return WebPPictureARGBToYUVA(&state_->picture, native) != 0;
}

// Rewrites the colours of fully transparent areas so they compress better.
void Picture::cleanupTransparentArea() {
    WebPCleanupTransparentArea(&state_->picture);
}

// Reads the code libwebp leaves after a failed call; codes not listed become Other.
EncodeError Picture::errorCode() const {
    switch (state_->picture.error_code) {
        case VP8_ENC_OK:
            return EncodeError::Ok;
        case VP8_ENC_ERROR_OUT_OF_MEMORY:
            return EncodeError::OutOfMemory;
        case VP8_ENC_ERROR_BITSTREAM_OUT_OF_MEMORY:
            return EncodeError::BitstreamOutOfMemory;
        case VP8_ENC_ERROR_NULL_PARAMETER:
            return EncodeError::NullParameter;
        case VP8_ENC_ERROR_INVALID_CONFIGURATION:
            return EncodeError::InvalidConfiguration;
        case VP8_ENC_ERROR_BAD_DIMENSION:
            return EncodeError::BadDimension;
        case VP8_ENC_ERROR_PARTITION0_OVERFLOW:
            return EncodeError::Partition0Overflow;
        case VP8_ENC_ERROR_PARTITION_OVERFLOW:
            return EncodeError::PartitionOverflow;
        case VP8_ENC_ERROR_BAD_WRITE:
            return EncodeError::BadWrite;
        case VP8_ENC_ERROR_FILE_TOO_BIG:
            return EncodeError::FileTooBig;
        case VP8_ENC_ERROR_USER_ABORT:
            return EncodeError::UserAbort;
        default:
            return EncodeError::Other;
    }
}

void Picture::free() {
    WebPPictureFree(&state_->picture);
}

// The config is converted afresh on each call; output goes to the writer given by setWriter.
bool encode(const Config& config, Picture& picture) {
    WebPConfig native = toNative(config);
    return WebPEncode(&native, &picture.state_->picture) != 0;
}

}  // namespace platform::webp
