#pragma once

// A colour as the system sets it on windows, views and controls. Nothing is drawn, so a colour
// is kept as what was asked for: a named system colour (which follows the appearance) or a
// device colour with its components.

#include <string>
#include <utility>

namespace platform::ui {

struct Color {
    std::string name;  // a system colour ("systemGrayColor", "clearColor"); empty for device RGB
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;

    static Color named(std::string name, double alpha = 1.0) {
        return Color{std::move(name), 0, 0, 0, alpha};
    }
    static Color rgb(double red, double green, double blue, double alpha = 1.0) {
        return Color{{}, red, green, blue, alpha};
    }
    static Color clear() { return named("clearColor", 0.0); }
    static Color white() { return rgb(1, 1, 1); }

    Color withAlpha(double newAlpha) const {
        Color copy = *this;
        copy.alpha = newAlpha;
        return copy;
    }

    friend bool operator==(const Color&, const Color&) = default;
};

}  // namespace platform::ui
