// "convertToWebp", "convertToJPG", "convertToPNG": each selected image is written again in
// another format beside itself, under a free name.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "app/access/grant_keeper.h"
#include "app/action_dictionary.h"
#include "app/app_delegate.h"
#include "app/image_category.h"
#include "app/image_file_io.h"
#include "app/util/file_types.h"
#include "app/util/paths.h"
#include "app/webp_converter.h"
#include "platform/fs.h"
#include "platform/image.h"
#include "platform/log.h"
#include "platform/path.h"
#include "platform/runloop.h"
#include "platform/types.h"
#include "platform/webp.h"

namespace menuvia {
namespace {

constexpr double kJpegCompressionFactor = 0.7;

// The encoded file, and what the encoder found wrong (logged as an error when the result is
// handled).
using EncodeResult = std::pair<std::optional<platform::Data>, std::optional<std::string>>;

struct TargetFormat {
    const char* command;
    const char* extension;
    std::function<EncodeResult(const Image&)> encode;
    // The largest side the format can hold; 0 where the platform's image limits are the only
    // ones.
    int maxSide = 0;
    // Bytes a pixel the conversion holds at once where it needs the whole picture (the decoded
    // picture and the encoder's own copy); 0 where rows are streamed.
    int memoryPerPixel = 0;
    // PNG or JPEG where the file is read and the result written a piece at a time, a strip of
    // rows at a time for the formats that allow it: the same file as through the picture,
    // without holding all of it. Unknown where the target goes through the picture.
    platform::ImageFormat streamed = platform::ImageFormat::Unknown;
};

// Whether the picture the headers describe fits the target, or the reason it does not. The size
// is read from the headers first, so a picture the target cannot hold is turned away before any
// pixel memory is taken (a few hundred bytes of GIF can declare a canvas of a gigabyte).
bool fitsTarget(const platform::ImageProperties& properties, const TargetFormat& target,
                std::string& why) {
    if (target.maxSide > 0 &&
        (properties.width > target.maxSide || properties.height > target.maxSide)) {
        why = std::string("the image is too large for ") + target.extension + " (" +
              std::to_string(properties.width) + " x " + std::to_string(properties.height) +
              " pixels; at most " + std::to_string(target.maxSide) + " on a side)";
        return false;
    }
    const std::int64_t needed =
        std::int64_t{properties.width} * properties.height * target.memoryPerPixel;
    if (needed > platform::kMaxWholePictureConversionMemory) {
        constexpr std::int64_t kMiB = std::int64_t{1024} * 1024;
        why = std::string("the image is too large for ") + target.extension + " (" +
              std::to_string(properties.width) + " x " + std::to_string(properties.height) +
              " pixels need " + std::to_string((needed + kMiB - 1) / kMiB) +
              " MiB of memory; a picture may take at most " +
              std::to_string(platform::kMaxWholePictureConversionMemory / kMiB) + " MiB)";
        return false;
    }
    return true;
}

// The file's bytes when they hold a picture the target can take, or nothing with the reason in
// why.
std::optional<platform::Data> readSourceBytes(const std::string& path, const TargetFormat& target,
                                              std::string& why) {
    auto bytes = platform::fs::readFile(path);
    if (!bytes) {
        why = bytes.error().localizedDescription();
        return std::nullopt;
    }
    const auto properties = platform::readImageProperties(*bytes, &why);
    if (!properties || !fitsTarget(*properties, target, why)) {
        return std::nullopt;
    }
    return std::move(*bytes);
}

EncodeResult encodeWebP(const Image& image) {
    std::optional<WebpError> error;
    auto data = WebpConverter::convertImageToWebP(image, webpConfigBlock, &error);
    if (error) {
        return {std::nullopt, "convertToWebp: " + error->localizedDescription};
    }
    return {std::move(data), std::nullopt};
}

// One image read and encoded, not yet written: the part of a conversion that can run beside the
// others, since it names nothing. A streamed result lies in a staged file under a temporary name
// until it is named.
struct Encoded {
    std::optional<platform::Data> data;
    std::optional<platform::fs::StagedFile> staged;
    std::optional<std::string> skipped;  // why the source could not be read
    std::optional<std::string> encoderError;
};

std::string outputBase(const std::string& path, const TargetFormat& target) {
    return platform::path::appendingExtension(platform::path::deletingExtension(path),
                                              target.extension);
}

// The file read and the result written a piece at a time, into a staged file beside the source.
// Where no file can be staged there (the folder refuses writing), the result is made in memory
// and its write fails later as any write there does, with the same words.
Encoded encodeStreamed(const std::string& path, const TargetFormat& target) {
    Encoded result;
    std::string why;
    auto source = FileImageSource::open(path, why);
    const auto properties = source ? platform::readImageProperties(*source, &why) : std::nullopt;
    if (!properties || !fitsTarget(*properties, target, why)) {
        result.skipped = std::move(why);
        return result;
    }
    const platform::EncodeOptions options{.compressionFactor = kJpegCompressionFactor};
    auto staged = platform::fs::StagedFile::create(outputBase(path, target));
    if (!staged) {
        MemoryImageSink memory;
        if (platform::writeImageFromSource(*source, target.streamed, memory, options, &why)) {
            result.data = memory.take();
        } else {
            result.skipped = std::move(why);
        }
        return result;
    }
    StagedImageSink sink(*staged);
    if (platform::writeImageFromSource(*source, target.streamed, sink, options, &why) ||
        sink.failed()) {
        // A failed write is the staged file's to report when it is put in place.
        result.staged = std::move(*staged);
    } else {
        result.skipped = std::move(why);
    }
    return result;
}

Encoded encodeSource(const std::string& path, const TargetFormat& target) {
    if (target.streamed != platform::ImageFormat::Unknown) {
        return encodeStreamed(path, target);
    }
    Encoded result;
    std::string why;
    auto bytes = readSourceBytes(path, target, why);
    auto image = bytes ? Image::initWithData(*bytes, &why) : std::nullopt;
    bytes.reset();
    if (!image) {
        result.skipped = std::move(why);
        return result;
    }
    std::tie(result.data, result.encoderError) = target.encode(*image);
    return result;
}

// Names and writes one encoded image, logging what went wrong as a conversion one file after the
// other logs it: the file written, or nothing.
std::optional<std::string> writeEncoded(const std::string& path, const TargetFormat& target,
                                        Encoded encoded) {
    if (encoded.skipped) {
        platform::log::warning("{}: skipped \"{}\": {}", target.command, path, *encoded.skipped);
        return std::nullopt;
    }
    if (encoded.encoderError) {
        platform::log::error("{}", *encoded.encoderError);
    }
    if (!encoded.data && !encoded.staged) {
        platform::log::warning("{}: \"{}\" could not be encoded", target.command, path);
        return std::nullopt;
    }
    const auto output = uniquePathForPath(outputBase(path, target));
    // CreateOnly: a file that appeared under the chosen name meanwhile is never replaced.
    constexpr auto kMode = platform::fs::WriteMode::CreateOnly;
    if (auto written = encoded.staged ? encoded.staged->commit(output, kMode)
                                      : platform::fs::writeFile(output, *encoded.data, kMode);
        !written) {
        platform::log::warning("{}: {}", target.command, written.error().localizedDescription());
        return std::nullopt;
    }
    return output;
}

bool isImagePath(const std::string& path) {
    return !path.empty() && fileConformsToType(path, platform::types::kImage);
}

// Converts the selected images. Reading and encoding, the costly part, runs for several at once
// on the processors; naming, writing and logging follow the selection's order, each as soon as
// its image and those before it are done, so the names ("name", "name 2"), the files and the log
// are those of a conversion one file after the other and only the work in flight is held. A
// source that is itself the output of an earlier one in the selection is read again after that
// output is written, as it would have been.
std::size_t convertImages(const std::vector<std::string>& selected, const TargetFormat& target) {
    struct Item {
        bool isImage = false;
        Encoded encoded;
    };
    std::vector<Item> items(selected.size());
    std::size_t written = 0;
    std::set<std::string> outputs;
    platform::dispatchApplyInOrder(
        selected.size(),
        [&](std::size_t index) {
            items[index].isImage = isImagePath(selected[index]);
            if (items[index].isImage) {
                items[index].encoded = encodeSource(selected[index], target);
            }
        },
        [&](std::size_t index) {
            Item item = std::move(items[index]);
            const auto& path = selected[index];
            if (!item.isImage) {
                return;
            }
            if (outputs.contains(path)) {
                item.encoded = encodeSource(path, target);
            }
            if (auto output = writeEncoded(path, target, std::move(item.encoded))) {
                outputs.insert(*output);
                ++written;
            }
        });
    return written;
}

void convertSelection(AppDelegate& delegate, const ActionDictionary& action,
                      const TargetFormat& target) {
    const auto selected = readFileUrlList(action, "SelectedFilesUrl");
    if (!selected || selected->empty()) {
        return;
    }
    if (selected->front().empty()) {
        platform::log::warning("{}: the first selected item is no file", target.command);
        delegate.playFailureSound();
        return;
    }
    delegate.sharedGrantKeeper->accessFilePath(selected->front(), true, [&] {
        if (convertImages(*selected, target) == selected->size()) {
            delegate.playSuccessSound();
        } else {
            delegate.playFailureSound();
        }
    });
}

}  // namespace

void AppDelegate::convertToWebp(const ActionDictionary& action) {
    // The decoded picture (four bytes a pixel at most) and the encoder's copy of it (as much
    // again at most) are held at once.
    constexpr int kWebpMemoryPerPixel = 8;
    convertSelection(
        *this, action,
        {"convertToWebp", "webp", encodeWebP, platform::webp::kMaxDimension, kWebpMemoryPerPixel});
}

void AppDelegate::convertToJPG(const ActionDictionary& action) {
    // Every source is streamed; writeImageFromSource takes the whole-picture road itself where
    // rows cannot be streamed.
    TargetFormat jpeg{"convertToJPG", "jpg", {}};
    jpeg.streamed = platform::ImageFormat::JPEG;
    convertSelection(*this, action, jpeg);
}

void AppDelegate::convertToPNG(const ActionDictionary& action) {
    TargetFormat png{"convertToPNG", "png", {}};
    png.streamed = platform::ImageFormat::PNG;
    convertSelection(*this, action, png);
}

}  // namespace menuvia
