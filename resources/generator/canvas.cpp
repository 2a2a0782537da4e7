/*
 * Draws shapes given as inside-tests onto a square grid of premultiplied RGBA pixels and writes
 * the grid as an 8-bit RGBA PNG through libpng. fill tests each pixel at several sample points and
 * blends the colour over what is already there by the covered share, so a shape filled later
 * paints over earlier ones. writePng converts back to straight alpha before handing rows to
 * libpng. The shape builders return closures over their parameters in the 0..1 space, and unite
 * joins two of them.
 */
#include "resources/generator/canvas.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>

namespace menuvia::resources {
namespace {

// Each pixel is tested at 4 x 4 = 16 points, so coverage moves in steps of 1/16.
constexpr int kSamplesPerAxis = 4;

// Clamps to 0..1 before scaling and rounds to nearest: 0.5 gives lround(127.5) = 128.
std::uint8_t toByte(double value) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0, 1.0) * 255));
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

// Every pixel starts as four zeros, a fully transparent canvas.
Canvas::Canvas(int size) : size_(size), pixels_(static_cast<std::size_t>(size * size)) {}

void Canvas::fill(const Shape& shape, const Colour& colour) {
    // One sample cell's width in shape coordinates: for size 32 it is 1/128, and sample centres
    // sit at (k + 0.5) * step, so column 0's first sample is at 0.5/128.
    const double step = 1.0 / (size_ * kSamplesPerAxis);
    for (int row = 0; row < size_; ++row) {
        for (int column = 0; column < size_; ++column) {
            int inside = 0;
            for (int sy = 0; sy < kSamplesPerAxis; ++sy) {
                for (int sx = 0; sx < kSamplesPerAxis; ++sx) {
                    const double x = (column * kSamplesPerAxis + sx + 0.5) * step;
                    const double y = (row * kSamplesPerAxis + sy + 0.5) * step;
                    inside += shape(x, y) ? 1 : 0;
                }
            }
            // Covered fraction times the colour's alpha: 12 of 16 samples inside with alpha 0.95
            // gives 0.7125.
            const double coverage =
                colour.alpha * inside / static_cast<double>(kSamplesPerAxis * kSamplesPerAxis);
            auto& pixel = pixels_[static_cast<std::size_t>(row * size_ + column)];
            // Source-over on premultiplied values: the colour adds colour * coverage and the old
            // pixel keeps the rest; over an empty pixel, red 1 at coverage 0.75 leaves red 0.75
            // and alpha 0.75.
            const double keep = 1 - coverage;
            pixel[0] = colour.red * coverage + pixel[0] * keep;
            pixel[1] = colour.green * coverage + pixel[1] * keep;
            pixel[2] = colour.blue * coverage + pixel[2] * keep;
            pixel[3] = coverage + pixel[3] * keep;
        }
    }
}

bool Canvas::writePng(const std::filesystem::path& path, std::string& failure) const {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file) {
        failure = "cannot create " + path.string();
        return false;
    }
    // The rows are made before the encoder's error jump point, which must not skip destructors.
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(size_ * size_ * 4));
    for (std::size_t i = 0; i < pixels_.size(); ++i) {
        const auto& pixel = pixels_[i];
        // PNG holds straight alpha, so each channel is divided by alpha (0.75 / 0.75 writes 255);
        // a fully transparent pixel writes black.
        const double alpha = pixel[3];
        for (int channel = 0; channel < 3; ++channel) {
            rows[i * 4 + static_cast<std::size_t>(channel)] =
                toByte(alpha > 0 ? pixel[static_cast<std::size_t>(channel)] / alpha : 0);
        }
        rows[i * 4 + 3] = toByte(alpha);
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png == nullptr ? nullptr : png_create_info_struct(png);
    // libpng reports an encoding error by jumping back to this setjmp with a non-zero value, which
    // lands in this branch and frees both structures.
    if (info == nullptr || setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        failure = "cannot encode " + path.string();
        return false;
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, static_cast<png_uint_32>(size_), static_cast<png_uint_32>(size_), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int row = 0; row < size_; ++row) {
        // Row r starts r * size * 4 bytes into the buffer, four bytes per pixel.
        png_write_row(png, &rows[static_cast<std::size_t>(row * size_ * 4)]);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

Shape roundedRectangle(double left, double top, double right, double bottom, double radius) {
    return [=](double x, double y) {
        // Outside the bounding box first; then the point is clamped to the box shrunk by the
        // radius, so only the corners are rounded: the corner (left, top) lies radius * sqrt(2)
        // from (left + radius, top + radius) and is outside.
        if (x < left || x > right || y < top || y > bottom) {
            return false;
        }
        const double cx = std::clamp(x, left + radius, right - radius);
        const double cy = std::clamp(y, top + radius, bottom - radius);
        return std::hypot(x - cx, y - cy) <= radius;
    };
}

Shape disc(double centreX, double centreY, double radius) {
    return [=](double x, double y) { return std::hypot(x - centreX, y - centreY) <= radius; };
}

Shape ring(double centreX, double centreY, double outer, double inner) {
    return [=](double x, double y) {
        // Distances equal to outer or inner both count as inside.
        const double distance = std::hypot(x - centreX, y - centreY);
        return distance <= outer && distance >= inner;
    };
}

// Even-odd rule over the polygon's edges.
Shape polygon(std::vector<std::array<double, 2>> corners) {
    return [corners = std::move(corners)](double x, double y) {
        bool inside = false;
        // j trails i as the previous corner, starting with the last, so every edge including the
        // closing one is tested; an edge toggles inside when it straddles the line at y and
        // crosses it right of x, and the straddle test keeps b[1] - a[1] from being zero.
        for (std::size_t i = 0, j = corners.size() - 1; i < corners.size(); j = i++) {
            const auto& a = corners[i];
            const auto& b = corners[j];
            if ((a[1] > y) != (b[1] > y) && x < (b[0] - a[0]) * (y - a[1]) / (b[1] - a[1]) + a[0]) {
                inside = !inside;
            }
        }
        return inside;
    };
}

Shape unite(Shape a, Shape b) {
    return [a = std::move(a), b = std::move(b)](double x, double y) { return a(x, y) || b(x, y); };
}

}  // namespace menuvia::resources
