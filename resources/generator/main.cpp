// Makes the bundle's generated resources: the three sounds and the images of the manifest.
//
//     menuvia_resource_maker <manifest> <output folder>

#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>

#include "resources/generator/icons.h"
#include "resources/generator/sounds.h"

namespace {

// Menu icons are shown at 16 points; 64 pixels keep them sharp on dense screens.
constexpr int kIconPixels = 64;

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: " << argv[0] << " <image manifest> <output folder>\n";
        return 2;
    }
    const std::filesystem::path manifest = argv[1];
    const std::filesystem::path folder = argv[2];
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        std::cerr << "cannot create " << folder << ": " << error.message() << "\n";
        return 1;
    }
    std::string failure;
    if (!menuvia::resources::writeSounds(folder, failure) ||
        !menuvia::resources::writeIcons(manifest, folder, kIconPixels, failure)) {
        std::cerr << failure << "\n";
        return 1;
    }
    return 0;
}
