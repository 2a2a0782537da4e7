// "convertToWebp", "convertToJPG", "convertToPNG": each selected image is written again in
// another format beside itself, under a free name.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/access/grant_keeper.h"
#include "app/action_dictionary.h"
#include "app/app_delegate.h"
#include "app/image_category.h"
#include "app/util/file_types.h"
#include "app/util/paths.h"
#include "app/webp_converter.h"
#include "platform/fs.h"
#include "platform/image.h"
#include "platform/log.h"
#include "platform/path.h"
#include "platform/types.h"
#include "platform/webp.h"

namespace menuvia {
namespace {

constexpr double kJpegCompressionFactor = 0.7;

struct TargetFormat {
    const char* command;
    const char* extension;
    std::function<std::optional<platform::Data>(const Image&)> encode;
    // The largest side the format can hold; 0 where the platform's image limits are the only
    // ones.
    int maxSide = 0;
};

// The picture in the file, or nothing with the reason in why. Its size is read from the headers
// first, so a picture the target cannot hold is turned away before any pixel memory is taken (a
// few hundred bytes of GIF can declare a canvas of a gigabyte).
std::optional<Image> readSource(const std::string& path, const TargetFormat& target,
                                std::string& why) {
    auto bytes = platform::fs::readFile(path);
    if (!bytes) {
        why = bytes.error().localizedDescription();
        return std::nullopt;
    }
    const auto properties = platform::readImageProperties(*bytes, &why);
    if (!properties) {
        return std::nullopt;
    }
    if (target.maxSide > 0 &&
        (properties->width > target.maxSide || properties->height > target.maxSide)) {
        why = std::string("the image is too large for ") + target.extension + " (" +
              std::to_string(properties->width) + " x " + std::to_string(properties->height) +
              " pixels; at most " + std::to_string(target.maxSide) + " on a side)";
        return std::nullopt;
    }
    return Image::initWithData(*bytes, &why);
}

std::optional<platform::Data> encodeWebP(const Image& image) {
    std::optional<WebpError> error;
    auto data = WebpConverter::convertImageToWebP(image, webpConfigBlock, &error);
    if (error) {
        platform::log::error("convertToWebp: {}", error->localizedDescription);
        return std::nullopt;
    }
    return data;
}

std::optional<platform::Data> encodeBitmap(const Image& image, platform::ImageFormat format,
                                           const platform::EncodeOptions& options) {
    return platform::encodeImage(*image.CGImage(), format, options);
}

// The file written for one image, or nothing when there is none; a line in the log says why.
std::optional<std::string> convertImage(const std::string& path, const TargetFormat& target) {
    std::string why;
    auto image = readSource(path, target, why);
    if (!image) {
        platform::log::warning("{}: skipped \"{}\": {}", target.command, path, why);
        return std::nullopt;
    }
    auto data = target.encode(*image);
    image.reset();
    if (!data) {
        platform::log::warning("{}: \"{}\" could not be encoded", target.command, path);
        return std::nullopt;
    }
    const auto output = uniquePathForPath(platform::path::appendingExtension(
        platform::path::deletingExtension(path), target.extension));
    // CreateOnly: a file that appeared under the chosen name meanwhile is never replaced.
    if (auto written = platform::fs::writeFile(output, *data, platform::fs::WriteMode::CreateOnly);
        !written) {
        platform::log::warning("{}: {}", target.command, written.error().localizedDescription());
        return std::nullopt;
    }
    return output;
}

bool isImagePath(const std::string& path) {
    return !path.empty() && fileConformsToType(path, platform::types::kImage);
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
    std::size_t written = 0;
    delegate.sharedGrantKeeper->accessFilePath(selected->front(), true, [&] {
        for (const auto& path : *selected) {
            if (isImagePath(path) && convertImage(path, target)) {
                ++written;
            }
        }
        if (written == selected->size()) {
            delegate.playSuccessSound();
        } else {
            delegate.playFailureSound();
        }
    });
}

}  // namespace

void AppDelegate::convertToWebp(const ActionDictionary& action) {
    convertSelection(*this, action,
                     {"convertToWebp", "webp", encodeWebP, platform::webp::kMaxDimension});
}

void AppDelegate::convertToJPG(const ActionDictionary& action) {
    convertSelection(*this, action, {"convertToJPG", "jpg", [](const Image& image) {
                                         return encodeBitmap(
                                             image, platform::ImageFormat::JPEG,
                                             {.compressionFactor = kJpegCompressionFactor});
                                     }});
}

void AppDelegate::convertToPNG(const ActionDictionary& action) {
    convertSelection(*this, action, {"convertToPNG", "png", [](const Image& image) {
                                         return encodeBitmap(image, platform::ImageFormat::PNG, {});
                                     }});
}

}  // namespace menuvia
