#pragma once

// Fonts and alignment of text in controls, and the measure the layout uses. Nothing is drawn;
// text is measured with fixed metrics of the system font so that sizes are stable everywhere.

#include <string>
#include <string_view>

#include "platform/ui/geometry.h"

namespace platform::ui {

enum class TextAlignment { Left, Right, Center, Justified, Natural };

enum class ControlSize { Regular, Small, Mini, Large };

struct Font {
    std::string name = "system";
    double pointSize = 13;

    // The system font's size for a control size (13, 11, 9 and 15 points).
    static double systemFontSize(ControlSize size = ControlSize::Regular);
    static Font system(double pointSize) { return Font{"system", pointSize}; }

    friend bool operator==(const Font&, const Font&) = default;
};

// The size text needs when laid out in lines no wider than maxWidth (0: one line per paragraph).
Size measureText(std::string_view text, const Font& font, double maxWidth);

}  // namespace platform::ui
