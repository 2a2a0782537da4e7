// Icons of items: custom icons through the file system's attributes, stock pictures otherwise.

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/fs.h"
#include "platform/image.h"
#include "platform/path.h"
#include "platform/sandbox.h"
#include "platform/sim/fs/posix.h"
#include "platform/workspace.h"

namespace platform {
namespace {

constexpr int kIconSide = 32;

using Colour = std::array<std::uint8_t, 4>;  // RGBA

constexpr Colour kBundleColour{128, 128, 140, 255};
constexpr Colour kFolderColour{80, 160, 230, 255};
constexpr Colour kFileColour{245, 245, 245, 255};

Data stockPicture(const Colour& colour) {
    auto bitmap = makeBitmap(kIconSide, kIconSide, AlphaInfo::Last);
    if (!bitmap) {
        return {};
    }
    for (int y = 0; y < bitmap->height; ++y) {
        auto* row = bitmap->row(y);
        for (int x = 0; x < bitmap->width; ++x) {
            std::copy(colour.begin(), colour.end(), row + static_cast<std::size_t>(x) * 4);
        }
    }
    return encodeImage(*bitmap, ImageFormat::PNG).value_or(Data{});
}

// The three stock pictures never change: each is encoded once (menus ask for dozens at a time).
Data stockIcon(const std::string& path, bool folder) {
    // Only a folder with an extension can be a bundle: the look at its extension spares most
    // folders a second stat.
    if (folder && !path::extension(path).empty() && fs::isBundle(path)) {
        static const Data bundle = stockPicture(kBundleColour);
        return bundle;
    }
    if (folder) {
        static const Data folderIcon = stockPicture(kFolderColour);
        return folderIcon;
    }
    static const Data file = stockPicture(kFileColour);
    return file;
}

std::optional<Data> asPNG(const Data& image) {
    if (detectImageFormat(image) == ImageFormat::PNG) {
        return image;
    }
    auto bitmap = decodeImage(image);
    return bitmap ? encodeImage(*bitmap, ImageFormat::PNG) : std::nullopt;
}

}  // namespace

Data Workspace::iconForFile(const std::string& path) const {
    // One stat tells a missing item (no custom icon can be read from it) and a folder apart.
    const auto item = sim::fs::isUsablePath(path) ? sim::fs::statItem(path, sim::fs::Follow::Links)
                                                  : std::nullopt;
    if (!item) {
        return stockIcon(path, false);
    }
    // The system draws icons of every item, also for a sandboxed program.
    std::optional<Data> custom;
    {
        const SandboxExemption iconsAreTheSystems;
        custom = fs::customIcon(path);
    }
    if (custom) {
        if (auto png = asPNG(*custom)) {
            return *png;
        }
    }
    return stockIcon(path, S_ISDIR(item->mode));
}

bool Workspace::setIcon(const std::optional<Data>& image, const std::string& path) {
    const auto status = image ? fs::setCustomIcon(path, *image) : fs::removeCustomIcon(path);
    return status.ok();
}

}  // namespace platform
