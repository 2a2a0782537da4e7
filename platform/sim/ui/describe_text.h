#pragma once

// Small helpers for the one-line descriptions of prompts.

#include <string>
#include <string_view>
#include <vector>

namespace platform::ui::detail {

// The text in double quotes, with quotes, backslashes and line breaks escaped.
std::string inQuotes(std::string_view text);
// "[a, b, c]" of the texts.
std::string listed(const std::vector<std::string>& texts);

}  // namespace platform::ui::detail
