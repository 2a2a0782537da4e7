/*
 * Reads image files with tools and libraries separate from the code under test, so tests judge
 * output by an outside reading. Command-line tools run through toolOutput at fixed /usr/bin paths
 * and keep standard output only on success; dwebp and djpeg output then goes to parseNetpbm, which
 * turns grey, grey-alpha, RGB and RGBA samples into DecodedImage's four bytes per pixel. PNG is
 * read in process through libpng's simplified API, and the remaining helpers return tool verdicts
 * or listings.
 */
#include "tests/app/images/independent_readers.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>

#include "platform/task.h"
#include "tests/support/scratch_folder.h"

namespace menuvia::testing {
namespace {

// When the task does not report success the output is dropped, so callers see a missing tool and a
// rejected file the same way.
std::optional<std::string> toolOutput(const char* tool, const std::vector<std::string>& arguments) {
    platform::TaskOptions options;
    options.captureOutput = true;
    auto result = platform::runTask(tool, arguments, options);
    if (!result.succeeded()) {
        return std::nullopt;
    }
    return std::move(result.standardOutput);
}

// Reads "P5", "P6" or "P7" (with the header fields WIDTH, HEIGHT, DEPTH and MAXVAL) into RGBA.
std::optional<DecodedImage> parseNetpbm(const std::string& bytes) {
    std::istringstream in(bytes);
    std::string magic;
    in >> magic;
    DecodedImage image;
    int depth = 0;
    int maxValue = 0;
    if (magic == "P5" || magic == "P6") {
        in >> image.width >> image.height >> maxValue;
        depth = magic == "P5" ? 1 : 3;
        // Consumes the single whitespace byte that ends the header so the samples start on the
        // next byte.
        in.get();
    } else if (magic == "P7") {
        // P7 headers are keyword lines up to ENDHDR; any other keyword, such as TUPLTYPE, has the
        // rest of its line discarded.
        for (std::string field; in >> field && field != "ENDHDR";) {
            if (field == "WIDTH") {
                in >> image.width;
            } else if (field == "HEIGHT") {
                in >> image.height;
            } else if (field == "DEPTH") {
                in >> depth;
            } else if (field == "MAXVAL") {
                in >> maxValue;
            } else {
                std::getline(in, field);
            }
        }
        in.get();
    }
    // Only 8-bit samples and one to four channels are accepted; an unknown magic leaves maxValue
    // at 0 and is rejected here.
    if (maxValue != 255 || depth < 1 || depth > 4 || image.width <= 0 || image.height <= 0) {
        return std::nullopt;
    }
    const std::size_t pixels = std::size_t(image.width) * std::size_t(image.height);
    const std::string samples{std::istreambuf_iterator<char>(in), {}};
    // The remaining bytes must match the size exactly, so truncated data and trailing bytes both
    // give nullopt.
    if (samples.size() != pixels * std::size_t(depth)) {
        return std::nullopt;
    }
    image.rgba.resize(pixels * 4);
    for (std::size_t i = 0; i < pixels; ++i) {
        const auto* from = reinterpret_cast<const std::uint8_t*>(samples.data()) + i * depth;
        auto* to = image.rgba.data() + i * 4;
        to[0] = from[0];
        to[1] = depth >= 3 ? from[1] : from[0];
        to[2] = depth >= 3 ? from[2] : from[0];
        // Grey fills all three colours; alpha comes from the fourth sample for RGBA, the second
        // for grey-alpha, else 255. A depth-2 pixel (80, 128) becomes (80, 80, 80, 128).
        to[3] = depth == 4 ? from[3] : depth == 2 ? from[1] : 255;
    }
    return image;
}

}  // namespace

bool DecodedImage::hasTransparency() const {
    // Steps over the alpha byte of each pixel only; an empty image reports no transparency.
    for (std::size_t i = 3; i < rgba.size(); i += 4) {
        if (rgba[i] != 255) {
            return true;
        }
    }
    return false;
}

std::optional<DecodedImage> decodeWithDwebp(const std::string& path) {
    auto output = toolOutput("/usr/bin/dwebp", {"-quiet", "-pam", "-o", "-", "--", path});
    return output ? parseNetpbm(*output) : std::nullopt;
}

std::optional<DecodedImage> decodeWithDjpeg(const std::string& path) {
    auto output = toolOutput("/usr/bin/djpeg", {"-pnm", path});
    return output ? parseNetpbm(*output) : std::nullopt;
}

std::optional<DecodedImage> decodeWithLibpng(const std::string& path) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&png, path.c_str()) == 0) {
        return std::nullopt;
    }
    png.format = PNG_FORMAT_RGBA;
    DecodedImage image;
    image.width = int(png.width);
    image.height = int(png.height);
    // With the format set to RGBA, PNG_IMAGE_SIZE is width x height x 4 bytes; the zero row stride
    // below asks for rows packed top to bottom.
    image.rgba.resize(PNG_IMAGE_SIZE(png));
    if (png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr) == 0) {
        png_image_free(&png);
        return std::nullopt;
    }
    return image;
}

std::optional<DecodedImage> decodeIndependently(const std::string& path) {
    // The extension is compared exactly, so .jpeg, upper-case names and every other format give
    // nullopt.
    const auto extension = std::filesystem::path(path).extension().string();
    if (extension == ".webp") {
        return decodeWithDwebp(path);
    }
    if (extension == ".jpg") {
        return decodeWithDjpeg(path);
    }
    if (extension == ".png") {
        return decodeWithLibpng(path);
    }
    return std::nullopt;
}

std::string webpinfoReport(const std::string& path) {
    return toolOutput("/usr/bin/webpinfo", {path}).value_or("");
}

bool pngcheckPasses(const std::string& path) {
    return toolOutput("/usr/bin/pngcheck", {"-q", path}).has_value();
}

std::vector<std::string> icnsEntryTypes(const std::string& path) {
    std::vector<std::string> types;
    const auto listing = toolOutput("/usr/bin/icns2png", {"-l", path});
    if (!listing) {
        return types;
    }
    // Matches lines that begin with whitespace, then a quoted four-character code and a space; a
    // line like "  'abcd' ..." yields abcd and other listing lines are skipped.
    static const std::regex entry(R"(^\s+'(.{4})' )");
    std::istringstream lines(*listing);
    for (std::string line; std::getline(lines, line);) {
        if (std::smatch match; std::regex_search(line, match, entry)) {
            types.push_back(match[1]);
        }
    }
    return types;
}

std::vector<std::uint8_t> cwebpOutput(const std::string& source,
                                      const std::vector<std::string>& arguments) {
    const auto output = scratchPath("reference.webp");
    auto line = arguments;
    // Caller arguments come first, then the quiet flag, the source and the scratch output path.
    line.insert(line.end(), {"-quiet", source, "-o", output.string()});
    if (!toolOutput("/usr/bin/cwebp", line)) {
        return {};
    }
    std::ifstream in(output, std::ios::binary);
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    std::filesystem::remove(output);
    return bytes;
}

}  // namespace menuvia::testing
