#include "platform/ui/text_style.h"

#include <algorithm>
#include <cmath>

namespace platform::ui {
namespace {

// Fixed metrics of the system font: an average advance of a little over half the point size
// and a line height of about 1.2 times it. Layout only needs stable, plausible sizes.
constexpr double kAdvancePerPoint = 0.55;
constexpr double kLineHeightPerPoint = 1.2;

// Counts characters, not bytes, so that non-ASCII names measure like ASCII ones.
std::size_t characterCount(std::string_view text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0u) != 0x80u;
    }));
}

}  // namespace

double Font::systemFontSize(ControlSize size) {
    switch (size) {
        case ControlSize::Small:
            return 11;
        case ControlSize::Mini:
            return 9;
        case ControlSize::Large:
            return 15;
        case ControlSize::Regular:
            break;
    }
    return 13;
}

Size measureText(std::string_view text, const Font& font, double maxWidth) {
    const double advance = font.pointSize * kAdvancePerPoint;
    const double lineHeight = std::ceil(font.pointSize * kLineHeightPerPoint);
    double widest = 0;
    double lines = 0;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find('\n', start);
        const std::string_view paragraph = text.substr(
            start, end == std::string_view::npos ? std::string_view::npos : end - start);
        const double width = static_cast<double>(characterCount(paragraph)) * advance;
        if (maxWidth > 0 && width > maxWidth) {
            widest = maxWidth;
            lines += std::ceil(width / maxWidth);
        } else {
            widest = std::max(widest, width);
            lines += 1;
        }
        if (end == std::string_view::npos) {
            break;
        }
        start = end + 1;
    }
    return Size{std::ceil(widest), lines * lineHeight};
}

}  // namespace platform::ui
