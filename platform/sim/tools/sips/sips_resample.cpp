#include "platform/sim/tools/sips/sips_resample.h"

#include <fmt/format.h>

#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

#include "platform/fs.h"
#include "platform/image.h"

namespace platform::sim::sips {
namespace {

ImageFormat outputFormat(const std::string& output, ImageFormat source) {
    ImageFormat named = imageFormatForExtension(std::filesystem::path(output).extension().string());
    if (canEncodeImageFormat(named)) {
        return named;
    }
    return canEncodeImageFormat(source) ? source : ImageFormat::PNG;
}

struct Source {
    Bitmap image;
    ImageFormat format = ImageFormat::Unknown;
};

// The decoded image and the format its file is in. The file's bytes go once decoded, so they do
// not add to the memory the resampling takes.
// A JPEG is decoded at the smallest scale that still holds the wanted size: an icon of a photo
// never needs every pixel of it.
std::optional<Source> readSource(const std::string& path, int minWidth, int minHeight,
                                 std::string& failure) {
    fs::Result<Data> bytes = fs::readFile(path);
    if (!bytes) {
        failure = bytes.error().message;
        return std::nullopt;
    }
    std::string reason;
    std::optional<Bitmap> image = decodeImageAtLeast(*bytes, minWidth, minHeight, &reason);
    if (!image) {
        failure = fmt::format("{} is not an image that can be read: {}", path, reason);
        return std::nullopt;
    }
    return Source{std::move(*image), detectImageFormat(*bytes)};
}

}  // namespace

std::string outputPathFor(const std::string& source, const std::string& out) {
    if (out.empty()) {
        return source;
    }
    if (fs::isDirectory(out)) {
        return (std::filesystem::path(out) / std::filesystem::path(source).filename()).string();
    }
    return out;
}

bool resampleFile(const ResampleJob& job, std::string& failure) {
    std::optional<Source> source = readSource(job.source, job.width, job.height, failure);
    if (!source) {
        return false;
    }
    std::string reason;
    std::optional<Bitmap> resampled =
        shrinkThenResample(source->image, job.width, job.height, &reason);
    std::optional<std::vector<std::uint8_t>> encoded;
    if (resampled) {
        encoded = encodeImage(*resampled, outputFormat(job.output, source->format), {}, &reason);
    }
    if (!encoded) {
        failure = fmt::format("{} cannot be resampled: {}", job.source, reason);
        return false;
    }
    fs::Status written = fs::writeFile(job.output, *encoded);
    if (!written) {
        failure = written.error().message;
        return false;
    }
    return true;
}

}  // namespace platform::sim::sips
