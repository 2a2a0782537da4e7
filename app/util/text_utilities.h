#pragma once

// Questions about a piece of text: how much room it takes, and whether it holds Chinese.

#include <string_view>

#include "platform/geometry.h"

namespace menuvia {

// The size of the text in the system font of that point size; an empty text is measured as a
// single space, so a label never collapses.
platform::Size sizeOfStringInSystemFont(std::string_view text, int pointSize);

// Whether the text holds a CJK unified ideograph from U+4E00 to U+9FA5.
bool containsChineseCharacters(std::string_view text);

}  // namespace menuvia
