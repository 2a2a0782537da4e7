/*
 * Turns the bytes of a strings table into a map from key to text. parseStringTable sends a binary
 * property list straight to the property-list reader and decodes everything else to UTF-8. It then
 * gives an XML property list to that same reader and any other text to OldStyleParser. The parser
 * moves one position through the text, skipping blanks and comments between tokens and counting
 * line breaks for its failure messages. Escapes in quoted strings become UTF-8 through
 * appendCodePoint.
 */
#include "platform/sim/bundle/strings_table.h"

#include <fmt/format.h>

#include <cstdint>

#include "platform/sim/bundle/text_encoding.h"
#include "platform/sim/core/hex_digit.h"
#include "platform/value.h"

namespace platform::sim {
namespace {

// Any byte at or above 0x80, such as part of a UTF-8 character, falls outside these ranges and
// ends an unquoted word.
bool isUnquotedCharacter(char c) {
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || c == '_' ||
           c == '$' || c == '+' || c == '/' || c == ':' || c == '.' || c == '-';
}

// The old-style text form, read the way the platform's property-list scanner reads it.
class OldStyleParser {
  public:
    explicit OldStyleParser(std::string_view text) : text_(text) {}

    // Each pass reads one entry: a key, an optional '=' and value, then ';'. Text that is empty or
    // holds only blanks and comments gives an empty table, and a key given twice keeps the value
    // of its last entry.
    std::optional<StringTable> parse(std::string& failure) {
        StringTable table;
        while (true) {
            if (!skipBlanks()) {
                return fail(failure, "unterminated comment");
            }
            if (atEnd()) {
                return table;
            }
            auto key = readString();
            if (!key) {
                return fail(failure, "expected a quoted key");
            }
            if (!skipBlanks()) {
                return fail(failure, "unterminated comment");
            }
            // An entry without '=' maps its key to itself, so "OK"; gives OK mapped to OK.
            std::string value = *key;  // "key"; stands for "key" = "key";
            if (peek() == '=') {
                ++pos_;
                if (!skipBlanks()) {
                    return fail(failure, "unterminated comment");
                }
                auto read = readString();
                if (!read) {
                    return fail(failure, "expected a value after '='");
                }
                value = std::move(*read);
                if (!skipBlanks()) {
                    return fail(failure, "unterminated comment");
                }
            }
            // peek gives '\0' at the end of the text, so an entry cut off before its ';' fails
            // here as well.
            if (peek() != ';') {
                return fail(failure, "expected ';'");
            }
            ++pos_;
            table.insert_or_assign(std::move(*key), std::move(value));
        }
    }

  private:
    bool atEnd() const { return pos_ >= text_.size(); }
    char peek() const { return atEnd() ? '\0' : text_[pos_]; }

    std::optional<StringTable> fail(std::string& failure, std::string_view what) const {
        failure = fmt::format("line {}: {}", line_, what);
        return std::nullopt;
    }

    // The only step that counts lines; the places that move pos_ directly pass only characters
    // known not to be line breaks.
    void advance() {
        if (text_[pos_] == '\n') {
            ++line_;
        }
        ++pos_;
    }

    // Skips white space and comments; false for a comment that never ends.
    bool skipBlanks() {
        while (!atEnd()) {
            const char c = text_[pos_];
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
                advance();
            } else if (text_.substr(pos_, 2) == "//") {
                while (!atEnd() && text_[pos_] != '\n') {
                    advance();
                }
            } else if (text_.substr(pos_, 2) == "/*") {
                pos_ += 2;
                while (!atEnd() && text_.substr(pos_, 2) != "*/") {
                    advance();
                }
                if (atEnd()) {
                    return false;
                }
                pos_ += 2;
            } else {
                return true;
            }
        }
        return true;
    }

    // With no quotation mark and no unquoted character here, such as an '=' or ';' where a key
    // belongs, nothing is read and the caller reports what it expected.
    std::optional<std::string> readString() {
        if (peek() == '"') {
            return readQuoted();
        }
        std::string word;
        while (!atEnd() && isUnquotedCharacter(text_[pos_])) {
            word += text_[pos_++];
        }
        if (word.empty()) {
            return std::nullopt;
        }
        return word;
    }

    // Gives nullopt when the text ends inside the string or straight after a backslash.
    std::optional<std::string> readQuoted() {
        ++pos_;  // the opening quotation mark
        std::string result;
        while (!atEnd()) {
            const char c = text_[pos_];
            if (c == '"') {
                ++pos_;
                return result;
            }
            if (c == '\\') {
                ++pos_;
                if (atEnd()) {
                    return std::nullopt;
                }
                readEscape(result);
            } else {
                result += c;
                advance();
            }
        }
        return std::nullopt;  // no closing quotation mark
    }

    // Entered with pos_ on the character after the backslash. The simple escapes share the ++pos_
    // at the end; \U, octal digits and characters that stand for themselves move pos_ themselves
    // and return early.
    void readEscape(std::string& out) {
        const char c = text_[pos_];
        switch (c) {
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            case 'r':
                out += '\r';
                break;
            case 'a':
                out += '\a';
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'v':
                out += '\v';
                break;
            case 'U':
                ++pos_;
                appendCodePoint(out, readUnicodeEscape());
                return;
            default:
                // pos_ stays on the first digit so that readOctalEscape takes it.
                if (c >= '0' && c <= '7') {
                    appendCodePoint(out, readOctalEscape());
                    return;
                }
                // Any other character stands for itself: \" \\ \' and a backslash before a
                // line break.
                out += c;
                advance();
                return;
        }
        ++pos_;
    }

    // Up to four hex digits after \U; a high surrogate followed by \U and a low one is one
    // character.
    char32_t readUnicodeEscape() {
        // Example: \UD83D\UDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        const char32_t unit = readHexDigits();
        if (unit >= 0xD800 && unit <= 0xDBFF && text_.substr(pos_, 2) == "\\U") {
            const std::size_t save = pos_;
            pos_ += 2;
            const char32_t low = readHexDigits();
            if (low >= 0xDC00 && low <= 0xDFFF) {
                return 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
            }
            // With no low surrogate after it, the second \U is read again as an escape of its own,
            // and the lone high surrogate becomes U+FFFD in appendCodePoint.
            pos_ = save;
        }
        return unit;
    }

    char32_t readHexDigits() {
        char32_t value = 0;
        // Stops at four digits or at the first non-digit, so \U41G gives 0x41 and leaves G; \U
        // with no digits gives 0.
        for (int i = 0; i < 4 && !atEnd() && sim::hexDigitValue(text_[pos_]) >= 0; ++i) {
            value = value * 16 + static_cast<char32_t>(sim::hexDigitValue(text_[pos_++]));
        }
        return value;
    }

    // One to three octal digits: a byte of the 8-bit character set, read as Latin-1.
    char32_t readOctalEscape() {
        char32_t value = 0;
        for (int i = 0; i < 3 && !atEnd() && text_[pos_] >= '0' && text_[pos_] <= '7'; ++i) {
            value = value * 8 + static_cast<char32_t>(text_[pos_++] - '0');
        }
        // Example: \101 gives 65; \777 gives 511, masked to 0xFF. A fourth digit, as in \1234, is
        // left as a plain character.
        return value & 0xFF;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    int line_ = 1;
};

// Blank or empty text is no property list and goes to the old-style parser, which gives an empty
// table for it.
bool looksLikePropertyList(std::string_view text) {
    const auto start = text.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos) {
        return false;
    }
    const auto head = text.substr(start);
    return head.starts_with("<?xml") || head.starts_with("<!DOCTYPE") ||
           head.starts_with("<plist") || head.starts_with("bplist");
}

// Only entries whose value is a string are kept; others are skipped without a failure, while
// anything that is not a dictionary fails.
std::optional<StringTable> tableFromPropertyList(std::string_view bytes, std::string& failure) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const auto value = parsePropertyList(data, bytes.size());
    const auto* entries = value ? value->dictionary() : nullptr;
    if (entries == nullptr) {
        failure = "a property-list table must be a dictionary of strings";
        return std::nullopt;
    }
    StringTable table;
    for (const auto& [key, entry] : *entries) {
        if (const auto* text = entry.string()) {
            table.emplace(key, *text);
        }
    }
    return table;
}

}  // namespace

std::optional<StringTable> parseStringTable(std::string_view bytes, std::string& failure) {
    // A binary property list is not text, so it is recognised on the raw bytes before any
    // decoding.
    if (bytes.starts_with("bplist")) {
        return tableFromPropertyList(bytes, failure);
    }
    auto text = decodeTextToUtf8(bytes, failure);
    if (!text) {
        return std::nullopt;
    }
    // Checked after decoding, so an XML property list in UTF-16 is read from its UTF-8 form.
    if (looksLikePropertyList(*text)) {
        return tableFromPropertyList(*text, failure);
    }
    return OldStyleParser(*text).parse(failure);
}

}  // namespace platform::sim
