/*
 * Adapts the platform's file reader and staged file to the byte source and sink that the image
 * encoders read from and write to. The file size is read once, when the file is opened, and is
 * answered from memory after that. Each sink reports a failed write by returning false rather than
 * throwing.
 */
#include "app/image_file_io.h"

#include <new>
#include <utility>

namespace menuvia {

std::optional<FileImageSource> FileImageSource::open(const std::string& path, std::string& why) {
    auto reader = platform::fs::FileReader::open(path);
    if (!reader) {
        why = reader.error().localizedDescription();
        return std::nullopt;
    }
    const auto size = reader->size();
    if (!size) {
        why = size.error().localizedDescription();
        return std::nullopt;
    }
    return FileImageSource(std::move(*reader), *size);
}

std::optional<std::size_t> FileImageSource::readAt(std::uint64_t offset,
                                                   std::span<std::uint8_t> buffer,
                                                   std::string& error) {
    auto read = reader_.readAt(offset, buffer.data(), buffer.size());
    if (!read) {
        error = read.error().localizedDescription();
        return std::nullopt;
    }
    return *read;
}

bool StagedImageSink::write(std::span<const std::uint8_t> bytes) {
    // Short-circuit: after the first failure the file is not written again, every later call
    // returns false, and failed() reports it.
    failed_ = failed_ || !file_.write(bytes);
    return !failed_;
}

bool MemoryImageSink::write(std::span<const std::uint8_t> bytes) {
    try {
        bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

}  // namespace menuvia
