/*
 * Turns an icon set folder into icon file entries. readIconset walks the fixed kMembers table in
 * order and skips files the folder lacks. It hands each file it finds to readMember, which decodes
 * the file, checks its exact pixel size, and stores it as ARGB planes or as PNG bytes. The first
 * failure stops the walk and leaves its message in failure. defaultIcnsPath derives the output
 * name beside the set.
 */
#include "platform/sim/tools/iconutil/iconset.h"

#include <fmt/format.h>

#include <filesystem>

#include "platform/fs.h"
#include "platform/image.h"

namespace platform::sim::iconutil {
namespace {

enum class Storage { Png, Argb };

// One possible file of the set: its name, its entry type, the width and height it must have, and
// how it is stored.
struct Member {
    const char* fileName;
    IconType type;
    int pixels;
    Storage storage;
};

// The sizes an icon set holds and where each goes in the icon file; 16 and 32 pixels at single
// resolution use the small ARGB form, every other size is stored as PNG.
constexpr Member kMembers[] = {
    {"icon_16x16.png", {'i', 'c', '0', '4'}, 16, Storage::Argb},
    {"icon_16x16@2x.png", {'i', 'c', '1', '1'}, 32, Storage::Png},
    {"icon_32x32.png", {'i', 'c', '0', '5'}, 32, Storage::Argb},
    {"icon_32x32@2x.png", {'i', 'c', '1', '2'}, 64, Storage::Png},
    {"icon_128x128.png", {'i', 'c', '0', '7'}, 128, Storage::Png},
    {"icon_128x128@2x.png", {'i', 'c', '1', '3'}, 256, Storage::Png},
    {"icon_256x256.png", {'i', 'c', '0', '8'}, 256, Storage::Png},
    {"icon_256x256@2x.png", {'i', 'c', '1', '4'}, 512, Storage::Png},
    {"icon_512x512.png", {'i', 'c', '0', '9'}, 512, Storage::Png},
    {"icon_512x512@2x.png", {'i', 'c', '1', '0'}, 1024, Storage::Png},
};

// PNG files go in as they are; an image in another format is converted.
std::optional<std::vector<std::uint8_t>> pngData(const Data& file, const Bitmap& image,
                                                 std::string& reason) {
    // A file that is already PNG is kept byte for byte, and any other format is re-encoded from
    // the decoded bitmap, with reason filled if that fails.
    if (detectImageFormat(file) == ImageFormat::PNG) {
        return file;
    }
    return encodeImage(image, ImageFormat::PNG, {}, &reason);
}

bool readMember(const std::string& path, const Member& member, IcnsEntry& entry,
                std::string& failure) {
    // A read error's message is passed on as it is, without the member name in front.
    fs::Result<Data> file = fs::readFile(path);
    if (!file) {
        failure = file.error().message;
        return false;
    }
    std::string reason;
    std::optional<Bitmap> image = decodeImage(*file, &reason);
    if (!image) {
        failure = fmt::format("{}: {}", member.fileName, reason);
        return false;
    }
    if (image->width != member.pixels || image->height != member.pixels) {
        failure =
            fmt::format("{}: the image is {} x {} pixels but must be {} x {}", member.fileName,
                        image->width, image->height, member.pixels, member.pixels);
        return false;
    }
    entry.type = member.type;
    // The ARGB form has no failure path, so only PNG members can fail after the size check.
    if (member.storage == Storage::Argb) {
        entry.data = argbIconData(*image);
        return true;
    }
    std::optional<std::vector<std::uint8_t>> png = pngData(*file, *image, reason);
    if (!png) {
        failure = fmt::format("{}: {}", member.fileName, reason);
        return false;
    }
    entry.data = std::move(*png);
    return true;
}

}  // namespace

bool readIconset(const std::string& folder, std::vector<IcnsEntry>& entries, std::string& failure) {
    if (!fs::isDirectory(folder)) {
        failure = fmt::format("{}: no such icon set folder", folder);
        return false;
    }
    for (const Member& member : kMembers) {
        std::string path = (std::filesystem::path(folder) / member.fileName).string();
        // A missing size is skipped without complaint, and only a set with none at all fails.
        if (!fs::exists(path)) {
            continue;
        }
        IcnsEntry entry;
        // entries is appended to and never cleared, so on failure it may still hold the members
        // read before.
        if (!readMember(path, member, entry, failure)) {
            return false;
        }
        entries.push_back(std::move(entry));
    }
    // Because entries is not cleared, a caller that passes a non-empty vector never reaches this
    // check.
    if (entries.empty()) {
        failure = fmt::format("{}: the icon set holds no icon images", folder);
        return false;
    }
    return true;
}

std::string defaultIcnsPath(const std::string& folder) {
    std::filesystem::path set(folder);
    // Drops trailing separators: "icons/App.iconset/" has an empty file name, so its parent
    // "icons/App.iconset" is used. The root check stops the loop at "/".
    while (!set.has_filename() && set.has_parent_path() && set != set.root_path()) {
        set = set.parent_path();
    }
    // "App.iconset" becomes "App.icns", while "App" or "App.set" just gain ".icns"
    // ("App.set.icns").
    if (set.extension() == ".iconset") {
        return set.replace_extension(".icns").string();
    }
    return set.string() + ".icns";
}

}  // namespace platform::sim::iconutil
