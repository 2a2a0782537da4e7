#pragma once

// A small square RGBA picture drawn from shapes given as inside-tests, smoothed by sampling each
// pixel several times, and written as PNG.

#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace menuvia::resources {

struct Colour {
    double red = 0, green = 0, blue = 0, alpha = 1;
};

// Whether a point (0..1 across, 0..1 down) lies inside a shape.
using Shape = std::function<bool(double x, double y)>;

class Canvas {
  public:
    explicit Canvas(int size);

    // Paints colour over the shape's area.
    void fill(const Shape& shape, const Colour& colour);
    bool writePng(const std::filesystem::path& path, std::string& failure) const;

  private:
    int size_;
    std::vector<std::array<double, 4>> pixels_;  // premultiplied RGBA
};

Shape roundedRectangle(double left, double top, double right, double bottom, double radius);
Shape disc(double centreX, double centreY, double radius);
Shape ring(double centreX, double centreY, double outer, double inner);
Shape polygon(std::vector<std::array<double, 2>> corners);
Shape unite(Shape a, Shape b);

}  // namespace menuvia::resources
