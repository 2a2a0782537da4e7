// A reference image tool built straight on stb, for the image benchmark:
//
//   bench_image_reference resize SIDE SOURCE OUTPUT.png   one square icon, as sips -z makes it
//   bench_image_reference topnm SOURCE                    the picture as PPM on standard output
//
// The resize uses the same filter settings as the sips stand-in (sRGB-aware, default filters,
// edges clamped), so the two do the same work.

#include <stb/stb_image.h>
#include <stb/stb_image_resize.h>
#include <stb/stb_image_write.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

namespace {

struct StbImage {
    int width = 0;
    int height = 0;
    int channels = 0;
    std::unique_ptr<unsigned char, void (*)(void*)> pixels{nullptr, stbi_image_free};
};

StbImage load(const char* path, int wantedChannels) {
    StbImage image;
    image.pixels.reset(
        stbi_load(path, &image.width, &image.height, &image.channels, wantedChannels));
    if (wantedChannels != 0) {
        image.channels = wantedChannels;
    }
    return image;
}

int resize(int side, const char* source, const char* output) {
    const StbImage image = load(source, 0);
    if (!image.pixels || side <= 0) {
        std::fprintf(stderr, "cannot read %s\n", source);
        return 1;
    }
    std::vector<unsigned char> icon(std::size_t(side) * std::size_t(side) *
                                    std::size_t(image.channels));
    const int alphaChannel = image.channels == 4 ? 3 : image.channels == 2 ? 1 : -1;
    if (stbir_resize(image.pixels.get(), image.width, image.height, 0, icon.data(), side, side, 0,
                     STBIR_TYPE_UINT8, image.channels, alphaChannel, 0, STBIR_EDGE_CLAMP,
                     STBIR_EDGE_CLAMP, STBIR_FILTER_DEFAULT, STBIR_FILTER_DEFAULT,
                     STBIR_COLORSPACE_SRGB, nullptr) == 0) {
        return 1;
    }
    return stbi_write_png(output, side, side, image.channels, icon.data(), side * image.channels) !=
                   0
               ? 0
               : 1;
}

int toPnm(const char* source) {
    const StbImage image = load(source, 3);
    if (!image.pixels) {
        std::fprintf(stderr, "cannot read %s\n", source);
        return 1;
    }
    std::printf("P6\n%d %d\n255\n", image.width, image.height);
    const std::size_t size = std::size_t(image.width) * std::size_t(image.height) * 3;
    return std::fwrite(image.pixels.get(), 1, size, stdout) == size ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string_view mode = argc > 1 ? argv[1] : "";
    if (mode == "resize" && argc == 5) {
        return resize(std::atoi(argv[2]), argv[3], argv[4]);
    }
    if (mode == "topnm" && argc == 3) {
        return toPnm(argv[2]);
    }
    std::fprintf(stderr, "usage: %s resize SIDE SOURCE OUTPUT | topnm SOURCE\n", argv[0]);
    return 2;
}
