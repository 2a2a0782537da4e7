/*
 * Formats text for one-line prompt descriptions: quoting with escapes, and comma lists in
 * brackets.
 */
#include "describe_text.h"

namespace platform::ui::detail {

std::string inQuotes(std::string_view text) {
    // Other control characters pass through unchanged; for example, a"b becomes "a\"b" and a line
    // break becomes \n.
    std::string out = "\"";
    for (const char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                out += c;
        }
    }
    out += '"';
    return out;
}

std::string listed(const std::vector<std::string>& texts) {
    // Texts are joined as they are, unquoted, and an empty list gives [].
    std::string out = "[";
    for (std::size_t i = 0; i < texts.size(); ++i) {
        out += (i == 0 ? "" : ", ") + texts[i];
    }
    return out + "]";
}

}  // namespace platform::ui::detail
