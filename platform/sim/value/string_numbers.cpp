#include "platform/sim/value/string_numbers.h"

#include <locale.h>
#include <stdlib.h>

#include <limits>
#include <string>

namespace platform::sim {
namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string_view skipSpaces(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && isSpace(text[i])) {
        ++i;
    }
    return text.substr(i);
}

// Removes an optional sign and reports whether it was a minus.
bool takeSign(std::string_view& text) {
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        const bool negative = text.front() == '-';
        text.remove_prefix(1);
        return negative;
    }
    return false;
}

std::size_t countDigits(std::string_view text, std::size_t from) {
    std::size_t end = from;
    while (end < text.size() && isDigit(text[end])) {
        ++end;
    }
    return end - from;
}

// Length of the longest prefix that reads as a decimal floating-point number (no sign).
std::size_t decimalPrefixLength(std::string_view text) {
    std::size_t length = countDigits(text, 0);
    std::size_t mantissaDigits = length;
    if (length < text.size() && text[length] == '.') {
        const std::size_t fraction = countDigits(text, length + 1);
        mantissaDigits += fraction;
        if (mantissaDigits > 0) {
            length += 1 + fraction;
        }
    }
    if (mantissaDigits == 0) {
        return 0;
    }
    if (length < text.size() && (text[length] == 'e' || text[length] == 'E')) {
        std::size_t exponentStart = length + 1;
        if (exponentStart < text.size() &&
            (text[exponentStart] == '+' || text[exponentStart] == '-')) {
            ++exponentStart;
        }
        const std::size_t exponentDigits = countDigits(text, exponentStart);
        if (exponentDigits > 0) {
            length = exponentStart + exponentDigits;
        }
    }
    return length;
}

}  // namespace

bool stringBoolValue(std::string_view text) {
    text = skipSpaces(text);
    takeSign(text);
    while (!text.empty() && text.front() == '0') {
        text.remove_prefix(1);
    }
    if (text.empty()) {
        return false;
    }
    const char first = text.front();
    return first == 'Y' || first == 'y' || first == 'T' || first == 't' ||
           (first >= '1' && first <= '9');
}

std::int64_t stringIntegerValue(std::string_view text) {
    text = skipSpaces(text);
    const bool negative = takeSign(text);
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
    // Accumulate towards the negative side, which has the larger magnitude, so the minimum
    // itself parses; out-of-range text saturates the way the platform clamps.
    std::int64_t value = 0;
    for (const char c : text) {
        if (!isDigit(c)) {
            break;
        }
        const int digit = c - '0';
        if (value < (kMin + digit) / 10) {
            return negative ? kMin : kMax;
        }
        value = value * 10 - digit;
    }
    if (negative) {
        return value;
    }
    return value == kMin ? kMax : -value;
}

double stringDoubleValue(std::string_view text) {
    text = skipSpaces(text);
    const bool negative = takeSign(text);
    const std::size_t length = decimalPrefixLength(text);
    if (length == 0) {
        return 0;
    }
    // strtod_l saturates to infinity or zero the way the platform does; a C locale keeps the
    // decimal point a '.' whatever the user's locale says.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t{});
    const std::string prefix(text.substr(0, length));
    const double value = strtod_l(prefix.c_str(), nullptr, cLocale);
    return negative ? -value : value;
}

}  // namespace platform::sim
