// The image codecs and the digest library are linked lazily: a process loads each with its
// first call, and the calls that open them (variadic ones, ones taking floating-point
// arguments) reach the library with every argument intact.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <initializer_list>

#include "platform/digest.h"
#include "platform/image.h"
#include "platform/webp.h"
#include "tests/support/loaded_library.h"

namespace {

constexpr std::initializer_list<const char*> kLazyLibraries = {
    "libpng16.so.16", "libjpeg.so.62", "libtiff.so.6",  "libgif.so.7",
    "libwebp.so.7",   "libstb.so.0",   "libcrypto.so.3"};

using menuvia::testing::loaded;

bool noneLoaded(std::initializer_list<const char*> libraries) {
    for (const char* library : libraries) {
        if (loaded(library)) {
            return false;
        }
    }
    return true;
}

platform::Bitmap threeByTwo() {
    auto bitmap = platform::makeBitmap(3, 2, platform::AlphaInfo::None);
    for (std::size_t i = 0; i < bitmap->pixels.size(); ++i) {
        bitmap->pixels[i] = static_cast<std::uint8_t>(i * 40);
    }
    return *bitmap;
}

bool roundTrips(platform::ImageFormat format) {
    const auto bitmap = threeByTwo();
    const auto encoded = platform::encodeImage(bitmap, format);
    const auto decoded = encoded ? platform::decodeImage(*encoded) : std::nullopt;
    return decoded && decoded->width == 3 && decoded->height == 2 &&
           platform::convertBitmap(*decoded, platform::AlphaInfo::None).pixels == bitmap.pixels;
}

// Each failing step exits with its own code.
[[noreturn]] void startThenUseEachLibrary() {
    if (!noneLoaded(kLazyLibraries)) {
        std::exit(1);
    }
    platform::webp::Config config;
    if (!platform::webp::configInit(config, platform::webp::Preset::Photo, 42.5F) ||
        config.quality != 42.5F || !loaded("libwebp.so.7") ||
        !noneLoaded({"libpng16.so.16", "libjpeg.so.62", "libtiff.so.6", "libgif.so.7",
                     "libstb.so.0", "libcrypto.so.3"})) {
        std::exit(2);
    }
    // The TIFF library brings the JPEG library with it.
    if (!roundTrips(platform::ImageFormat::TIFF) || !loaded("libtiff.so.6") ||
        !noneLoaded({"libpng16.so.16", "libgif.so.7", "libstb.so.0", "libcrypto.so.3"})) {
        std::exit(3);
    }
    if (platform::Digest(platform::DigestAlgorithm::SHA256).finishHex() !=
            "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855" ||
        !loaded("libcrypto.so.3") ||
        !noneLoaded({"libpng16.so.16", "libgif.so.7", "libstb.so.0"})) {
        std::exit(4);
    }
    if (!roundTrips(platform::ImageFormat::PNG) || !loaded("libpng16.so.16") ||
        !noneLoaded({"libgif.so.7", "libstb.so.0"})) {
        std::exit(5);
    }
    std::exit(0);
}

// Run in a freshly executed process, as a program starts.
TEST(LazyLinkTest, EachLibraryIsLoadedWithItsFirstCallAndTakesItsArgumentsIntact) {
#ifndef MENUVIA_LAZY_LINKING
    GTEST_SKIP() << "the libraries are linked as usual on this processor";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(startThenUseEachLibrary(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
