// system-icon-art: draws the pictures of one of the system's folder icons as an icon set.
//
//   system-icon-art NAME.iconset
//
// The stand-in system has no artwork of its own: each icon is a folder shape in a colour taken
// from the set's name, at 16 and 32 pixels, which iconutil then packs into the icon file.

#include <fmt/format.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/fs.h"
#include "platform/image.h"

namespace {

struct Colour {
    std::uint8_t red;
    std::uint8_t green;
    std::uint8_t blue;
};

// A stable colour per name, so the icons of different folders differ.
Colour colourOf(const std::string& name) {
    std::uint32_t hash = 2166136261u;
    for (const char c : name) {
        hash = (hash ^ static_cast<std::uint8_t>(c)) * 16777619u;
    }
    return {static_cast<std::uint8_t>(64 + (hash & 0x7f)),
            static_cast<std::uint8_t>(64 + ((hash >> 8) & 0x7f)),
            static_cast<std::uint8_t>(128 + ((hash >> 16) & 0x7f))};
}

// A folder: a tab on the upper left, the body below it; the rest transparent.
bool insideFolder(int x, int y, int size) {
    const int tabBottom = size / 4;
    const int bodyTop = tabBottom;
    const int margin = size / 16;
    const bool tab = y >= size / 8 && y < tabBottom && x >= margin && x < size / 2;
    const bool body = y >= bodyTop && y < size - margin && x >= margin && x < size - margin;
    return tab || body;
}

std::optional<platform::Data> drawFolder(int size, Colour colour, std::string& reason) {
    auto bitmap = platform::makeBitmap(size, size, platform::AlphaInfo::Last);
    if (!bitmap) {
        reason = "cannot make a bitmap";
        return std::nullopt;
    }
    for (int y = 0; y < size; ++y) {
        std::uint8_t* row = bitmap->row(y);
        for (int x = 0; x < size; ++x) {
            if (insideFolder(x, y, size)) {
                std::uint8_t* pixel = row + static_cast<std::size_t>(x) * 4;
                pixel[0] = colour.red;
                pixel[1] = colour.green;
                pixel[2] = colour.blue;
                pixel[3] = 255;
            }
        }
    }
    return platform::encodeImage(*bitmap, platform::ImageFormat::PNG, {}, &reason);
}

int drawSet(const std::filesystem::path& set) {
    const Colour colour = colourOf(set.stem().string());
    if (!platform::fs::createDirectory(set.string())) {
        fmt::print(stderr, "system-icon-art: cannot create {}\n", set.string());
        return 1;
    }
    const std::pair<const char*, int> members[] = {{"icon_16x16.png", 16},
                                                   {"icon_16x16@2x.png", 32}};
    for (const auto& [fileName, size] : members) {
        std::string reason;
        const auto png = drawFolder(size, colour, reason);
        if (!png || !platform::fs::writeFile((set / fileName).string(), *png)) {
            fmt::print(stderr, "system-icon-art: cannot write {}: {}\n", fileName, reason);
            return 1;
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        fmt::print(stderr, "usage: system-icon-art NAME.iconset\n");
        return 2;
    }
    return drawSet(argv[1]);
}
