/*
 * Supplies libtiff with callbacks that read, write and seek a TiffMemoryFile, so a TIFF can be
 * decoded from a byte vector or an ImageByteSource, or encoded into an Encoded buffer, without the
 * file system. openTiff passes the file itself as the client handle, and each callback casts it
 * back and moves its shared position. Reads come from source when it is set, otherwise from output
 * when it is set, otherwise from input. The first error from libtiff or the source is kept in
 * file.error, and warnings are dropped.
 */
#include "platform/sim/media/image_tiff_stream.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <optional>
#include <span>

namespace platform::sim::media {
namespace {

// A single strip or tile may not ask for more than this; headers that claim more are damaged.
constexpr tmsize_t kMaxSingleAllocation = tmsize_t{256} * 1024 * 1024;

TiffMemoryFile& fileOf(thandle_t handle) {
    return *static_cast<TiffMemoryFile*>(handle);
}

std::uint64_t sizeOf(const TiffMemoryFile& file) {
    if (file.source != nullptr) {
        return file.source->size();
    }
    return file.output != nullptr ? file.output->size() : file.input.size();
}

// Reads at the current position through the source. A failed read keeps the source's message
// unless an earlier error is already held, and returns -1, which libtiff treats as a read error.
tmsize_t readFromSource(TiffMemoryFile& file, void* target, tmsize_t count) {
    std::string error;
    const std::optional<std::size_t> got = file.source->readAt(
        file.position, std::span(static_cast<std::uint8_t*>(target), std::size_t(count)), error);
    if (!got) {
        if (file.error.empty()) {
            file.error = error;
        }
        return -1;
    }
    file.position += *got;
    return tmsize_t(*got);
}

const std::uint8_t* bytesOf(const TiffMemoryFile& file) {
    return file.output != nullptr ? file.output->data() : file.input.data();
}

tmsize_t readBytes(thandle_t handle, void* target, tmsize_t count) {
    TiffMemoryFile& file = fileOf(handle);
    std::uint64_t size = sizeOf(file);
    // A read at or past the end gives 0 bytes rather than an error, so libtiff sees the end of the
    // data.
    if (count <= 0 || file.position >= size) {
        return 0;
    }
    if (file.source != nullptr) {
        return readFromSource(file, target, count);
    }
    // Copies at most what is left. With 100 bytes and position 90, a request for 32 copies 10.
    std::uint64_t copied = std::min<std::uint64_t>(std::uint64_t(count), size - file.position);
    std::memcpy(target, bytesOf(file) + file.position, copied);
    file.position += copied;
    return tmsize_t(copied);
}

tmsize_t writeBytes(thandle_t handle, void* source, tmsize_t count) {
    TiffMemoryFile& file = fileOf(handle);
    // Writing needs an output buffer, so a file opened only for reading rejects every write.
    if (file.output == nullptr || count < 0) {
        return -1;
    }
    // A write that reaches past the end grows the buffer first, so the copy below stays inside it.
    std::uint64_t end = file.position + std::uint64_t(count);
    if (end > file.output->size()) {
        file.output->resize(end);
    }
    std::memcpy(file.output->data() + file.position, source, std::size_t(count));
    file.position = end;
    return count;
}

toff_t seekTo(thandle_t handle, toff_t offset, int whence) {
    TiffMemoryFile& file = fileOf(handle);
    // Any whence other than SEEK_CUR and SEEK_END counts from the start.
    std::uint64_t base = whence == SEEK_CUR ? file.position : whence == SEEK_END ? sizeOf(file) : 0;
    std::uint64_t target = base + offset;
    // A file being read may not seek past its end. A file being written may, since the next write
    // extends the buffer.
    if (file.output == nullptr && target > sizeOf(file)) {
        return toff_t(-1);
    }
    file.position = target;
    return target;
}

int closeNothing(thandle_t) {
    return 0;
}
toff_t sizeOfHandle(thandle_t handle) {
    return sizeOf(fileOf(handle));
}
// Reports that nothing is mapped, so libtiff reads through readBytes instead.
int mapNothing(thandle_t, void**, toff_t*) {
    return 0;
}
void unmapNothing(thandle_t, void*, toff_t) {}

// Keeps only the first message, cut to fit the 512-byte buffer with its terminator.
int collectError(TIFF*, void* user, const char*, const char* format, va_list arguments) {
    auto& file = *static_cast<TiffMemoryFile*>(user);
    if (file.error.empty()) {
        char message[512];
        std::vsnprintf(message, sizeof message, format, arguments);
        file.error = message;
    }
    return 1;
}

int ignoreWarning(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

struct OptionsDeleter {
    void operator()(TIFFOpenOptions* options) const { TIFFOpenOptionsFree(options); }
};

}  // namespace

TiffHandle openTiff(TiffMemoryFile& file, const char* mode) {
    std::unique_ptr<TIFFOpenOptions, OptionsDeleter> options(TIFFOpenOptionsAlloc());
    // Headers that ask for a single strip or tile above the limit fail inside libtiff instead of
    // allocating it.
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), kMaxSingleAllocation);
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), collectError, &file);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), ignoreWarning, nullptr);
    // The file is both the client handle and the error handler's user data, so it must outlive the
    // returned handle.
    TiffHandle tiff(TIFFClientOpenExt("memory", mode, &file, readBytes, writeBytes, seekTo,
                                      closeNothing, sizeOfHandle, mapNothing, unmapNothing,
                                      options.get()));
    // Gives a generic reason only when no callback recorded one.
    if (!tiff && file.error.empty()) {
        file.error = "the TIFF data cannot be opened";
    }
    return tiff;
}

}  // namespace platform::sim::media
