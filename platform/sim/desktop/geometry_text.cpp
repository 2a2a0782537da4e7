// The text forms of points and rectangles.

#include <fmt/format.h>

#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/geometry.h"

namespace platform {
namespace {

// Numbers in reading order; each starts at a sign, digit or dot that begins a number.
std::vector<double> numbersIn(std::string_view text, std::size_t wanted) {
    std::vector<double> numbers;
    const std::string copy(text);
    const char* cursor = copy.c_str();
    while (*cursor != '\0' && numbers.size() < wanted) {
        char* end = nullptr;
        // Only plain decimal numbers count: no "nan" out of a word, no hexadecimal.
        const bool startsNumber = std::isdigit(static_cast<unsigned char>(*cursor)) != 0 ||
                                  *cursor == '-' || *cursor == '+' || *cursor == '.';
        const double number = startsNumber ? std::strtod(cursor, &end) : 0.0;
        if (startsNumber && end != cursor) {
            numbers.push_back(number);
            cursor = end;
        } else {
            ++cursor;
        }
    }
    numbers.resize(wanted, 0.0);
    return numbers;
}

}  // namespace

std::string toString(Point point) {
    return fmt::format("{{{}, {}}}", point.x, point.y);
}

std::string toString(Rect rect) {
    return fmt::format("{{{}, {}}}", toString(rect.origin),
                       fmt::format("{{{}, {}}}", rect.size.width, rect.size.height));
}

Point pointFromString(std::string_view text) {
    const auto numbers = numbersIn(text, 2);
    return {numbers[0], numbers[1]};
}

Rect rectFromString(std::string_view text) {
    const auto numbers = numbersIn(text, 4);
    return {numbers[0], numbers[1], numbers[2], numbers[3]};
}

}  // namespace platform
